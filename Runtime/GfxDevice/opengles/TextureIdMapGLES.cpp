#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxResourceID.h"

static_assert(TextureIdMapGLES::kMaxID == GfxResourceIDMap::kMaxID, "one identifier range");

TextureIdMapGLES::~TextureIdMapGLES()
{
    for (uint32_t chunkIndex = 0; chunkIndex < GfxResourceIDMap::kChunkCount; ++chunkIndex)
    {
        void** chunk = GfxResourceIDMap::PeekChunk(chunkIndex);
        if (chunk == nullptr)
            continue;
        for (uint32_t slot = 0; slot < GfxResourceIDMap::kChunkSize; ++slot)
            if (chunk[slot] != nullptr)
                RemoveResource(chunkIndex * GfxResourceIDMap::kChunkSize + slot);
    }
}

bool TextureIdMapGLES::SetResource(uint32_t textureID, const TextureGLES& texture)
{
    if (textureID >= kMaxID)
    {
        GfxResourceIDMap::SetResource(textureID, nullptr); // logs the range
        return false;
    }
    TextureGLES* entry = static_cast<TextureGLES*>(GfxResourceIDMap::GetResource(textureID));
    if (entry == nullptr)
    {
        entry = TRELM_NEW(TextureGLES, kMemGfxDevice)();
        if (entry == nullptr)
            return false;
        GfxResourceIDMap::SetResource(textureID, entry);
    }
    *entry = texture;
    return true;
}

const TextureGLES* TextureIdMapGLES::GetResource(uint32_t textureID) const
{
    const TextureGLES* entry = static_cast<const TextureGLES*>(GfxResourceIDMap::GetResource(textureID));
    return entry != nullptr && entry->name != 0 ? entry : nullptr;
}

void TextureIdMapGLES::RemoveResource(uint32_t textureID)
{
    if (textureID >= kMaxID)
        return;
    TextureGLES* entry = static_cast<TextureGLES*>(GfxResourceIDMap::GetResource(textureID));
    if (entry == nullptr)
        return;
    GfxResourceIDMap::SetResource(textureID, nullptr);
    TRELM_DELETE(entry, kMemGfxDevice);
}
