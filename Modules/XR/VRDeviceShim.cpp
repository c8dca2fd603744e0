#include "Modules/XR/VRDeviceShim.h"

#include "Modules/XR/XRFrameHooks.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <cstring>

namespace
{
    IVRDeviceShim* s_Controller = nullptr;
    // The device the shim replaced; null when none was loaded.
    IVRDevice* s_SavedDevice = nullptr;
    // Answers as a device that is not there.
    IVRDevice s_NoDevice;

    void Cleanup(void*)
    {
        IVRDeviceShim::Destroy();
    }

    RegisterRuntimeInitializeAndCleanup s_Cleanup(nullptr, &Cleanup);

    // The default entries: forwarders to the saved device.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define TRELM_VR_PREPEND_USER_DATA(...) (void* userData __VA_OPT__(, ) __VA_ARGS__)
// Expands to one free function per slot. The saved device is looked up at each call, so default
// entries keep working when Update or ForgetDevice changes it. The user data parameter is unused
// here, hence the ignored warning.
#define TRELM_VR_SLOT(slot, Result, Name, Parameters, Arguments, Qualifier, Body) \
    Result Default##Name TRELM_VR_PREPEND_USER_DATA Parameters                       \
    {                                                                                \
        IVRDevice* device = s_SavedDevice != nullptr ? s_SavedDevice : &s_NoDevice;  \
        return device->Name Arguments;                                               \
    }
#include "Runtime/Interfaces/IVRDeviceSlots.h"
#undef TRELM_VR_SLOT
#undef TRELM_VR_PREPEND_USER_DATA
#pragma GCC diagnostic pop

