#pragma once
// The XR input kind ("inputs" in a manifest): its descriptor, with "disablesLegacyInput", and its
// live subsystem, through which a plug-in's provider describes devices and writes their states.
// Connection events may come from any thread: they only pass pooled nodes through two lock-free
// queues, and the main thread's Update(0) turns them into devices. The subsystem is in the input
// device registry from Initialize to Shutdown. A listener may shut the subsystem down (and the
// manager free it) from inside Update: Update then returns without touching it. Main thread
// otherwise.

#include "Modules/XR/Subsystems/Input/IXRInputSubsystem.h"
#include "Modules/XR/Subsystems/Input/XRInputInterface.h"
#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"

#include <cstdint>

class AtomicQueue;
class TrelmXRInputDeviceDefinition;

class XRInputSubsystemDescriptor final : public XRSubsystemDescriptor
{
public:
    static const char* GetTypeString() { return "XRInputSubsystemDescriptor"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferCommon(transfer);
        transfer.Transfer(disablesLegacyInput, "disablesLegacyInput");
    }

    XRSubsystem* CreateSubsystem() override;
    XRJsonObject* ParseManifest(const char* text) override;
    size_t GetDescriptorClassEntry() const override;
    // Both interfaces under their GUIDs.
    void RegisterPluginInterface() override;
    const char* GetManifestKey() const override { return "inputs"; }

    bool disablesLegacyInput = false;
};

class XRInputSubsystem final : public XRSubsystem, public IXRInputSubsystem
{
public:
    XRInputSubsystem();
    // Frees the queued event nodes and the devices without telling the registry.
    ~XRInputSubsystem() override;

    int32_t Initialize() override;
    void Shutdown() override;
    size_t GetSubsystemClassEntry() const override;

    // Interface entries 1-4.
    int32_t RegisterInputProvider(const XRInputProvider* provider);
    // Any thread; 2 for the invalid id 0xFFFFFFFF.
    int32_t OnDeviceConnected(uint32_t deviceId);
    int32_t OnDeviceDisconnected(uint32_t deviceId);
    int32_t GetLegacyInputTable(void** out) const;

    void Update(uint32_t updateKind) override;
    bool HandleDeviceCommand(uint32_t command, uint64_t deviceId, void* data, uint32_t size) override;
    TrelmXRInputDeviceDefinition* GetDeviceByHandle(uint64_t deviceId) override;
    dynamic_array<uint64_t> GetDeviceIds() const override;
    TrelmXRInputDeviceDefinition* GetDevice(uint32_t id) override;

    int32_t GetRegistryIndex() const { return registryIndex; }
    size_t GetDeviceCount() const { return devices.size(); }

    // The handle's input subsystem, or null for a null handle or another kind's.
    static XRInputSubsystem* FromInputHandle(XRSubsystemHandle handle);

protected:
    void OnStarted() override;
    void OnStopping() override;

private:
    bool DisablesLegacyInput() const;
    void QueueEvent(uint32_t deviceId, uint32_t kind);
    // False when a callback destroyed the subsystem (nothing of it may be touched then).
    bool AddDevice(uint32_t id);
    bool RemoveDevice(uint32_t id);
    void RestoreDefaultProvider();

    void* userData = nullptr;
    int32_t (*tick)(XRSubsystemHandle, void*);
    int32_t (*fillDeviceDefinition)(XRSubsystemHandle, void*, uint32_t, TrelmXRInputDeviceDefinition*);
    int32_t (*updateDeviceState)(XRSubsystemHandle, void*, uint32_t, uint32_t, XRInputDeviceState*);
    int32_t (*handleDeviceCommand)(XRSubsystemHandle, void*, uint32_t, uint64_t, void*, uint32_t);
    int32_t registryIndex = -1;
    dynamic_array<TrelmXRInputDeviceDefinition*> devices;
    AtomicQueue* pendingEvents;
    AtomicQueue* freeEvents;
    // Set by the destructor for the Update under way (each nested one keeps the outer's).
    bool* m_Destroyed = nullptr;
    bool m_ShuttingDown = false;
};

// Registers the input kind with the subsystem manager.
void RegisterXRInputKind();
