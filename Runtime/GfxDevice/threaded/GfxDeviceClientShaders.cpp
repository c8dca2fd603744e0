// The client's shader operations: textures, samplers, texture parameters, property sheets (in
// their flat form, or shared by reference), programs (made through
// the worker's program queue), the programs of a pass with their value streams prepared in the
// stream, constant buffers and the shared-object releases.
// The worker's reads are in GfxDeviceWorkerCommands.cpp, beside the same command ids.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceShaderHooks.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramValueStream.h"
#include "Runtime/GfxDevice/threaded/GfxCommandId.h"
#include "Runtime/GfxDevice/threaded/GfxCommandLayouts.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

using namespace GfxCommandStream;

void GfxDeviceClient::SetTextures(ShaderType stage, int count, const void* bindings)
{
    if (!m_Serialize)
        return m_RealDevice->SetTextures(stage, count, bindings);
    const size_t bytes = size_t(count > 0 ? count : 0) * sizeof(GpuTextureBinding);
    if (!CheckCommandPayload("SetTextures", bytes))
        return;
    WriteCommand(kGfxCmd_SetTextures);
    WriteValue<int32_t>(Stream(), stage);
    WriteValue<int32_t>(Stream(), count);
    PayloadWriter(Stream()).Write(bindings, bytes, false);
}

void GfxDeviceClient::SetSamplers(ShaderType stage, int count, const void* samplers)
{
    if (!m_Serialize)
        return m_RealDevice->SetSamplers(stage, count, samplers);
    const size_t bytes = size_t(count > 0 ? count : 0) * sizeof(uint64_t);
    if (!CheckCommandPayload("SetSamplers", bytes))
        return;
    WriteCommand(kGfxCmd_SetSamplers);
    WriteValue<int32_t>(Stream(), stage);
    WriteValue<int32_t>(Stream(), count);
    PayloadWriter(Stream()).Write(samplers, bytes, true);
}

void GfxDeviceClient::SetTextureParams(TextureID texture, const void* settings)
{
    // Written whenever a worker exists: a texture's parameters keep their place among its commands.
    if (!m_Serialize && !m_Threaded)
        return m_RealDevice->SetTextureParams(texture, settings);
    WriteCommand(kGfxCmd_SetTextureParams);
    WriteValue<uint32_t>(Stream(), uint32_t(texture));
    WriteValue(Stream(), *static_cast<const TextureSamplerParams*>(settings));
    Stream().Submit();
}

// ---------------------------------------------------------------- property sheets
void GfxDeviceClient::SetShaderProperties(const ShaderPropertySheet& sheet)
{
    const GfxDeviceShaderHooks& hooks = GetGfxDeviceShaderHooks();
    if (hooks.flatSheetSize == nullptr)
    {
        // Without the shader area no sheet can travel: the device behind gets it in order.
        ForwardScope forward(*this);
        return m_RealDevice->SetShaderProperties(sheet);
    }
    const size_t size = hooks.flatSheetSize(sheet);
    if (size == 0)
        return;
    if (!m_Serialize)
        return m_RealDevice->SetShaderProperties(sheet);
    if (!CheckCommandPayload("SetShaderProperties", size))
        return;
    WriteCommand(kGfxCmd_SetShaderProperties);
    WriteValue<uint64_t>(Stream(), uint64_t(size));
    PayloadWriter(Stream()).WriteWith(size, false, [&](uint8_t* flat) { hooks.writeFlatSheet(sheet, flat); });
}

void GfxDeviceClient::SetShaderPropertiesShared(const ShaderPropertySheet& sheet)
{
    const GfxDeviceShaderHooks& hooks = GetGfxDeviceShaderHooks();
    if (hooks.flatSheetSize == nullptr || hooks.retainSheet == nullptr)
    {
        ForwardScope forward(*this);
        return m_RealDevice->SetShaderPropertiesShared(sheet);
    }
    if (hooks.flatSheetSize(sheet) == 0)
        return;
    if (!m_Serialize)
        return m_RealDevice->SetShaderPropertiesShared(sheet);
    // A recorded reference would be dropped at every replay of the list, after one was taken:
    // a recording carries the sheet's values instead.
    if (m_RecordingDepth > 0)
        return SetShaderProperties(sheet);
    WriteCommand(kGfxCmd_SetShaderPropertiesShared);
    WriteValue(Stream(), &sheet);
    // The worker drops this reference after its call; the last one frees the sheet there.
    hooks.retainSheet(sheet);
}

