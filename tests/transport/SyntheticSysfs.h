#pragma once
// A folder laid out like /sys and /dev with the shapes real USB HID devices have: a USB device
// folder (idVendor, bcdDevice, strings), one folder per interface (bInterfaceNumber), the HID
// device under an HID interface (uevent with HID_ID, report_descriptor) and its hidraw node
// (class link, "dev", and a node file in the dev folder). Sound cards sit under audio
// interfaces as the kernel puts them. Links are relative, as in the real tree.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace t47::test {

struct SyntheticInterface {
    int number = 0;
    std::vector<uint8_t> descriptor;  ///< empty: not an HID interface
    std::vector<std::string> soundCards;  ///< "card1" for an audio control interface
};

struct SyntheticUsbDevice {
    std::string port;  ///< "1-2": the device's place on the bus
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t bcdDevice = 0;
    std::string manufacturer;
    std::string product;
    std::string serial;  ///< empty: the device has no serial number attribute
    std::vector<SyntheticInterface> interfaces;
};

class SyntheticSysfs {
public:
    explicit SyntheticSysfs(const std::string& tag)
    {
        namespace fs = std::filesystem;
        root_ = fs::temp_directory_path() / ("t47-sysfs-" + tag + "-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(Sys() / "class" / "hidraw");
        fs::create_directories(Sys() / "class" / "sound");
        fs::create_directories(Sys() / "bus" / "usb");
        fs::create_directories(Sys() / "bus" / "hid");
        fs::create_directories(Dev());
    }
    ~SyntheticSysfs()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    SyntheticSysfs(const SyntheticSysfs&) = delete;
    SyntheticSysfs& operator=(const SyntheticSysfs&) = delete;

    std::filesystem::path Sys() const { return root_ / "sys"; }
    std::filesystem::path Dev() const { return root_ / "dev"; }

    /// Adds the device; its HID interfaces get the next hidraw numbers, in interface order.
    /// Returns the node paths made ("<dev>/hidraw0", …).
    std::vector<std::string> Plug(const SyntheticUsbDevice& device)
    {
        namespace fs = std::filesystem;
        const fs::path usb = Sys() / "devices/pci0000:00/0000:00:14.0/usb1" / device.port;
        fs::create_directories(usb);
        Write(usb / "uevent", "DEVTYPE=usb_device\nPRODUCT=" + Hex(device.vendorId, 0) + "/" +
                                  Hex(device.productId, 0) + "/" + Hex(device.bcdDevice, 0) + "\n");
        Link(usb / "subsystem", Sys() / "bus/usb");
        Write(usb / "idVendor", Hex(device.vendorId, 4) + "\n");
        Write(usb / "idProduct", Hex(device.productId, 4) + "\n");
        Write(usb / "bcdDevice", Hex(device.bcdDevice, 4) + "\n");
        if (!device.manufacturer.empty())
            Write(usb / "manufacturer", device.manufacturer + "\n");
        if (!device.product.empty())
            Write(usb / "product", device.product + "\n");
        if (!device.serial.empty())
            Write(usb / "serial", device.serial + "\n");

        std::vector<std::string> nodes;
        for (const SyntheticInterface& interface : device.interfaces) {
            const fs::path folder = usb / (device.port + ":1." + std::to_string(interface.number));
            fs::create_directories(folder);
            Write(folder / "uevent", "DEVTYPE=usb_interface\n");
            Link(folder / "subsystem", Sys() / "bus/usb");
            Write(folder / "bInterfaceNumber", Hex(static_cast<uint16_t>(interface.number), 2) + "\n");
            for (const std::string& card : interface.soundCards) {
                const fs::path cardFolder = folder / "sound" / card;
                fs::create_directories(cardFolder);
                Write(cardFolder / "uevent", "SOUND_INITIALIZED=1\n");
                Link(cardFolder / "subsystem", Sys() / "class/sound");
                Link(Sys() / "class/sound" / card, cardFolder);
            }
            if (interface.descriptor.empty())
                continue;
            nodes.push_back(AddHid(folder, device, interface.descriptor));
        }
        return nodes;
    }

    /// A HID device with no USB parents (a Bluetooth one): HID_ID, HID_NAME and HID_UNIQ only.
    std::string PlugBluetooth(uint16_t vendorId, uint16_t productId, const std::string& name,
                              const std::string& address, const std::vector<uint8_t>& descriptor)
    {
        namespace fs = std::filesystem;
        const fs::path host = Sys() / "devices/virtual/misc/uhid";
        fs::create_directories(host);
        SyntheticUsbDevice identity;
        identity.vendorId = vendorId;
        identity.productId = productId;
        identity.product = name;
        identity.serial = address;
        return AddHid(host, identity, descriptor, 0x0005);
    }

    /// Takes the node's permission away (the node file's mode).
    void Refuse(const std::string& nodePath) { std::filesystem::permissions(nodePath, std::filesystem::perms::none); }

private:
    std::string AddHid(const std::filesystem::path& parent, const SyntheticUsbDevice& device,
                       const std::vector<uint8_t>& descriptor, uint16_t bus = 0x0003)
    {
        namespace fs = std::filesystem;
        const int sequence = ++hidSequence_;
        char hidName[32];
        std::snprintf(hidName, sizeof hidName, "%04X:%04X:%04X.%04X", bus, device.vendorId, device.productId,
                      sequence);
        const fs::path hid = parent / hidName;
        fs::create_directories(hid);
        char hidId[40];
        std::snprintf(hidId, sizeof hidId, "%04X:%08X:%08X", bus, device.vendorId, device.productId);
        Write(hid / "uevent", std::string("DRIVER=hid-generic\nHID_ID=") + hidId + "\nHID_NAME=" +
                                  (device.manufacturer.empty() ? "" : device.manufacturer + " ") + device.product +
                                  "\nHID_PHYS=usb-0000:00:14.0-" + device.port + "/input0\nHID_UNIQ=" +
                                  (bus == 0x0003 ? std::string() : device.serial) + "\nMODALIAS=hid:x\n");
        Link(hid / "subsystem", Sys() / "bus/hid");
        std::ofstream(hid / "report_descriptor", std::ios::binary)
            .write(reinterpret_cast<const char*>(descriptor.data()), static_cast<std::streamsize>(descriptor.size()));

        const std::string node = "hidraw" + std::to_string(nextNode_++);
        const fs::path raw = hid / "hidraw" / node;
        fs::create_directories(raw);
        Write(raw / "uevent", "MAJOR=243\nMINOR=" + std::to_string(nextNode_ - 1) + "\nDEVNAME=" + node + "\n");
        Write(raw / "dev", "243:" + std::to_string(nextNode_ - 1) + "\n");
        Link(raw / "subsystem", Sys() / "class/hidraw");
        Link(raw / "device", hid);
        Link(Sys() / "class/hidraw" / node, raw);
        const fs::path nodeFile = Dev() / node;
        std::ofstream(nodeFile).put('\0');
        return nodeFile.string();
    }

    static std::string Hex(uint16_t value, int width)
    {
        char text[8];
        std::snprintf(text, sizeof text, "%0*x", width, value);
        return text;
    }

    static void Write(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

    /// A relative link, as sysfs makes them.
    static void Link(const std::filesystem::path& at, const std::filesystem::path& target)
    {
        std::filesystem::create_directory_symlink(std::filesystem::relative(target, at.parent_path()), at);
    }

    std::filesystem::path root_;
    int nextNode_ = 0;
    int hidSequence_ = 0;
};

} // namespace t47::test
