#pragma once
// The example kind ("examples" in a manifest): a sample whose descriptor and interfaces show how a
// kind is laid out. Its subsystem keeps a provider it never calls and prints its values on
// request, through the current interface and two older ones. Main thread.

#include "Modules/XR/Subsystems/Example/XRExampleInterface.h"
#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"

#include <cstdint>

class XRExampleSubsystemDescriptor final : public XRSubsystemDescriptor
{
public:
    static const char* GetTypeString() { return "XRExampleSubsystemDescriptor"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferCommon(transfer);
        transfer.Transfer(supportsEditorMode, "supportsEditorMode");
        transfer.Transfer(disableBackbufferMSAA, "disableBackbufferMSAA");
        transfer.Transfer(stereoscopicBackbuffer, "stereoscopicBackbuffer");
        transfer.Transfer(usePBufferEGL, "usePBufferEGL");
    }

    XRSubsystem* CreateSubsystem() override;
    XRJsonObject* ParseManifest(const char* text) override;
    size_t GetDescriptorClassEntry() const override;
    // The current interface and both legacy ones under their GUIDs.
    void RegisterPluginInterface() override;
    const char* GetManifestKey() const override { return "examples"; }
    uint32_t GetLegacyVRKindMask() const override { return 1; }

    bool supportsEditorMode = false;
    bool disableBackbufferMSAA = false;
    bool stereoscopicBackbuffer = false;
    bool usePBufferEGL = false;
};

class XRExampleSubsystem final : public XRSubsystem
{
public:
    XRExampleSubsystem();
    size_t GetSubsystemClassEntry() const override;

    // Interface entries 1-3.
    int32_t RegisterExampleProvider(const XRExampleProvider* provider);
    int32_t PrintExample(const char* text) const;
    int32_t PrintBool(const uint8_t* value) const;

    // The handle's example subsystem, or null for a null handle or another kind's.
    static XRExampleSubsystem* FromExampleHandle(XRSubsystemHandle handle);

    const XRExampleProvider& GetProvider() const { return provider; }

    int32_t theBool = 0;
    float theFloat = 0;
    const char* theString = nullptr;
    double theDouble = 0;

private:
    const char* ManifestName() const;

    XRExampleProvider provider;
};

// Registers the example kind with the subsystem manager.
void RegisterXRExampleKind();
