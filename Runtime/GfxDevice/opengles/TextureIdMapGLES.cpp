#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"

#include <cstring>

namespace
{
    bool CheckTextureIDRange(uint32_t textureID, const char* operation)
    {
        if (textureID < TextureIdMapGLES::kMaxID)
            return true;
        DebugStringToFileFormat("./Runtime/GfxDevice/GfxResourceIDMap", __LINE__, LogMode::kError, 0,
            "Resource ID out of range in %s: %u (max is %u)", operation, textureID, TextureIdMapGLES::kMaxID - 1);
        return false;
    }
}

TextureIdMapGLES::TextureIdMapGLES() = default;
TextureIdMapGLES::~TextureIdMapGLES()
{
    for (TextureGLES* page : m_Pages)
        if (page != nullptr)
            TRELM_FREE(kMemGfxDevice, page);
}

bool TextureIdMapGLES::SetResource(uint32_t textureID, const TextureGLES& texture)
{
    if (!CheckTextureIDRange(textureID, "SetResource"))
        return false;
    TextureGLES*& page = m_Pages[textureID / kPageSize];
    if (page == nullptr)
    {
        page = static_cast<TextureGLES*>(TRELM_MALLOC(kMemGfxDevice, sizeof(TextureGLES) * kPageSize));
        if (page == nullptr)
            return false;
        std::memset(static_cast<void*>(page), 0, sizeof(TextureGLES) * kPageSize);
    }
    page[textureID % kPageSize] = texture;
    return true;
}

const TextureGLES* TextureIdMapGLES::GetResource(uint32_t textureID) const
{
    if (!CheckTextureIDRange(textureID, "GetResource"))
        return nullptr;
    const TextureGLES* page = m_Pages[textureID / kPageSize];
    if (page == nullptr || page[textureID % kPageSize].name == 0)
        return nullptr;
    return &page[textureID % kPageSize];
}

void TextureIdMapGLES::RemoveResource(uint32_t textureID)
{
    if (textureID >= kMaxID)
        return;
    if (TextureGLES* page = m_Pages[textureID / kPageSize])
        page[textureID % kPageSize] = TextureGLES();
}
