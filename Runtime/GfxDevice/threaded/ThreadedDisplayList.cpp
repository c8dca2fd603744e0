/*
 * Turns a finished recording into a replayable list and keeps its shader values and its deleted
 * buffers current. The constructor copies the recorded bytes, and a list with draws enters a
 * shared set that deletions search. A call goes to the threaded client, which gets the list and
 * the sheet. FillValues and PatchValues are the two halves of a refresh: one builds a block of
 * values for a table, the other copies such a block over the recorded bytes, so both must walk the
 * patches in the same order.
 */
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceShaderHooks.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Threads/Mutex.h"

#include <algorithm>
#include <cstring>
#include <set>

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/threaded/ThreadedDisplayList"

namespace
{
    // The living lists that draw buffers: a buffer's deletion finds them here. Lists die on
    // whichever thread drops the last reference, also after static destruction has begun: the
    // two are never destroyed.
    Mutex& ListsLock()
    {
        static Mutex& lock = *new Mutex();
        return lock;
    }
    std::set<ThreadedDisplayList*>& DrawingLists()
    {
        static std::set<ThreadedDisplayList*>& lists = *new std::set<ThreadedDisplayList*>();
        return lists;
    }
}

ThreadedDisplayList::ThreadedDisplayList(MemLabelId label, const void* bytes, size_t size, const GfxRecordingContext& context)
    : GfxDisplayList(label)
    , m_Bytes(label)
    , m_Patches(label)
    , m_StageFlagsRecorded(context.stageFlagsRecorded)
    , m_DeviceValue(context.deviceValue)
{
    // The bytes are overwritten at once by the copy below, so they are not cleared first. An empty
    // recording skips the copy, since its source pointer may be null.
    m_Bytes.resize_uninitialized(size);
    if (size != 0)
        memcpy(m_Bytes.data(), bytes, size);
    m_Patches.Append(context.patches, 0);
    memcpy(m_ActiveStages, context.activeStages, sizeof(m_ActiveStages));
    m_DrawnBuffers = context.drawnBuffers;
    // OnBufferDeleted looks buffers up by binary search, which needs this order; a buffer drawn
    // several times is kept once.
    std::sort(m_DrawnBuffers.begin(), m_DrawnBuffers.end());
    m_DrawnBuffers.erase(std::unique(m_DrawnBuffers.begin(), m_DrawnBuffers.end()), m_DrawnBuffers.end());
    m_DeletedBuffers = context.deletedBuffers;
    std::sort(m_DeletedBuffers.begin(), m_DeletedBuffers.end());
    m_DeletedBuffers.erase(std::unique(m_DeletedBuffers.begin(), m_DeletedBuffers.end()), m_DeletedBuffers.end());
    // Registration comes last: once the list is in the set, a deletion on another thread may read
    // and change its vectors. A list that draws nothing has nothing to drop and stays out.
    if (!m_DrawnBuffers.empty())
    {
        Mutex::AutoLock lock(ListsLock());
        DrawingLists().insert(this);
    }
}

ThreadedDisplayList::~ThreadedDisplayList()
{
    // The same test as in the constructor; m_DrawnBuffers does not change in between, so exactly
    // the registered lists take the lock and leave the set.
    if (m_DrawnBuffers.empty())
        return;
    Mutex::AutoLock lock(ListsLock());
    DrawingLists().erase(this);
}

void ThreadedDisplayList::OnBufferDeleted(const GfxBuffer* buffer)
{
    Mutex::AutoLock lock(ListsLock());
    for (ThreadedDisplayList* list : DrawingLists())
    {
        // Buffers are compared by address only and are not read through the pointer.
        if (!std::binary_search(list->m_DrawnBuffers.begin(), list->m_DrawnBuffers.end(), buffer))
            continue;
        std::vector<const GfxBuffer*>& deleted = list->m_DeletedBuffers;
        // Inserting at the lower bound keeps the vector sorted and unique: with A and C present, B
        // goes between them, and a second A is not added.
        const auto at = std::lower_bound(deleted.begin(), deleted.end(), buffer);
        if (at == deleted.end() || *at != buffer)
            deleted.insert(at, buffer);
    }
}

std::vector<const GfxBuffer*> ThreadedDisplayList::GetDeletedBuffers() const
{
    if (m_DrawnBuffers.empty())
        return {};
    // Returns a copy made under the lock, because a deletion on another thread may insert while
    // the caller walks the result. A list without draws is in no set, so the early return needs no
    // lock.
    Mutex::AutoLock lock(ListsLock());
    return m_DeletedBuffers;
}

void ThreadedDisplayList::Call(const ShaderPropertySheet* sheet)
{
    // The cast gives null when the current device is of another kind; the call then logs and
    // replays nothing.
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
        // Matrix slots default to identity instead of the zeros just written, one element at a
        // time, array elements included.
        if (table == GfxDisplayListPatches::kMatrices)
            for (uint64_t at = 0; at < bytes; at += size)
                memcpy(block + at, &Matrix4x4f::identity, sizeof(Matrix4x4f));
    }
    else if (table == GfxDisplayListPatches::kTextures)
    {
        for (const GfxTexturePatch& patch : m_Patches.textures)
        {
            // Each texture slot takes 16 bytes, the three recorded binding values and a zero, so
            // two textures fill 32 bytes.
            const int32_t binding[4] = {patch.binding[0], patch.binding[1], patch.binding[2], 0};
            memcpy(out, binding, sizeof(binding));
            out += sizeof(binding);
        }
    }
    else
        memset(block, 0, size_t(m_Patches.GetValueBytes(table)));
    // The sheet is read last so that its values replace the defaults; without a sheet or a hook
    // the defaults stand.
    const GfxDeviceShaderHooks& hooks = GetGfxDeviceShaderHooks();
    if (sheet != nullptr && hooks.readDisplayListValues != nullptr)
        hooks.readDisplayListValues(*sheet, m_Patches, table, block);
}

void ThreadedDisplayList::PatchValues(int table, const uint8_t* block)
{
    // The offsets are the recording's own, inside the bytes it made.
    auto write = [this](uint64_t offset, const uint8_t* from, size_t size) {
        // Written as a subtraction so that offset plus size cannot wrap: with 100 bytes, offset 96
        // and size 16, only 4 remain and the assert fires.
        TRELM_ASSERT_MSG(offset <= m_Bytes.size() && size <= m_Bytes.size() - offset, "display list patch outside its bytes");
        memcpy(m_Bytes.data() + offset, from, size);
    };
    if (table < GfxDisplayListPatches::kValueTableCount)
    {
        const uint32_t size = GfxDisplayListPatches::ElementSize(table);
        for (const GfxValuePatch& patch : m_Patches.values[table])
        {
            // The block has no gaps: with 16-byte elements, slots of 1 and 3 elements take bytes
            // 0-15 and 16-63.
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
