/*
 * Compares vertex layouts as raw bytes and finds declarations by layout at two levels.
 * GetVertexDeclarationCached looks first in one of the device's small most-recently-used tables
 * and calls GetVertexDeclaration only on a miss, while VertexDeclarationCache makes declarations
 * through virtual functions its subclass supplies. A subclass has to call Clear in its own
 * destructor, because the base destructor frees the table alone and can no longer reach the
 * subclass's DestroyVertexDeclaration.
 */
#include "Runtime/GfxDevice/VertexDeclaration.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/GfxDoubleCache.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <cstring>

namespace
{
    void Words(const VertexChannelsInfo& info, uint64_t words[7])
    {
        // The layout must fill exactly seven words, 56 bytes: a smaller one would leave words
        // unset, a larger one would overrun the array.
        std::memcpy(words, &info, sizeof(info));
    }
}

bool VertexChannelsInfo::IsPresent(int channel) const
{
    const VertexChannelDesc& desc = channels[channel];
    return desc.stream != 0 || desc.offset != 0 || desc.format != 0 || desc.dimension != 0;
}

bool VertexChannelsInfo::operator<(const VertexChannelsInfo& other) const
{
    uint64_t a[7], b[7];
    Words(*this, a);
    Words(other, b);
    // Which word ranks highest does not matter, as long as two layouts tie exactly when operator==
    // finds their bytes equal.
    for (int i = 6; i >= 0; --i)
        if (a[i] != b[i])
            return a[i] < b[i];
    return false;
}

bool VertexChannelsInfo::operator==(const VertexChannelsInfo& other) const
{
    return std::memcmp(this, &other, sizeof(*this)) == 0;
}

VertexDeclaration::VertexDeclaration(const VertexChannelsInfo& channels)
{
    // An absent channel also reads as stream 0, so without the presence test it would mark stream
    // 0 as used.
    for (int i = 0; i < kVertexChannelCount; ++i)
        if (channels.IsPresent(i) && channels.channels[i].stream < kVertexStreamCount)
            usesStream[channels.channels[i].stream] = 1;
}

class VertexDeclarationCache::Table : public GfxDoubleCache<VertexChannelsInfo, VertexDeclaration*>
{
public:
    Table() : GfxDoubleCache(kMemGfxDevice, nullptr) {}
};

VertexDeclarationCache::VertexDeclarationCache() : m_Table(TRELM_NEW(Table, kMemGfxDevice)()) {}

VertexDeclarationCache::~VertexDeclarationCache()
{
    TRELM_DELETE(m_Table, kMemGfxDevice);
}

VertexDeclaration* VertexDeclarationCache::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    return m_Table->Get(channels, [this](const VertexChannelsInfo& layout) { return CreateVertexDeclaration(layout); });
}

void VertexDeclarationCache::Clear()
{
    m_Table->ForEachValue([this](VertexDeclaration* declaration) {
        if (declaration != nullptr)
            DestroyVertexDeclaration(declaration);
    });
    m_Table->ClearImmediately(nullptr);
}

size_t VertexDeclarationCache::GetCount() const
{
    return m_Table->GetCount();
}

VertexDeclaration* GfxDevice::GetVertexDeclarationCached(const VertexChannelsInfo& channels, int cache)
{
    if (cache < 0 || cache > 3)
        return GetVertexDeclaration(channels);
    VertexDeclarationMRU& mru = m_VertexDeclarationCaches[cache];
    int empty = -1;
    for (int position = 0; position < 4; ++position)
    {
        const uint8_t entry = mru.order[position];
        if (entry == VertexDeclarationMRU::kEmpty)
        {
            empty = position;
            break;
        }
        if (mru.keys[entry] == channels)
        {
            // Moves the hit to the front: with order 2, 0, 1, 3, finding slot 1 at position 2
            // gives 1, 2, 0, 3.
            for (int i = position; i > 0; --i)
                mru.order[i] = mru.order[i - 1];
            mru.order[0] = entry;
            return mru.declarations[entry];
        }
    }
    // Slots fill from 0 to 3, so the first empty position is also the number of the first free
    // slot. Once full, the least recently used slot, at position 3, is overwritten.
    const uint8_t entry = empty >= 0 ? uint8_t(empty) : mru.order[3];
    mru.keys[entry] = channels;
    mru.declarations[entry] = GetVertexDeclaration(channels);
    for (int i = 3; i > 0; --i)
        mru.order[i] = mru.order[i - 1];
    mru.order[0] = entry;
    return mru.declarations[entry];
}
