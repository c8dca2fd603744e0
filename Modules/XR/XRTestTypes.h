#pragma once
// Subsystem kinds of the framework's tests: "examples" and "displays" (legacy VR bit 2), whose
// instances record every slot call, and providers whose callbacks record theirs and may run a
// test's action (a destruction, a re-registration) from inside.

#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"

#include <functional>
#include <string>
#include <vector>

namespace XRTest
{
// What happened, in order: "Initialize <id>", "Start <id>", ... and the kinds' "kind stop".
std::vector<std::string>& Calls();

class TestSubsystem final : public XRSubsystem
{
public:
    size_t GetSubsystemClassEntry() const override;

protected:
    void OnStarted() override;
    void OnStopping() override;
};

template<int Kind>
class TestDescriptor final : public XRSubsystemDescriptor
{
public:
    static const char* GetTypeString() { return "XRSubsystemDescriptor"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferCommon(transfer); }

    XRSubsystem* CreateSubsystem() override;
    XRJsonObject* ParseManifest(const char* text) override;
    size_t GetDescriptorClassEntry() const override;
    // The example kind publishes the real example kind's interfaces (the fake plug-in registers
    // its providers through entry 0).
    void RegisterPluginInterface() override;
    const char* GetManifestKey() const override { return Kind == 0 ? "examples" : "displays"; }
    uint32_t GetLegacyVRKindMask() const override { return Kind == 0 ? 0 : 2; }
};
typedef TestDescriptor<0> ExampleDescriptor;
typedef TestDescriptor<1> DisplayDescriptor;

// The two kinds in registration order: examples, then displays.
void RegisterTestKinds();

// A provider recording its calls as "<callback> <descriptor id>"; Initialize and Start answer
// the codes set here. The action runs inside the named callback once.
struct ProviderScript
{
    int32_t initializeCode = 0;
    int32_t startCode = 0;
    std::string actionIn;            // "Initialize", "Start", "Stop", "Shutdown"
    std::function<void(XRSubsystemHandle)> action;
    // Managed providers' blocks as received.
    std::vector<std::string> manifestPaths;
    std::vector<std::string> ids;
    std::vector<void*> userData;
};
ProviderScript& Script();
XRLifecycleProvider MakeProvider(void* userData = nullptr);
}
