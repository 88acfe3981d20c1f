#pragma once
// The SDK server's logic without its sockets: one session per client (its packet reader, the
// protocol version agreed with it, its name, the bytes waiting to go back), the controllers as
// last listed, the colours last set per controller, and which clients hold which device in
// Direct mode. It answers every request a client waits for, acts on the device packets and
// ignores what it does not know. Runs on one thread (the server's).

#include "sdk/PacketReader.h"
#include "sdk/SdkDevices.h"

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace t47::sdk {

class SdkHub
{
  public:
    using ClientId = uint64_t;
    /// The longest client name kept (the window shows it on one line).
    static constexpr size_t kMaxClientName = 100;

    explicit SdkHub(SdkDevices& devices);

    void AddClient(ClientId client);
    /// The client has gone: devices only it drove in Direct mode go back to their own effects.
    void RemoveClient(ClientId client);
    /// Bytes from a client; every whole packet among them is handled at once.
    void Receive(ClientId client, std::span<const uint8_t> bytes);
    /// Bytes to send to the client (answers and notices), taken out of the session.
    std::vector<uint8_t> TakeOutput(ClientId client);
    size_t PendingOutput(ClientId client) const;

    /// Devices came or went: the list is read again and every client is told.
    void DevicesChanged();

    size_t ClientCount() const { return clients_.size(); }
    uint32_t ProtocolOf(ClientId client) const;
    std::string NameOf(ClientId client) const;
    /// The controllers as last read (for tests and the benchmark).
    const std::vector<ControllerDescription>& Controllers() const { return controllers_; }

  private:
    struct Session
    {
        PacketReader reader;
        uint32_t version = 0;
        std::string name;
        std::vector<uint8_t> output;
    };

    void Handle(ClientId client, Session& session, const Packet& packet);
    void Reply(Session& session, uint32_t deviceIndex, PacketId id, std::span<const uint8_t> payload);
    void RefreshControllers();
    /// The controller at a protocol device index, or nullptr.
    const ControllerDescription* ControllerAt(uint32_t index) const;

    void OnProtocolVersion(Session& session, const Packet& packet);
    void OnControllerData(Session& session, const Packet& packet);
    void OnClientName(Session& session, const Packet& packet);
    void OnUpdateLeds(ClientId client, const Packet& packet);
    void OnUpdateZoneLeds(ClientId client, const Packet& packet);
    void OnUpdateSingleLed(ClientId client, const Packet& packet);
    void OnSetCustomMode(ClientId client, const Packet& packet);
    void OnModeChange(ClientId client, const Session& session, const Packet& packet, bool save);

    /// Sends the controller's colours, taking Direct mode for the client first if it has not.
    void ShowFrame(ClientId client, const ControllerDescription& controller);
    bool TakeDirect(ClientId client, const ControllerDescription& controller);
    void ReleaseDirect(uint32_t controllerId);

    SdkDevices& devices_;
    std::map<ClientId, Session> clients_;
    std::vector<ControllerDescription> controllers_;
    std::map<uint32_t, std::vector<Rgb>> colours_;           // by controller id
    std::map<uint32_t, std::set<ClientId>> directHolders_;   // by controller id
};

} // namespace t47::sdk
