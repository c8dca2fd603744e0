#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceShaderHooks.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/threaded/ThreadedDisplayList"

ThreadedDisplayList::ThreadedDisplayList(MemLabelId label, const void* bytes, size_t size, const GfxRecordingContext& context)
    : GfxDisplayList(label)
    , m_Bytes(label)
    , m_Patches(label)
    , m_StageFlagsRecorded(context.stageFlagsRecorded)
    , m_DeviceValue(context.deviceValue)
{
    m_Bytes.resize_uninitialized(size);
    if (size != 0)
        memcpy(m_Bytes.data(), bytes, size);
    m_Patches.Append(context.patches, 0);
    memcpy(m_ActiveStages, context.activeStages, sizeof(m_ActiveStages));
}

void ThreadedDisplayList::Call(const ShaderPropertySheet* sheet)
{
    GfxDeviceClient* client = IsGfxDeviceValid() ? dynamic_cast<GfxDeviceClient*>(&GetGfxDevice()) : nullptr;
    if (client == nullptr)
    {
        TRELM_ERROR("A display list was called without the threaded device that recorded it");
        return;
    }
    client->ReplayDisplayList(*this, sheet);
}

void ThreadedDisplayList::FillValues(int table, const ShaderPropertySheet* sheet, uint8_t* block) const
{
    uint8_t* out = block;
    if (table < GfxDisplayListPatches::kValueTableCount)
    {
        const uint32_t size = GfxDisplayListPatches::ElementSize(table);
        const uint64_t bytes = m_Patches.GetValueBytes(table);
        memset(block, 0, size_t(bytes));
        if (table == GfxDisplayListPatches::kMatrices)
            for (uint64_t at = 0; at < bytes; at += size)
                memcpy(block + at, &Matrix4x4f::identity, sizeof(Matrix4x4f));
    }
    else if (table == GfxDisplayListPatches::kTextures)
    {
        for (const GfxTexturePatch& patch : m_Patches.textures)
        {
            const int32_t binding[4] = {patch.binding[0], patch.binding[1], patch.binding[2], 0};
            memcpy(out, binding, sizeof(binding));
            out += sizeof(binding);
        }
    }
    else
        memset(block, 0, size_t(m_Patches.GetValueBytes(table)));
    const GfxDeviceShaderHooks& hooks = GetGfxDeviceShaderHooks();
    if (sheet != nullptr && hooks.readDisplayListValues != nullptr)
        hooks.readDisplayListValues(*sheet, m_Patches, table, block);
}

void ThreadedDisplayList::PatchValues(int table, const uint8_t* block)
{
    // The offsets are the recording's own, inside the bytes it made.
    auto write = [this](uint64_t offset, const uint8_t* from, size_t size) {
        TRELM_ASSERT_MSG(offset <= m_Bytes.size() && size <= m_Bytes.size() - offset, "display list patch outside its bytes");
        memcpy(m_Bytes.data() + offset, from, size);
    };
    if (table < GfxDisplayListPatches::kValueTableCount)
    {
        const uint32_t size = GfxDisplayListPatches::ElementSize(table);
        for (const GfxValuePatch& patch : m_Patches.values[table])
        {
            write(patch.offset, block, size_t(patch.arraySize) * size);
            block += size_t(patch.arraySize) * size;
        }
    }
    else if (table == GfxDisplayListPatches::kTextures)
    {
        for (const GfxTexturePatch& patch : m_Patches.textures)
        {
            write(patch.offset, block, 16);
            block += 16;
        }
    }
    else
    {
        for (const GfxIntegerPatch& patch : m_Patches.integers)
        {
            write(patch.offset, block, 4);
            block += 4;
        }
    }
}