// ---------------------------------------------------------------- programs
GpuProgram* GfxDeviceClient::CreateGpuProgram(int programType, const char* source, size_t sourceSize, GpuProgramCreation& creation)
{
    if (!m_Threaded || IsGfxThreadOwner())
        return m_RealDevice->CreateGpuProgram(programType, source, sourceSize, creation);
    // The render thread appends the property names; the caller's list may live in its own
    // thread's temporary memory, so the names travel in a list of the worker's label.
    GpuProgramParameters::NameList* callerNames = creation.propertyNames;
    GpuProgramParameters::NameList names(kMemGfxThread);
    if (callerNames != nullptr)
        creation.propertyNames = &names;
    GpuProgram* program = nullptr;
    GfxCreateGpuProgramQueue::Request* request = m_Worker->GetProgramQueue().Enqueue(programType, source, sourceSize, creation, &program);
    WakeWorkerForQueue();
    request->done.WaitForSignal();
    GfxCreateGpuProgramQueue::Free(request);
    creation.propertyNames = callerNames;
    if (callerNames != nullptr && !names.empty())
        callerNames->insert(callerNames->end(), names.begin(), names.end());
    return program;
}

void GfxDeviceClient::DeleteGpuProgram(GpuProgram* program)
{
    const bool writer = std::this_thread::get_id() == m_WriterThread;
    if (writer)
        m_CurrentContext->recordingInvalid = true;
    if (!m_Threaded || IsGfxThreadOwner())
        return m_RealDevice->DeleteGpuProgram(program);
    if (writer)
    {
        WriteCommand(kGfxCmd_DeleteGpuProgram);
        WriteValue(Stream(), program);
        Stream().Submit();
        return;
    }
    GfxCreateGpuProgramQueue::Request* request = m_Worker->GetProgramQueue().EnqueueDelete(program);
    WakeWorkerForQueue();
    request->done.WaitForSignal();
    GfxCreateGpuProgramQueue::Free(request);
}

void GfxDeviceClient::WakeWorkerForQueue()
{
    ThreadedStreamBuffer& ring = *m_Contexts[0].stream;
    if (std::this_thread::get_id() == m_WriterThread)
    {
        // The writer keeps the stream's own path: a wake-up command in the main ring (never in a
        // recording).
        WriteValue<uint32_t>(ring, kGfxCmd_CreateGpuProgram);
        ring.Submit();
        return;
    }
    // Any other thread only wakes a sleeping reader; the stream keeps its single writer.
    ring.SendWriteSignal();
}

void GfxDeviceClient::DestroySubProgram(void* subProgram)
{
    m_CurrentContext->recordingInvalid = true;
    if (!m_Serialize)
        return m_RealDevice->DestroySubProgram(subProgram);
    WriteCommand(kGfxCmd_DestroySubProgram);
    WriteValue(Stream(), subProgram);
    Stream().Submit();
}

bool GfxDeviceClient::IsShaderActive(ShaderType stage)
{
    return stage >= 0 && stage < GfxRecordingContext::kStageCount && m_CurrentContext->activeStages[stage] != 0;
}

