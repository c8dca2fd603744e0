#include "Modules/XR/Subsystems/Input/XRInputSubsystem.h"

#include "Modules/XR/Subsystems/Input/XRInputDeviceDefinition.h"
#include "Modules/XR/Subsystems/Input/XRInputDeviceRegistry.h"
#include "Modules/XR/XRManifestParse.h"
#include "Modules/XR/XRScriptingClasses.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/AtomicQueue.h"

namespace
{
    enum : uint32_t
    {
        kEventConnect = 0,
        kEventDisconnect = 1,
    };

    int32_t DefaultTick(XRSubsystemHandle, void*) { return kXRErrorCodeSuccess; }
    int32_t DefaultFill(XRSubsystemHandle, void*, uint32_t, TrelmXRInputDeviceDefinition*) { return kXRErrorCodeSuccess; }
    int32_t DefaultUpdate(XRSubsystemHandle, void*, uint32_t, uint32_t, XRInputDeviceState*) { return kXRErrorCodeFailure; }
    int32_t DefaultCommand(XRSubsystemHandle, void*, uint32_t, uint64_t, void*, uint32_t) { return kXRErrorCodeFailure; }

    void FreeNodes(AtomicQueue* queue)
    {
        while (AtomicNode* node = queue->Dequeue())
            TRELM_DELETE(node, kMemVR);
    }
}

XRInputSubsystem::XRInputSubsystem()
    : tick(&DefaultTick), fillDeviceDefinition(&DefaultFill), updateDeviceState(&DefaultUpdate), handleDeviceCommand(&DefaultCommand),
      devices(kMemVR), pendingEvents(AtomicQueue::Create(kMemVR)), freeEvents(AtomicQueue::Create(kMemVR))
{
}

XRInputSubsystem::~XRInputSubsystem()
{
    if (m_Destroyed != nullptr)
        *m_Destroyed = true;
    FreeNodes(pendingEvents);
    FreeNodes(freeEvents);
    AtomicQueue::Destroy(pendingEvents, kMemVR);
    AtomicQueue::Destroy(freeEvents, kMemVR);
    for (TrelmXRInputDeviceDefinition* device : devices)
        TRELM_DELETE(device, kMemVR);
    // Still registered when the manager frees it without a shutdown.
    if (registryIndex >= 0)
        if (XRInputDeviceRegistry* registry = XRInputDeviceRegistry::GetIfCreated())
            registry->UnregisterSubsystem(uint32_t(registryIndex));
}

XRInputSubsystem* XRInputSubsystem::FromInputHandle(XRSubsystemHandle handle)
{
    return handle != nullptr ? dynamic_cast<XRInputSubsystem*>(XRSubsystem::FromHandle(handle)) : nullptr;
}

int32_t XRInputSubsystem::Initialize()
{
    const int32_t code = InitializeProvider();
    if (code == kXRErrorCodeSuccess && registryIndex < 0)
        registryIndex = int32_t(XRInputDeviceRegistry::Get().RegisterSubsystem(this));
    return code;
}

bool XRInputSubsystem::DisablesLegacyInput() const
{
    const XRInputSubsystemDescriptor* input = dynamic_cast<const XRInputSubsystemDescriptor*>(descriptor);
    return input != nullptr && input->disablesLegacyInput;
}

void XRInputSubsystem::OnStarted()
{
    if (DisablesLegacyInput())
        XRInputDeviceRegistry::Get().legacyInputEnabled = false;
}

void XRInputSubsystem::OnStopping()
{
    if (DisablesLegacyInput())
        XRInputDeviceRegistry::Get().legacyInputEnabled = true;
}

void XRInputSubsystem::Shutdown()
{
    // A listener may ask for the shutdown again from inside this one.
    if (m_ShuttingDown)
        return;
    m_ShuttingDown = true;
    bool destroyed = false;
    bool* outer = m_Destroyed;
    m_Destroyed = &destroyed;
    // Taken out first: the listeners of each disconnect find the list already empty.
    dynamic_array<TrelmXRInputDeviceDefinition*> leaving(kMemVR);
    leaving.swap(devices);
    XRInputDeviceRegistry& registry = XRInputDeviceRegistry::Get();
    for (TrelmXRInputDeviceDefinition* device : leaving)
    {
        registry.DeviceDisconnected(device);
        TRELM_DELETE(device, kMemVR);
    }
    if (destroyed)
    {
        if (outer != nullptr)
            *outer = true;
        return;
    }
    m_Destroyed = outer;
    if (registryIndex >= 0)
        registry.UnregisterSubsystem(uint32_t(registryIndex));
    registryIndex = -1;
    ShutdownProvider();
    m_ShuttingDown = false;
}

size_t XRInputSubsystem::GetSubsystemClassEntry() const
{
    return XRScriptingClassSlot::kXRInputSubsystem;
}

void XRInputSubsystem::RestoreDefaultProvider()
{
    userData = nullptr;
    tick = &DefaultTick;
    fillDeviceDefinition = &DefaultFill;
    updateDeviceState = &DefaultUpdate;
    handleDeviceCommand = &DefaultCommand;
}

int32_t XRInputSubsystem::RegisterInputProvider(const XRInputProvider* provider)
{
    if (provider == nullptr || provider->FillDeviceDefinition == nullptr || provider->UpdateDeviceState == nullptr ||
        provider->HandleDeviceCommand == nullptr)
    {
        RestoreDefaultProvider();
        return kXRErrorCodeInvalidArgument;
    }
    userData = provider->userData;
    tick = provider->Tick != nullptr ? provider->Tick : &DefaultTick;
    fillDeviceDefinition = provider->FillDeviceDefinition;
    updateDeviceState = provider->UpdateDeviceState;
    handleDeviceCommand = provider->HandleDeviceCommand;
    return kXRErrorCodeSuccess;
}

