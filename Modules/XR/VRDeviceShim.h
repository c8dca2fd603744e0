#pragma once
// The VR device shim: XR display code replaces single VR device operations while the others stay
// with the loaded device. The controller IVRDeviceShim keeps a table of 128 (function, user data)
// entries; entry e serves IVRDevice slot e + 2, except that entries 76/77 serve slots 79/78 and
// entries 115/116 serve slots 118/117. Overrides written with SetEntry take effect together at
// the next Update, which runs once per frame after the GPU wait (XRFrameHooks onAfterGPUWait):
//
//   idle ......... no override: the registry holds the device itself
//   pending ...... overrides written, the shim not yet in place
//   installed .... VRDeviceShim is the registry's device (the replaced one is the saved device);
//                  every Update publishes the written table, and one that finds every entry at
//                  its default takes the shim out again
//
// A default entry forwards to the saved device, or answers as IVRDevice does without one. Calling
// an entry passes its user data in place of the object, then the operation's arguments.
//
// Main thread, except slot 59 (HandleRenderThreadEvent), which the render thread calls at any
// time: it reads one atomic pointer to an immutable (function, user data) record. Update
// publishes a new record, and a replaced record (and, at uninstallation, the shim itself) is
// freed only after the next GPU wait, by which the render thread has finished with it.

#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

struct VRDeviceShimEntry
{
    void* function;
    void* userData;
    bool operator==(const VRDeviceShimEntry& other) const = default;
};

constexpr int kVRDeviceShimEntryCount = 128;

// The entry that serves an IVRDevice slot (2-129), and the slot an entry serves.
constexpr int VRDeviceShimEntryForSlot(int slot)
{
    return slot == 78 ? 77 : slot == 79 ? 76 : slot == 117 ? 116 : slot == 118 ? 115 : slot - 2;
}
constexpr int VRDeviceShimSlotForEntry(int entry)
{
    return entry == 76 ? 79 : entry == 77 ? 78 : entry == 115 ? 118 : entry == 116 ? 117 : entry + 2;
}

// The function type of each slot's entry: VRDeviceShimFunction::Name.
namespace VRDeviceShimFunction
{
#define TRELM_VR_PREPEND_USER_DATA(...) (void* userData __VA_OPT__(, ) __VA_ARGS__)
#define TRELM_VR_SLOT(slot, Result, Name, Parameters, Arguments, Qualifier, Body) typedef Result(*Name) TRELM_VR_PREPEND_USER_DATA Parameters;
#include "Runtime/Interfaces/IVRDeviceSlots.h"
#undef TRELM_VR_SLOT
#undef TRELM_VR_PREPEND_USER_DATA
}

// Makes an entry of a function of the slot's type.
template<typename Function>
VRDeviceShimEntry MakeVRDeviceShimEntry(Function function, void* userData)
{
    return VRDeviceShimEntry{reinterpret_cast<void*>(function), userData};
}

struct VRDeviceShimTable
{
    VRDeviceShimEntry entries[kVRDeviceShimEntryCount];
};

class IVRDeviceShim;

// Stands in the registry while installed; every slot calls the front table's entry.
class VRDeviceShim final : public IVRDevice
{
public:
    explicit VRDeviceShim(IVRDeviceShim& controller) : m_Controller(controller) {}

#define TRELM_VR_SLOT(slot, Result, Name, Parameters, Arguments, Qualifier, Body) Result Name Parameters Qualifier override;
#include "Runtime/Interfaces/IVRDeviceSlots.h"
#undef TRELM_VR_SLOT

    // The camera stack's hooks are not replaceable: the saved device hears them.
    void BeginCameraStereoRender(Camera& camera, bool singlePass) override;
    bool WantsSampleableDepth() const override;
    void OnStackBegin(bool notDeferred) override;
    void HandOffIntermediate(RenderTexture* intermediate, bool multisampled) override;
    void SetCurrentCamera(Camera* camera) override;
    void OnStackRenderingEnded() override;
    void DrawOcclusionMeshInRect(const Rectf& rect) override;

private:
    IVRDeviceShim& m_Controller;
};

class IVRDeviceShim
{
public:
    // Created on first use; Destroy (the static clean-up) frees it.
    static IVRDeviceShim& Get();
    static IVRDeviceShim* GetIfCreated();
    static void Destroy();

    // An index outside 0-127 is the caller's error (not checked).
    void SetEntry(int entryIndex, const VRDeviceShimEntry& entry);
    void ResetEntry(int entryIndex);
    void Update();
    bool IsInstalled() const { return m_Installed; }
    bool IsShim(const IVRDevice* device) const { return device != nullptr && device == m_Shim; }
    IVRDevice* GetSavedDevice() const;
    // A device being destroyed is no longer saved (the next Update saves the current one).
    void ForgetDevice(const IVRDevice* device);
    // The default of an entry: a forwarder to the saved device.
    static VRDeviceShimEntry GetDefaultEntry(int entryIndex);

    // What the shim reads: the front table, and slot 59's record.
    const VRDeviceShimTable& GetFrontTable() const { return *m_Buffers->front; }
    const VRDeviceShimEntry* GetRenderThreadEntry() const { return m_RenderThreadEntry.load(std::memory_order_acquire); }
    // Records and shims waiting for a GPU wait before they are freed.
    size_t GetRetiredCount() const { return m_RetiredEntries.size() + m_RetiredShims.size(); }

    IVRDeviceShim() = default;
    virtual ~IVRDeviceShim();
    IVRDeviceShim(const IVRDeviceShim&) = delete;
    IVRDeviceShim& operator=(const IVRDeviceShim&) = delete;

private:
    struct DoubleBuffer
    {
        VRDeviceShimTable tables[2];
        int written;
        VRDeviceShimTable* front;
        VRDeviceShimTable* back;
    };
    struct Retired
    {
        const void* object;
        uint64_t gpuWait;
    };

    static void UpdateCallback(const void* controller);
    static void ReleaseRetiredCallback(const void* controller);
    void PublishRenderThreadEntry();
    void Retire(dynamic_array<Retired>& list, const void* object);
    void ReleaseRetired(bool all);
    void WatchGPUWaits();
    static uint64_t GPUWaitCount();

    DoubleBuffer* m_Buffers = nullptr;
    VRDeviceShimTable** m_WriteTable = nullptr;
    VRDeviceShimTable* m_Defaults = nullptr;
    VRDeviceShim* m_Shim = nullptr;
    bool m_Installed = false;
    std::atomic<const VRDeviceShimEntry*> m_RenderThreadEntry{nullptr};
    dynamic_array<Retired> m_RetiredEntries{kMemVR};
    dynamic_array<Retired> m_RetiredShims{kMemVR};
    bool m_WatchingGPUWaits = false;
};

// The real device: the saved device while the shim is installed and a current device exists,
// else GetIVRDevice.
IVRDevice* GetEffectiveVRDevice();