void GfxDeviceClient::SetShadersMainThread(const void* stages, const ShaderPropertySheet* local, const ShaderPropertySheet* global)
{
    const GfxDeviceShaderHooks& hooks = GetGfxDeviceShaderHooks();
    const void* const* entries = static_cast<const void* const*>(stages);
    GfxShadersCommand programs = {};
    GfxRecordingContext& context = *m_CurrentContext;
    memset(context.activeStages, 0, sizeof(context.activeStages));
    for (int stage = 0; stage < GfxRecordingContext::kStageCount; ++stage)
    {
        if (entries == nullptr || entries[stage] == nullptr || hooks.stageProgram == nullptr)
            continue;
        GpuProgram* program = nullptr;
        GpuProgramParameters* parameters = nullptr;
        hooks.stageProgram(entries[stage], program, parameters);
        if (program == nullptr)
            continue;
        programs.programs[stage] = program;
        programs.parameters[stage] = static_cast<const void*>(parameters);
        context.activeStages[stage] = 1;
        // A GLSL program holds its vertex and fragment stages at once.
        if (program->GetKind() == kGpuProgramKindGLSL)
            context.activeStages[1] = context.activeStages[2] = 1;
    }
    context.stageFlagsRecorded = true;
    const ShaderPropertySheet* localSheet = local != nullptr ? local : global;
    const bool canPrepare = hooks.prepareValues != nullptr && localSheet != nullptr && global != nullptr;

    if (!m_Serialize)
    {
        if (!m_RealDevice->IsThreadable())
            return m_RealDevice->SetShadersMainThread(stages, local, global);
        dynamic_array<uint8_t> streams[GfxRecordingContext::kStageCount] = {
            dynamic_array<uint8_t>(kMemTempAlloc), dynamic_array<uint8_t>(kMemTempAlloc), dynamic_array<uint8_t>(kMemTempAlloc),
            dynamic_array<uint8_t>(kMemTempAlloc), dynamic_array<uint8_t>(kMemTempAlloc), dynamic_array<uint8_t>(kMemTempAlloc)};
        const void* prepared[GfxRecordingContext::kStageCount] = {};
        for (int stage = 0; stage < GfxRecordingContext::kStageCount; ++stage)
        {
            if (programs.programs[stage] == nullptr || programs.parameters[stage] == nullptr || !canPrepare)
                continue;
            hooks.prepareValues(*static_cast<const GpuProgramParameters*>(programs.parameters[stage]), *localSheet, *global, streams[stage], nullptr);
            prepared[stage] = &streams[stage];
        }
        // The matrix change mask stays: the device sends the changed matrices at its next draw
        // and clears the mask itself, as it does when the pass reaches it directly.
        static_cast<GfxThreadableDevice*>(m_RealDevice)->SetShadersThreadable(programs.programs, programs.parameters, prepared);
        return;
    }

    WriteCommand(kGfxCmd_SetShadersMainThread);
    WriteValue(Stream(), programs);
    PayloadWriter payload(Stream());
    uint64_t carried = 0;
    for (int stage = 0; stage < GfxRecordingContext::kStageCount; ++stage)
    {
        if (programs.programs[stage] == nullptr)
            continue;
        // A description's stream size is not a bound for every program kind (a GLSL program's
        // description leaves it 0): the values are prepared beside the stream, then copied in.
        dynamic_array<uint8_t>& values = m_PreparedValues[stage];
        values.clear();
        const GpuProgramParameters* parameters = static_cast<const GpuProgramParameters*>(programs.parameters[stage]);
        const bool recording = m_RecordingDepth > 0;
        m_StagePatches.Clear();
        if (parameters != nullptr && canPrepare)
            hooks.prepareValues(*parameters, *localSheet, *global, values, recording ? &m_StagePatches : nullptr);
        carried += values.size();
        if (!CheckCommandPayload("SetShadersMainThread", carried))
        {
            // The stage goes without values rather than the command without its layout.
            carried -= values.size();
            values.clear();
        }
        WriteValue<uint32_t>(Stream(), uint32_t(values.size()));
        if (values.empty())
            continue;
        // A recording stream never wraps and carries every block in place: the block starts at
        // the write offset.
        if (recording)
            context.patches.Append(m_StagePatches, Stream().GetWriteOffset());
        payload.Write(values.data(), values.size(), false);
    }
    Stream().Submit();
}

// ---------------------------------------------------------------- constant buffers
void GfxDeviceClient::UpdateConstantBuffer(ConstantBufferID id, const void* data, size_t size)
{
    if (!m_Serialize)
        return m_RealDevice->UpdateConstantBuffer(id, data, size);
    const uint64_t shipped = data != nullptr ? uint64_t(size) : 0;
    WriteCommand(kGfxCmd_UpdateConstantBuffer);
    WriteValue(Stream(), GfxConstantBufferCommand{uint64_t(id), shipped});
    if (shipped != 0)
        WriteBufferData(Stream(), data, size, false);
    Stream().Submit();
}

