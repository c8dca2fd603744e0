#include "Runtime/Streaming/TextureStreamingData.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <iterator>

TextureStreamingData::TextureStreamingData(MemLabelId memLabel)
    : label(memLabel), refCount(1), textures(memLabel), renderers(memLabel), usages(memLabel), textureSlotUsed(memLabel)
{
    std::fill(std::begin(freeRunHeads), std::end(freeRunHeads), -1);
}

TextureStreamingData* TextureStreamingData::Create(MemLabelId label)
{
    return TRELM_NEW(TextureStreamingData, label)(label);
}

TextureStreamingData* TextureStreamingData::Clone() const
{
    TextureStreamingData* copy = Create(label);
    if (copy == nullptr)
        return nullptr;
    copy->textures = textures;
    copy->renderers = renderers;
    copy->usages = usages;
    copy->textureSlotUsed = textureSlotUsed;
    copy->freeTextureHead = freeTextureHead;
    copy->textureCount = textureCount;
    copy->freeTextureCount = freeTextureCount;
    std::copy(std::begin(freeRunHeads), std::end(freeRunHeads), std::begin(copy->freeRunHeads));
    copy->usageEntriesInUse = usageEntriesInUse;
    copy->usageEntriesFree = usageEntriesFree;
    return copy;
}

void TextureStreamingData::Release(TextureStreamingData* data)
{
    if (data == nullptr)
        return;
    if (data->refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The other holder's last writes happen before the arrays go.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    const MemLabelId label = data->label;
    TRELM_DELETE(data, label);
}

void TextureStreamingData::RefreshSlotUsed()
{
    textureSlotUsed.resize_uninitialized(textures.size());
    for (size_t i = 0; i < textures.size(); ++i)
        textureSlotUsed[i] = textures[i].IsInUse() ? 1 : 0;
}
