#pragma once
// What the input tests share: input subsystems made through the subsystem manager from a scratch
// manifest (ids "in0", "in1", ...), driven by an in-process provider whose devices a test
// describes (FillDeviceDefinition runs the device's describe function, UpdateDeviceState its
// update function), and a listener that records what it hears and may run an action inside.

#include "Modules/XR/Subsystems/Input/IXRInputSubsystemListener.h"
#include "Modules/XR/Subsystems/Input/XRInputDeviceDefinition.h"
#include "Modules/XR/Subsystems/Input/XRInputInterface.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class XRInputSubsystem;

namespace XRInputTest
{
struct TestProvider
{
    std::map<uint32_t, std::function<void(TrelmXRInputDeviceDefinition*)>> describe;
    std::map<uint32_t, std::function<void(XRInputDeviceState*, uint32_t updateKind)>> update;
    std::function<int32_t(uint32_t command, uint64_t deviceId, void* data, uint32_t size)> command;
    std::function<void()> tick;
    std::vector<std::string> calls; // "tick", "fill 3", "update 3 0", "command 3"
};

class RecordingListener final : public IXRInputSubsystemListener
{
public:
    RecordingListener() { ReplayConnectedDevices(); }
    void OnReset() override { Note("reset"); }
    void OnDeviceConnected(TrelmXRInputDeviceDefinition* definition) override;
    void OnDeviceDisconnected(TrelmXRInputDeviceDefinition* definition) override;
    void OnUpdate(uint32_t updateKind) override { Note("update " + std::to_string(updateKind)); }

    // "connect <name>", "disconnect <name>", "update <kind>", "reset"
    std::vector<std::string> heard;
    // Runs (once) inside the first call whose record starts with actionOn.
    std::string actionOn;
    std::function<void()> action;

private:
    void Note(const std::string& what);
};

// The current input interface as plug-ins find it.
const XRInputInterface& Interface();
const XRInputLegacyInterface& LegacyInterface();

class InputFixture : public FileSystemTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Subsystem i of the manifest's input descriptors, made, with the provider registered.
    XRInputSubsystem* Create(size_t index);
    void Destroy(XRInputSubsystem* subsystem);
    // Registry update of one kind (0: connection events first).
    void Update(uint32_t kind = 0);
    // A device named name of role role with the given features (type, usage), queued.
    void Connect(XRInputSubsystem* subsystem, uint32_t id, const std::string& name, int32_t role = 0,
                 std::vector<std::pair<int32_t, std::string>> features = {});

    TestProvider m_Provider;
    size_t m_DescriptorCount = 3;
};
}