void GfxDeviceClient::ResizeConstantBuffers(const uint64_t* oldKeys, const uint64_t* newKeys, int count, int instanceCount)
{
    if (!m_Serialize)
        return m_RealDevice->ResizeConstantBuffers(oldKeys, newKeys, count, instanceCount);
    const size_t bytes = size_t(count > 0 ? count : 0) * sizeof(uint64_t);
    if (!CheckCommandPayload("ResizeConstantBuffers", 2 * uint64_t(bytes)))
        return;
    WriteCommand(kGfxCmd_ResizeConstantBuffers);
    WriteValue<uint64_t>(Stream(), uint64_t(count > 0 ? count : 0));
    PayloadWriter payload(Stream());
    payload.Write(oldKeys, bytes, true);
    payload.Write(newKeys, bytes, true);
    WriteValue<int32_t>(Stream(), instanceCount);
}

void GfxDeviceClient::AllocateConstantBufferData(void** blocks, const size_t* sizes, int count)
{
    if (!m_Serialize)
        return m_RealDevice->AllocateConstantBufferData(blocks, sizes, count);
    // The worker frees them after the upload, under the label they were made with.
    for (int i = 0; i < count; ++i)
        blocks[i] = AllocateLabelled(sizes[i], 16, kMemTempJobAlloc, kAllocateOptionNone, "Runtime/GfxDevice/threaded/GfxDeviceClient", 1205);
}

void GfxDeviceClient::SubmitConstantBufferData(JobFence* fence, void** blocks, const uint64_t* keys, const size_t* sizes, int count)
{
    if (!m_Serialize)
        return m_RealDevice->SubmitConstantBufferData(fence, blocks, keys, sizes, count);
    const size_t n = size_t(count > 0 ? count : 0);
    if (!CheckCommandPayload("SubmitConstantBufferData", uint64_t(n) * (sizeof(void*) + 2 * sizeof(uint64_t))))
        return;
    WriteCommand(kGfxCmd_SubmitConstantBufferData);
    GfxSubmitConstantBuffersCommand& block = *ReserveValue<GfxSubmitConstantBuffersCommand>(Stream());
    block.fence = fence != nullptr ? *fence : JobFence();
    block.count = n;
    if (fence != nullptr)
        fence->Clear();
    if (n == 0)
        return;
    PayloadWriter payload(Stream());
    payload.Write(blocks, n * sizeof(void*), true);
    payload.Write(keys, n * sizeof(uint64_t), true);
    payload.WriteWith(n * sizeof(uint64_t), true, [&](uint8_t* shipped) {
        for (size_t i = 0; i < n; ++i)
        {
            const uint64_t size = sizes[i];
            memcpy(shipped + i * sizeof(uint64_t), &size, sizeof(size));
        }
    });
    // The worker frees them.
    for (size_t i = 0; i < n; ++i)
        blocks[i] = nullptr;
}

// ---------------------------------------------------------------- shared objects
void GfxDeviceClient::ReleaseSharedMeshData(GfxSharedObject* object)
{
    if (!m_Threaded)
        return m_RealDevice->ReleaseSharedMeshData(object);
    WriteCommand(kGfxCmd_ReleaseSharedMeshData);
    WriteValue(Stream(), object);
}

void GfxDeviceClient::ReleaseSharedArrayData(GfxSharedObject* object)
{
    if (!m_Threaded)
        return m_RealDevice->ReleaseSharedArrayData(object);
    WriteCommand(kGfxCmd_ReleaseSharedArrayData);
    WriteValue(Stream(), object);
}

void GfxDeviceClient::ReleaseSharedPropertySheet(GfxSharedObject* object)
{
    if (!m_Threaded)
        return m_RealDevice->ReleaseSharedPropertySheet(object);
    WriteCommand(kGfxCmd_ReleaseSharedPropertySheet);
    WriteValue(Stream(), object);
}
