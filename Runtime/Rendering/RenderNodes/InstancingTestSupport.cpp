/*
 * Each override copies its arguments into the device's public vectors and then passes the call on
 * to RecordingGfxDevice, so the base recording keeps working. Entries are appended in call order
 * and stay until a test clears them. Keys, sizes and packed bytes are copied because the callers'
 * arrays need not outlive the call.
 */
#include "Runtime/Rendering/RenderNodes/InstancingTestSupport.h"

#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstring>

void InstancingTestDevice::ResizeConstantBuffers(const uint64_t* oldKeys, const uint64_t* newKeys, int count, int instanceCount)
{
    resizes.push_back({ std::vector<uint64_t>(oldKeys, oldKeys + count), std::vector<uint64_t>(newKeys, newKeys + count), instanceCount });
    RecordingGfxDevice::ResizeConstantBuffers(oldKeys, newKeys, count, instanceCount);
}

void InstancingTestDevice::AllocateConstantBufferData(void** blocks, const size_t* sizes, int count)
{
    allocations.emplace_back(sizes, sizes + count);
    RecordingGfxDevice::AllocateConstantBufferData(blocks, sizes, count);
}

void InstancingTestDevice::SubmitConstantBufferData(JobFence* fence, void** blocks, const uint64_t* keys, const size_t* sizes, int count)
{
    Upload upload;
    upload.hadFence = fence != nullptr && !fence->IsNull();
    // Packing jobs may still be writing the blocks, so the copy below has to come after this wait.
    // The base call then gets a null fence, as nothing is left to wait for.
    if (upload.hadFence)
        SyncFence(*fence);
    for (int i = 0; i < count; ++i)
    {
        upload.keys.push_back(keys[i]);
        const uint8_t* bytes = static_cast<const uint8_t*>(blocks[i]);
        upload.blocks.emplace_back(bytes, bytes + sizes[i]);
    }
    uploads.push_back(std::move(upload));
    RecordingGfxDevice::SubmitConstantBufferData(nullptr, blocks, keys, sizes, count);
}

void InstancingTestDevice::DrawBuffers(GfxBuffer* indices, int indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* drawRanges, int rangeCount, VertexDeclaration* declaration)
{
    // The parameter is called drawRanges here because the name ranges would hide the member being
    // appended to.
    ranges.insert(ranges.end(), drawRanges, drawRanges + rangeCount);
    RecordingGfxDevice::DrawBuffers(indices, indexSize, streams, streamCount, drawRanges, rangeCount, declaration);
}

void InstancingTestDevice::SetShaderProperties(const ShaderPropertySheet& sheet)
{
    FastPropertyName name;
    name.Init("trelm_BaseInstanceID");
    // A negative offset means the sheet lacks the property. Nothing is recorded then, so
    // baseInstanceIDs can hold fewer entries than there were calls.
    const int32_t offset = sheet.FindPropertyOffset(name.index, kShaderPropFloat);
    if (offset >= 0)
    {
        float value;
        std::memcpy(&value, sheet.GetValueBytes() + offset, 4);
        baseInstanceIDs.push_back(value);
    }
    RecordingGfxDevice::SetShaderProperties(sheet);
}
