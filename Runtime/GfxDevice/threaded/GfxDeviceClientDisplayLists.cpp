// The client's display lists: recording into context 1's growable stream, the list made from
// it, and its calls (through the render thread, or replayed at once when the client does not
// serialise); operations that must reach the device while a list records.
// The worker's side (CallDisplayList, RunDisplayList) is in GfxDeviceWorkerCommands.cpp.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/threaded/GfxCommandId.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/threaded/GfxDeviceClient"

using namespace GfxCommandStream;

bool GfxDeviceClient::BeginRecording()
{
    if (m_RecordingDepth != 0)
    {
        TRELM_ERROR("A display list is already being recorded: recordings do not nest");
        return false;
    }
    ++m_RecordingDepth;
    SetDisplayListRecording(true);
    GfxRecordingContext& recording = m_Contexts[1];
    memcpy(recording.activeStages, m_CurrentContext->activeStages, sizeof(recording.activeStages));
    recording.stageFlagsRecorded = false;
    recording.deviceValue = 0;
    recording.recordingInvalid = false;
    m_CurrentContext = &recording;
    m_CurrentStream = recording.stream;
    m_Serialize = true;
    return true;
}

bool GfxDeviceClient::EndRecording(ThreadedDisplayList** out, const ShaderPropertySheet* sheet)
{
    *out = nullptr;
    if (m_RecordingDepth == 0)
    {
        TRELM_ERROR("EndRecording without a display list being recorded");
        return false;
    }
    GfxRecordingContext& recording = m_Contexts[1];
    WriteCommand(kGfxCmd_EndRecording);
    ThreadedStreamBuffer& stream = *recording.stream;
    ThreadedDisplayList* list = TRELM_NEW(ThreadedDisplayList, kMemGfxDevice)(kMemGfxDevice, stream.GetReadBuffer(), stream.GetCurrentSize(), recording);
    const bool invalid = recording.recordingInvalid;
    CloseRecording();

    // What was recorded takes effect now, also when it cannot be replayed again.
    ReplayDisplayList(*list, sheet);
    if (invalid)
    {
        SharedObject::Release(list);
        return false;
    }
    *out = list;
    return true;
}

void GfxDeviceClient::CloseRecording()
{
    GfxRecordingContext& recording = m_Contexts[1];
    recording.stream->ResetWriter();
    recording.patches.Clear();
    recording.recordingInvalid = false;
    recording.stageFlagsRecorded = false;
    recording.deviceValue = 0;
    recording.drawnBuffers.clear();
    recording.deletedBuffers.clear();

    --m_RecordingDepth;
    SetDisplayListRecording(false);
    m_Serialize = m_Threaded && m_OwnershipCount == 0;
    m_CurrentContext = &m_Contexts[0];
    m_CurrentStream = m_Contexts[0].stream;
}

void GfxDeviceClient::DropOpenRecording()
{
    if (m_RecordingDepth == 0)
        return;
    // Shut-down's own commands must reach the render thread, not the recording's buffer.
    TRELM_WARNING("The device shuts down while a display list is being recorded: the recording is dropped");
    CloseRecording();
}

void GfxDeviceClient::ReplayDisplayList(ThreadedDisplayList& list, const ShaderPropertySheet* sheet)
{
    // A call inside a recording would drop the list's reference at every replay of the outer one.
    if (m_RecordingDepth > 0)
        m_CurrentContext->recordingInvalid = true;
    const GfxDisplayListPatches& patches = list.GetPatches();
    uint64_t blockBytes = 0;
    for (int table = 0; table < GfxDisplayListPatches::kTableCount; ++table)
        blockBytes += patches.GetValueBytes(table);
    if (m_Serialize)
    {
        if (blockBytes + 16 > uint64_t(Stream().GetMaxNonStallingSize()))
        {
            TRELM_ERROR("A display list refreshes %llu bytes of values, more than one command carries: the call is skipped", (unsigned long long)blockBytes);
            return;
        }
        // The worker drops this reference after its replay.
        list.AddRef();
        WriteCommand(kGfxCmd_CallDisplayList);
        WriteValue<ThreadedDisplayList*>(Stream(), &list);
        for (int table = 0; table < GfxDisplayListPatches::kTableCount; ++table)
            if (patches.GetRecordCount(table) != 0)
                list.FillValues(table, sheet, static_cast<uint8_t*>(ReserveBlock(Stream(), size_t(patches.GetValueBytes(table)), false)));
        Stream().Submit();
    }
    else
    {
        dynamic_array<uint8_t> block(kMemTempAlloc);
        for (int table = 0; table < GfxDisplayListPatches::kTableCount; ++table)
        {
            if (patches.GetRecordCount(table) == 0)
                continue;
            block.resize_uninitialized(size_t(patches.GetValueBytes(table)));
            list.FillValues(table, sheet, block.data());
            list.PatchValues(table, block.data());
        }
        // The render thread, when there is one, waits in a hand-over: a replayer of the
        // client's own drives the device here.
        if (m_MainThreadReplayer == nullptr)
            m_MainThreadReplayer = TRELM_NEW(GfxDeviceWorker, kMemGfxThread)(nullptr);
        m_MainThreadReplayer->SetRealDevice(m_RealDevice);
        m_MainThreadReplayer->RunDisplayList(list);
        m_MainThreadReplayer->SetRealDevice(nullptr);
    }
    if (list.HasStageFlags())
        memcpy(m_CurrentContext->activeStages, list.GetActiveStages(), GfxRecordingContext::kStageCount);
    SetRecordedDeviceValue(list.GetDeviceValue());
}

GfxDeviceClient::OutsideRecording::OutsideRecording(GfxDeviceClient& client)
    : m_Client(client)
    , m_Active(client.m_RecordingDepth > 0)
{
    if (!m_Active)
        return;
    client.m_Contexts[1].recordingInvalid = true;
    m_Stream = client.m_CurrentStream;
    m_Serialize = client.m_Serialize;
    client.m_CurrentStream = client.m_Contexts[0].stream;
    client.m_Serialize = client.m_Threaded && client.m_OwnershipCount == 0;
}

GfxDeviceClient::OutsideRecording::~OutsideRecording()
{
    if (!m_Active)
        return;
    m_Client.m_CurrentStream = m_Stream;
    m_Client.m_Serialize = m_Serialize;
}
