#pragma once
// The threaded client's display list: the recorded command bytes (ending with EndRecording),
// the slots each call refreshes, and what the recording left behind it (the active program
// stages, the device value). Made by GfxDeviceClient::EndRecording with one reference; a call in
// flight on the render thread holds another.
// A buffer its draws read may be deleted after the recording: from then on those draws are
// dropped at every replay (said once a list); the list does not keep buffers alive.

#include "Runtime/GfxDevice/GfxDisplayList.h"
#include "Runtime/GfxDevice/GfxDisplayListPatches.h"
#include "Runtime/GfxDevice/threaded/GfxRecordingContext.h"

#include <atomic>
#include <vector>

class ThreadedDisplayList : public GfxDisplayList
{
public:
    // A copy of size recorded bytes and of the context's patch tables and trailing state.
    ThreadedDisplayList(MemLabelId label, const void* bytes, size_t size, const GfxRecordingContext& context);
    ~ThreadedDisplayList() override;

    void Call(const ShaderPropertySheet* sheet) override;

    const dynamic_array<uint8_t>& GetBytes() const { return m_Bytes; }
    const GfxDisplayListPatches& GetPatches() const { return m_Patches; }
    bool HasStageFlags() const { return m_StageFlagsRecorded; }
    const uint8_t* GetActiveStages() const { return m_ActiveStages; }
    int32_t GetDeviceValue() const { return m_DeviceValue; }

    // The current values of one table's slots, slot after slot (the layout a call carries):
    // what the sheet holds, zeros (identity matrices) for what it lacks.
    void FillValues(int table, const ShaderPropertySheet* sheet, uint8_t* block) const;
    // Writes one table's values, in FillValues' layout, over their slots in the recorded bytes.
    // The thread that replays the list.
    void PatchValues(int table, const uint8_t* block);

    // Where the real device deletes a buffer (in stream order): every living list that draws
    // it drops those draws from then on. Any thread.
    static void OnBufferDeleted(const GfxBuffer* buffer);
    // The buffers deleted since the recording that its draws read (sorted); the replaying thread.
    std::vector<const GfxBuffer*> GetDeletedBuffers() const;
    // True once a list: the replay that first drops draws says so.
    bool TakeDropReport() { return !m_DropReported.exchange(true, std::memory_order_relaxed); }

private:
    dynamic_array<uint8_t> m_Bytes;
    GfxDisplayListPatches m_Patches;
    bool m_StageFlagsRecorded;
    uint8_t m_ActiveStages[GfxRecordingContext::kStageCount];
    int32_t m_DeviceValue;
    std::vector<const GfxBuffer*> m_DrawnBuffers;     // sorted, unique
    std::vector<const GfxBuffer*> m_DeletedBuffers;   // under the lists' lock
    std::atomic<bool> m_DropReported{false};
};