void XRInputSubsystem::QueueEvent(uint32_t deviceId, uint32_t kind)
{
    AtomicNode* node = freeEvents->Dequeue();
    if (node == nullptr)
        node = TRELM_NEW(AtomicNode, kMemVR)();
    node->SetData(0, reinterpret_cast<void*>(uintptr_t(deviceId)));
    node->SetData(1, reinterpret_cast<void*>(uintptr_t(kind)));
    pendingEvents->Enqueue(node);
}

int32_t XRInputSubsystem::OnDeviceConnected(uint32_t deviceId)
{
    if (deviceId == kXRInputInvalidDeviceId)
        return kXRErrorCodeInvalidArgument;
    QueueEvent(deviceId, kEventConnect);
    return kXRErrorCodeSuccess;
}

int32_t XRInputSubsystem::OnDeviceDisconnected(uint32_t deviceId)
{
    if (deviceId == kXRInputInvalidDeviceId)
        return kXRErrorCodeInvalidArgument;
    QueueEvent(deviceId, kEventDisconnect);
    return kXRErrorCodeSuccess;
}

int32_t XRInputSubsystem::GetLegacyInputTable(void** out) const
{
    if (out == nullptr)
        return kXRErrorCodeInvalidArgument;
    IVRDevice* device = GetIVRDevice();
    if (device == nullptr)
        return kXRErrorCodeFailure;
    *out = device->GetInputTableA();
    return kXRErrorCodeSuccess;
}

bool XRInputSubsystem::AddDevice(uint32_t id)
{
    if (GetDevice(id) != nullptr)
        return true;
    TrelmXRInputDeviceDefinition local;
    local.deviceId = (uint64_t(uint32_t(registryIndex)) << 32) | id;
    bool destroyed = false;
    bool* outer = m_Destroyed;
    m_Destroyed = &destroyed;
    // A failed fill still adds the device with what the plug-in wrote.
    fillDeviceDefinition(GetHandle(), userData, id, &local);
    if (destroyed)
    {
        if (outer != nullptr)
            *outer = true;
        return false;
    }
    m_Destroyed = outer;
    TrelmXRInputDeviceDefinition* device = TRELM_NEW(TrelmXRInputDeviceDefinition, kMemVR)(local);
    device->state.Build(*device);
    devices.push_back(device);
    XRInputDeviceRegistry::Get().DeviceConnected(device);
    return true;
}

bool XRInputSubsystem::RemoveDevice(uint32_t id)
{
    for (size_t i = 0; i < devices.size(); ++i)
        if (XRInputPluginDeviceId(devices[i]->deviceId) == id)
        {
            TrelmXRInputDeviceDefinition* device = devices[i];
            devices.erase(devices.begin() + i);
            XRInputDeviceRegistry::Get().DeviceDisconnected(device);
            TRELM_DELETE(device, kMemVR);
            return true;
        }
    return true;
}

void XRInputSubsystem::Update(uint32_t updateKind)
{
    if (registryIndex < 0)
        return;
    bool destroyed = false;
    bool* outer = m_Destroyed;
    m_Destroyed = &destroyed;
    auto gone = [&]() {
        if (destroyed && outer != nullptr)
            *outer = true;
        return destroyed;
    };
    if (updateKind == kXRInputUpdateDynamic)
    {
        tick(GetHandle(), userData);
        if (gone())
            return;
        // Only the events queued so far: a listener's connect waits for the next update. A
        // shutdown meanwhile (registryIndex -1) leaves the rest for no one.
        while (registryIndex >= 0)
        {
            AtomicNode* node = pendingEvents->Dequeue();
            if (node == nullptr)
                break;
            const uint32_t id = uint32_t(reinterpret_cast<uintptr_t>(node->GetData(0)));
            const uint32_t kind = uint32_t(reinterpret_cast<uintptr_t>(node->GetData(1)));
            freeEvents->Enqueue(node);
            const bool alive = kind == kEventConnect ? AddDevice(id) : RemoveDevice(id);
            if (!alive || gone())
                return;
        }
    }
    // By index: a listener's shutdown empties the list.
    for (size_t i = 0; i < devices.size() && registryIndex >= 0; ++i)
    {
        TrelmXRInputDeviceDefinition* device = devices[i];
        updateDeviceState(GetHandle(), userData, XRInputPluginDeviceId(device->deviceId), updateKind, &device->state);
        if (gone())
            return;
    }
    m_Destroyed = outer;
}

bool XRInputSubsystem::HandleDeviceCommand(uint32_t command, uint64_t deviceId, void* data, uint32_t size)
{
    return handleDeviceCommand(GetHandle(), userData, command, deviceId, data, size) == kXRErrorCodeSuccess;
}

TrelmXRInputDeviceDefinition* XRInputSubsystem::GetDeviceByHandle(uint64_t deviceId)
{
    if (registryIndex < 0 || XRInputRegistryIndexOf(deviceId) != uint32_t(registryIndex))
        return nullptr;
    return GetDevice(XRInputPluginDeviceId(deviceId));
}

dynamic_array<uint64_t> XRInputSubsystem::GetDeviceIds() const
{
    dynamic_array<uint64_t> ids(kMemVR);
    ids.reserve(devices.size());
    for (const TrelmXRInputDeviceDefinition* device : devices)
        ids.push_back(device->deviceId);
    return ids;
}

TrelmXRInputDeviceDefinition* XRInputSubsystem::GetDevice(uint32_t id)
{
    for (TrelmXRInputDeviceDefinition* device : devices)
        if (XRInputPluginDeviceId(device->deviceId) == id)
            return device;
    return nullptr;
}