    VRDeviceShimTable MakeDefaults()
    {
        VRDeviceShimTable table;
// Stores each forwarder at its entry index, not its slot number: slot 78 goes to entry 77, slot 79
// to entry 76. The null user data is part of the default and counts in the comparison that Update
// makes.
#define TRELM_VR_SLOT(slot, Result, Name, Parameters, Arguments, Qualifier, Body) \
    table.entries[VRDeviceShimEntryForSlot(slot)] = MakeVRDeviceShimEntry(&Default##Name, nullptr);
#include "Runtime/Interfaces/IVRDeviceSlots.h"
#undef TRELM_VR_SLOT
        return table;
    }

    const VRDeviceShimTable kDefaults = MakeDefaults();

    // Entry 57, since slot 59 is not one of the swapped slots.
    constexpr int kRenderThreadEntry = VRDeviceShimEntryForSlot(59);
}

// ---------------------------------------------------------------- the shim

#define TRELM_VR_CALL_WITH(...) (entry.userData __VA_OPT__(, ) __VA_ARGS__)
// Each operation calls its entry with the user data first. The cast restores the slot's function
// type, so an entry must hold a function of exactly that type. Slot 59 takes the atomic record
// because the render thread may call it while Update swaps and rewrites the tables on the main
// thread.
#define TRELM_VR_SLOT(slot, Result, Name, Parameters, Arguments, Qualifier, Body)                                                           \
    Result VRDeviceShim::Name Parameters Qualifier                                                                                        \
    {                                                                                                                                     \
        const VRDeviceShimEntry& entry = slot == 59 ? *m_Controller.GetRenderThreadEntry()                                                \
                                                    : m_Controller.GetFrontTable().entries[VRDeviceShimEntryForSlot(slot)];              \
        return reinterpret_cast<VRDeviceShimFunction::Name>(entry.function) TRELM_VR_CALL_WITH Arguments;                               \
    }
#include "Runtime/Interfaces/IVRDeviceSlots.h"
#undef TRELM_VR_SLOT
#undef TRELM_VR_CALL_WITH

// This and the six hooks below have no table entry, so they go straight to the saved device and do
// nothing without one.
void VRDeviceShim::BeginCameraStereoRender(Camera& camera, bool singlePass)
{
    if (s_SavedDevice != nullptr)
        s_SavedDevice->BeginCameraStereoRender(camera, singlePass);
}

// Without a saved device the answer is false.
bool VRDeviceShim::WantsSampleableDepth() const
{
    return s_SavedDevice != nullptr && s_SavedDevice->WantsSampleableDepth();
}

void VRDeviceShim::OnStackBegin(bool notDeferred)
{
    if (s_SavedDevice != nullptr)
        s_SavedDevice->OnStackBegin(notDeferred);
}

void VRDeviceShim::HandOffIntermediate(RenderTexture* intermediate, bool multisampled)
{
    if (s_SavedDevice != nullptr)
        s_SavedDevice->HandOffIntermediate(intermediate, multisampled);
}

void VRDeviceShim::SetCurrentCamera(Camera* camera)
{
    if (s_SavedDevice != nullptr)
        s_SavedDevice->SetCurrentCamera(camera);
}

void VRDeviceShim::OnStackRenderingEnded()
{
    if (s_SavedDevice != nullptr)
        s_SavedDevice->OnStackRenderingEnded();
}

void VRDeviceShim::DrawOcclusionMeshInRect(const Rectf& rect)
{
    if (s_SavedDevice != nullptr)
        s_SavedDevice->DrawOcclusionMeshInRect(rect);
}

// ---------------------------------------------------------------- the controller

IVRDeviceShim& IVRDeviceShim::Get()
{
    if (s_Controller == nullptr)
        s_Controller = TRELM_NEW(IVRDeviceShim, kMemVR)();
    return *s_Controller;
}

IVRDeviceShim* IVRDeviceShim::GetIfCreated()
{
    return s_Controller;
}

void IVRDeviceShim::Destroy()
{
    IVRDeviceShim* controller = s_Controller;
    if (controller == nullptr)
        return;
    // Cleared before the delete, so GetIfCreated answers null while the destructor runs.
    s_Controller = nullptr;
    TRELM_DELETE(controller, kMemVR);
}

IVRDeviceShim::~IVRDeviceShim()
{
    // GetIfCreated rather than Get: the hooks may already be destroyed, and clean-up must not
    // create them again.
    if (XRFrameHooks* hooks = XRFrameHooks::GetIfCreated())
    {
        hooks->onAfterGPUWait.Unregister(&UpdateCallback, this);
        hooks->onAfterGPUWait.Unregister(&ReleaseRetiredCallback, this);
    }
    // The saved device goes back only if the registry still holds the shim; a device published
    // since then stays in place.
    if (m_Installed && GetIVRDevice() == m_Shim)
        SetIVRDevice(s_SavedDevice);
    s_SavedDevice = nullptr;
    // The process is ending: nothing renders any more.
    if (const VRDeviceShimEntry* entry = m_RenderThreadEntry.exchange(nullptr))
        TRELM_DELETE(const_cast<VRDeviceShimEntry*>(entry), kMemVR);
    ReleaseRetired(true);
    if (m_Shim != nullptr)
        TRELM_DELETE(m_Shim, kMemVR);
    if (m_Buffers != nullptr)
        TRELM_DELETE(m_Buffers, kMemVR);
    if (m_Defaults != nullptr)
        TRELM_DELETE(m_Defaults, kMemVR);
}

VRDeviceShimEntry IVRDeviceShim::GetDefaultEntry(int entryIndex)
{
    return kDefaults.entries[entryIndex];
}

IVRDevice* IVRDeviceShim::GetSavedDevice() const
{
    return m_Installed ? s_SavedDevice : nullptr;
}

// Drops the pointer before the device is freed. Default entries then answer through s_NoDevice,
// and the camera hooks do nothing.
void IVRDeviceShim::ForgetDevice(const IVRDevice* device)
{
    if (device != nullptr && s_SavedDevice == device)
        s_SavedDevice = nullptr;
}

void IVRDeviceShim::SetEntry(int entryIndex, const VRDeviceShimEntry& entry)
{
    // While installed, the write goes to the back table and is seen after the next Update swaps it
    // to the front.
    if (m_Installed)
    {
        (*m_WriteTable)->entries[entryIndex] = entry;
        return;
    }
    if (m_Defaults == nullptr)
    {
        // The first override registers Update. This also makes the frame wait for the GPU, because
        // RaiseFrameStarted waits only when onAfterGPUWait has a callback.
        XRFrameHooks::Get().onAfterGPUWait.Register(&UpdateCallback, this);
        m_Defaults = TRELM_NEW(VRDeviceShimTable, kMemVR)(kDefaults);
    }
    // Until installation m_Defaults collects the pending overrides; Update moves them to the back
    // table and then refills it with the real defaults.
    m_Defaults->entries[entryIndex] = entry;
}

void IVRDeviceShim::ResetEntry(int entryIndex)
{
    if (m_Installed)
        (*m_WriteTable)->entries[entryIndex] = m_Defaults->entries[entryIndex];
}

void IVRDeviceShim::UpdateCallback(const void* controller)
{
    static_cast<IVRDeviceShim*>(const_cast<void*>(controller))->Update();
}

void IVRDeviceShim::Update()
{
    if (m_Defaults != nullptr && !m_Installed)
    {
        m_Buffers = TRELM_NEW(DoubleBuffer, kMemVR)();
        // The front starts with the defaults and the back with the overrides. The swap at the end
        // of this same call brings the overrides to the front.
        m_Buffers->tables[0] = kDefaults;
        m_Buffers->tables[1] = *m_Defaults;
        m_Buffers->written = 1;
        m_Buffers->front = &m_Buffers->tables[0];
        m_Buffers->back = &m_Buffers->tables[1];
        // Points at the back pointer, not at a table, so SetEntry and ResetEntry follow each swap
        // without an update here.
        m_WriteTable = &m_Buffers->back;
        *m_Defaults = kDefaults;
        m_Shim = TRELM_NEW(VRDeviceShim, kMemVR)(*this);
        // The record and the saved device must both be set before the registry hands out the shim:
        // slot 59 dereferences the record without a null check, and the forwarders need the
        // device.
        PublishRenderThreadEntry();
        s_SavedDevice = GetIVRDevice();
        SetIVRDevice(m_Shim);
        m_Installed = true;
    }
    // From here m_Defaults holds the true defaults. The comparison covers function and user data,
    // so a default function with other user data still counts as an override. It looks at the back
    // table, where the latest writes are.
    if (m_Installed && m_Buffers != nullptr && m_Defaults != nullptr && memcmp(m_Buffers->back, m_Defaults, sizeof(VRDeviceShimTable)) == 0)
    {
        m_Installed = false;
        if (GetIVRDevice() == m_Shim)
            SetIVRDevice(s_SavedDevice);
        s_SavedDevice = nullptr;
        // The render thread may still be inside the shim: it goes with its record after the next GPU wait.
        Retire(m_RetiredShims, m_Shim);
        if (const VRDeviceShimEntry* entry = m_RenderThreadEntry.exchange(nullptr, std::memory_order_acq_rel))
            Retire(m_RetiredEntries, entry);
        m_Shim = nullptr;
        TRELM_DELETE(m_Buffers, kMemVR);
        m_Buffers = nullptr;
        m_WriteTable = nullptr;
        TRELM_DELETE(m_Defaults, kMemVR);
        m_Defaults = nullptr;
        // With m_Defaults null again, the next SetEntry starts a new pending table and registers
        // this callback anew.
        if (XRFrameHooks* hooks = XRFrameHooks::GetIfCreated())
            hooks->onAfterGPUWait.Unregister(&UpdateCallback, this);
        return;
    }
    if (!m_Installed)
        return;
    // With written at 1, table 1 becomes the front and table 0 the back, and written becomes 0.
    // The new back is then filled from the front, so later writes add to the published overrides
    // instead of to the older table.
    const int written = m_Buffers->written;
    m_Buffers->written = 1 - written;
    m_Buffers->front = &m_Buffers->tables[written];
    m_Buffers->back = &m_Buffers->tables[1 - written];
    *m_Buffers->back = *m_Buffers->front;
    PublishRenderThreadEntry();
    // Another device was published since the last Update: it becomes the saved device and the shim
    // takes its place again.
    if (GetIVRDevice() != m_Shim)
    {
        s_SavedDevice = GetIVRDevice();
        SetIVRDevice(m_Shim);
    }
}

// Slot 59's record: a new immutable copy when the front table's entry changed.
void IVRDeviceShim::PublishRenderThreadEntry()
{
    const VRDeviceShimEntry& live = m_Buffers->front->entries[kRenderThreadEntry];
    const VRDeviceShimEntry* current = m_RenderThreadEntry.load(std::memory_order_relaxed);
    // An unchanged entry keeps its record, so an ordinary frame allocates and retires nothing.
    if (current != nullptr && *current == live)
        return;
    // The record is complete before the exchange makes it visible; the release here pairs with the
    // acquire in GetRenderThreadEntry.
    const VRDeviceShimEntry* replaced = m_RenderThreadEntry.exchange(TRELM_NEW(VRDeviceShimEntry, kMemVR)(live), std::memory_order_acq_rel);
    if (replaced != nullptr)
        Retire(m_RetiredEntries, replaced);
}

uint64_t IVRDeviceShim::GPUWaitCount()
{
    const XRFrameHooks* hooks = XRFrameHooks::GetIfCreated();
    return hooks != nullptr ? hooks->gpuWaitCount : 0;
}

void IVRDeviceShim::Retire(dynamic_array<Retired>& list, const void* object)
{
    // Stamped with the current count. WaitForGPU raises the count before its callbacks, so an
    // object retired by Update at count 7 is still kept at 7 and freed at 8.
    list.push_back(Retired{object, GPUWaitCount()});
    if (!m_WatchingGPUWaits)
    {
        m_WatchingGPUWaits = true;
        // The registration also keeps the GPU waits coming after Update has unregistered itself;
        // otherwise the retired objects might see no later wait.
        XRFrameHooks::Get().onAfterGPUWait.Register(&ReleaseRetiredCallback, this);
    }
}

void IVRDeviceShim::ReleaseRetiredCallback(const void* controller)
{
    static_cast<IVRDeviceShim*>(const_cast<void*>(controller))->ReleaseRetired(false);
}

// Frees what was retired before the GPU wait that just passed (all: whatever was retired).
void IVRDeviceShim::ReleaseRetired(bool all)
{
    const uint64_t waits = GPUWaitCount();
    // Erasing moves the next element into position i, so i advances only past an element that is
    // kept.
    for (size_t i = 0; i < m_RetiredEntries.size();)
        if (all || m_RetiredEntries[i].gpuWait < waits)
        {
            TRELM_DELETE(static_cast<VRDeviceShimEntry*>(const_cast<void*>(m_RetiredEntries[i].object)), kMemVR);
            m_RetiredEntries.erase(m_RetiredEntries.begin() + i);
        }
        else
            ++i;
    for (size_t i = 0; i < m_RetiredShims.size();)
        if (all || m_RetiredShims[i].gpuWait < waits)
        {
            TRELM_DELETE(static_cast<VRDeviceShim*>(const_cast<void*>(m_RetiredShims[i].object)), kMemVR);
            m_RetiredShims.erase(m_RetiredShims.begin() + i);
        }
        else
            ++i;
    // With both lists empty the callback is dropped, so it no longer forces a GPU wait each frame.
    // The next Retire registers it again.
    if (m_RetiredEntries.empty() && m_RetiredShims.empty() && m_WatchingGPUWaits)
    {
        m_WatchingGPUWaits = false;
        if (XRFrameHooks* hooks = XRFrameHooks::GetIfCreated())
            hooks->onAfterGPUWait.Unregister(&ReleaseRetiredCallback, this);
    }
}

IVRDevice* GetEffectiveVRDevice()
{
    IVRDevice* current = GetIVRDevice();
    // A device published since the last Update (the shim takes it then) is itself the real one.
    const IVRDeviceShim* controller = s_Controller;
    // The shim itself is not returned to the caller: its saved device is, which may be null.
    if (controller != nullptr && controller->IsInstalled() && controller->IsShim(current))
        return s_SavedDevice;
    return current;
}
