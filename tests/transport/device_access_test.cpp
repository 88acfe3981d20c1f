// Supported devices that are present but may not be opened: found by their table rows, told with
// the fix that applies, and found through the hidraw backend on a node the user may not open.

#include "SyntheticSysfs.h"

#include "sim/SimDemoDevices.h"
#include "sim/SimPeripheralDescriptors.h"
#include "transport/DeviceAccess.h"
#include "transport/HidBackendDecorator.h"
#include "transport/HidapiBackend.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace t47::test {
namespace {

/// Refuses the nodes it is told to, with the error it is told to.
class RefusingBackend final : public HidBackendDecorator {
public:
    using HidBackendDecorator::HidBackendDecorator;
    // Records the error to report for a node path; a second call for the same path replaces the
    // first.
    void Refuse(const std::string& node, int error) { refused_[node] = error; }
    std::unique_ptr<HidNodeHandle> OpenNode(const std::string& path, bool r, bool w, bool e) override
    {
        // A refused node cannot be opened; every other path goes to the wrapped backend.
        return refused_.count(path) ? nullptr : Inner().OpenNode(path, r, w, e);
    }
    int OpenError(const std::string& path) override
    {
        const auto found = refused_.find(path);
        // Reports the recorded errno for refused nodes, which is what FindRefusedNodes uses to
        // decide whether a node is listed.
        return found != refused_.end() ? found->second : Inner().OpenError(path);
    }

private:
    std::map<std::string, int> refused_;
};

TEST(DeviceAccess, OnlySupportedInterfacesRefusedForPermissionAreListed)
{
    sim::SimHidBackend sim;
    auto keyboard = sim::PlugKeyboard(sim);
    auto pad = sim::PlugMousePad(sim);
    RefusingBackend backend(sim);
    // Node paths are what the backends and RefusedNode use, so the command collection paths are
    // reduced to their node.
    const std::string keyboardNode = NodePathOf(keyboard->CommandPath(sim::SimLink::Cable));
    const std::string padNode = NodePathOf(pad->CommandPath(sim::SimLink::Cable));
    EXPECT_TRUE(FindRefusedNodes(backend).empty());

    struct Case {
        int error;
        bool listed;
    };
    // Only EACCES and EPERM count as refusals worth a notice. Each case uses a fresh decorator, so
    // refusals from earlier cases do not carry over.
    for (const Case c : {Case{EACCES, true}, Case{EPERM, true}, Case{ENOENT, false}, Case{EBUSY, false}}) {
        RefusingBackend refusing(sim);
        refusing.Refuse(keyboardNode, c.error);
        const std::vector<RefusedNode> refused = FindRefusedNodes(refusing);
        ASSERT_EQ(refused.size(), c.listed ? 1u : 0u) << c.error;
        if (c.listed) {
            EXPECT_EQ(refused[0].nodePath, keyboardNode);
            EXPECT_EQ(refused[0].kindName, "keyboard");
            EXPECT_EQ(refused[0].vendorId, 0x320F);
            // The refusal is of the keyboard's command interface, number 1, which is the interface
            // listed.
            EXPECT_EQ(refused[0].interfaceNumber, 1);
            EXPECT_EQ(refused[0].error, c.error);
        }
    }

    // The keyboard's boot interface (0) is nobody's business: refusing it says nothing.
    std::vector<HidNodeInfo> nodes;
    ASSERT_TRUE(sim.EnumerateNodes(nodes));
    RefusingBackend bootOnly(sim);
    // Only interface 0 of the keyboard's nodes is refused here, leaving its command interface
    // openable.
    for (const HidNodeInfo& node : nodes)
        if (node.vendorId == 0x320F && node.productId == 0x5066 && node.interfaceNumber == 0)
            bootOnly.Refuse(node.nodePath, EACCES);
    EXPECT_TRUE(FindRefusedNodes(bootOnly).empty());

    // The outer decorator now refuses just the pad, so exactly one entry is expected.
    backend.Refuse(padNode, EACCES);
    ASSERT_EQ(FindRefusedNodes(backend).size(), 1u);
    EXPECT_EQ(FindRefusedNodes(backend)[0].kindName, "mouse pad");
}

TEST(DeviceAccess, TheNoticeNamesTheDeviceAndTheFixThatApplies)
{
    // No refused nodes gives an empty notice.
    EXPECT_EQ(PermissionNoticeText({}, false), "");
    const std::vector<RefusedNode> refused = {{"/dev/hidraw4", 0x0C76, 0x1630, 3, EACCES, "headset"}};
    const std::string missing = PermissionNoticeText(refused, false);
    EXPECT_NE(missing.find("headset 0c76:1630 at /dev/hidraw4"), std::string::npos) << missing;
    EXPECT_NE(missing.find("not installed"), std::string::npos);
    EXPECT_NE(missing.find("/etc/udev/rules.d/"), std::string::npos);
    EXPECT_NE(missing.find("udevadm control --reload-rules"), std::string::npos);
    EXPECT_NE(missing.find("plug it in again"), std::string::npos);

    // With the rule already installed the notice only asks for a replug and gives no copy command.
    const std::string installed = PermissionNoticeText(refused, true);
    EXPECT_NE(installed.find("is installed"), std::string::npos) << installed;
    EXPECT_NE(installed.find("unplug it and plug it in again"), std::string::npos);
    EXPECT_EQ(installed.find("sudo cp"), std::string::npos);
}

TEST(DeviceAccess, TheRuleIsFoundInAnyOfUdevsFolders)
{
    SyntheticSysfs root("udev-rules");
    // UdevRuleInstalled treats this base as the root its folders are looked up under, so the
    // host's own rules play no part.
    const std::filesystem::path base = root.Sys().parent_path();
    EXPECT_FALSE(UdevRuleInstalled(base.string()));
    // The rule file is written to each folder alone and removed before the next, so each folder is
    // shown to count by itself.
    for (const char* folder : {"etc/udev/rules.d", "usr/lib/udev/rules.d", "lib/udev/rules.d"}) {
        std::filesystem::create_directories(base / folder);
        std::ofstream(base / folder / kUdevRuleFileName) << "# rule\n";
        EXPECT_TRUE(UdevRuleInstalled(base.string())) << folder;
        std::filesystem::remove(base / folder / kUdevRuleFileName);
    }
    // Only a file named kUdevRuleFileName counts; another program's rule does not.
    std::ofstream(base / "etc/udev/rules.d/70-other.rules") << "# another program's rule\n";
    EXPECT_FALSE(UdevRuleInstalled(base.string()));
}

TEST(DeviceAccess, TheHidrawBackendTellsWhyANodeCannotBeOpened)
{
    SyntheticSysfs tree("access");
    const std::vector<std::string> nodes =
        tree.Plug({"1-2", 0x320F, 0x5066, 0x0105, "Maker", "T-47 Keyboard", "", {{1, sim::ConfigInterfaceDescriptor(), {}}}});
    // The hidraw backend reads the synthetic sys and dev trees instead of the real ones.
    HidapiBackend backend({tree.Sys().string(), tree.Dev().string()});
    EXPECT_EQ(backend.OpenError(nodes[0]), 0);
    // A node that does not exist reports ENOENT, which is not listed as a refusal.
    EXPECT_EQ(backend.OpenError(tree.Dev().string() + "/hidraw9"), ENOENT);
    tree.Refuse(nodes[0]);
    // What a user without the rule sees. Root opens every node whatever its mode, so as root the
    // check runs in a child that has become an ordinary user.
    const auto check = [&] {
        const std::vector<RefusedNode> refused = FindRefusedNodes(backend);
        return backend.OpenError(nodes[0]) == EACCES && refused.size() == 1 && refused[0].nodePath == nodes[0];
    };
    // A non-root user sees the refusal directly.
    if (::geteuid() != 0) {
        EXPECT_TRUE(check());
        return;
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is dropped before the user, because after setuid the process may no longer
        // change its group; _exit leaves the child without running the test runner's exit
        // handlers.
        const bool user = ::setgid(65534) == 0 && ::setuid(65534) == 0;
        ::_exit(!user ? 2 : (check() ? 0 : 1));
    }
    int status = 0;
    // The child's exit code carries the result: 0 for success, 1 if the refusal was not seen, 2 if
    // it could not drop privileges.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: could not become an ordinary user; 1: the refusal was not seen";
}

} // namespace
} // namespace t47::test
