/*
 * Keeps heap-allocated texture entries and publishes their addresses in the shared identifier map.
 * Ownership is decided by m_Owned, not by the shared slot, so lookups and frees compare the two
 * before acting. SetResource is the one place where entries are made; GetOrCreateEntry and
 * CloneEntry go through it.
 */
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxResourceID.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Logging/LogTiers.h"

#define TRELM_LOG_SOURCE "./Runtime/GfxDevice/opengles/TextureIdMapGLES"

static_assert(TextureIdMapGLES::kMaxID == GfxResourceIDMap::kMaxID, "one identifier range");

TextureIdMapGLES::~TextureIdMapGLES()
{
    for (const Owned& owned : m_Owned)
        FreeEntry(owned);
    m_Owned.clear();
}

TextureGLES* TextureIdMapGLES::OwnEntry(uint32_t textureID) const
{
    auto found = m_Owned.find(textureID);
    return found != m_Owned.end() ? found->entry : nullptr;
}

void TextureIdMapGLES::FreeEntry(const Owned& owned)
{
    // The slot is cleared before the entry is deleted, so the shared map never keeps a dangling
    // pointer to it.
    if (GfxResourceIDMap::GetResource(owned.textureID) == owned.entry)
        GfxResourceIDMap::SetResource(owned.textureID, nullptr);
    TRELM_DELETE(owned.entry, kMemGfxDevice);
}

bool TextureIdMapGLES::SetResource(uint32_t textureID, const TextureGLES& texture)
{
    if (textureID >= kMaxID)
    {
        GfxResourceIDMap::SetResource(textureID, nullptr); // logs the range
        return false;
    }
    void* slot = GfxResourceIDMap::GetResource(textureID);
    TextureGLES* entry = OwnEntry(textureID);
    // An empty slot or this map's own entry passes; any other pointer belongs to someone else and
    // is left in place.
    TRELM_ERROR_FAIL_COND_V(slot != nullptr && slot != entry, false, "Texture ID %u names another resource; the OpenGL ES texture %u is not registered under it", textureID, texture.name);
    if (entry == nullptr)
    {
        entry = TRELM_NEW(TextureGLES, kMemGfxDevice)();
        if (entry == nullptr)
            return false;
        m_Owned.insert(Owned{ textureID, entry });
    }
    // Also republishes an owned entry whose slot was cleared elsewhere.
    if (slot != entry)
        GfxResourceIDMap::SetResource(textureID, entry);
    *entry = texture;
    return true;
}

const TextureGLES* TextureIdMapGLES::GetResource(uint32_t textureID) const
{
    const void* slot = GfxResourceIDMap::GetResource(textureID);
    const TextureGLES* entry = slot != nullptr ? OwnEntry(textureID) : nullptr;
    // Rejects an entry whose slot no longer points to it, and one without a GL name.
    return entry == slot && entry != nullptr && entry->name != 0 ? entry : nullptr;
}

void TextureIdMapGLES::RemoveResource(uint32_t textureID)
{
    auto found = m_Owned.find(textureID);
    if (found == m_Owned.end())
        return;
    // Copied because erasing invalidates the iterator.
    const Owned owned = *found;
    m_Owned.erase(found);
    FreeEntry(owned);
}

TextureGLES* TextureIdMapGLES::GetOrCreateEntry(ApiGLES& api, uint32_t target, uint32_t textureID)
{
    TextureGLES* entry = OwnEntry(textureID);
    if (entry == nullptr)
    {
        if (!SetResource(textureID, TextureGLES()))
            return nullptr;
        entry = OwnEntry(textureID);
    }
    // An existing entry can lack a name, for example after cloning from a missing source.
    if (entry->name == 0)
    {
        entry->name = api.GenTexture();
        entry->target = target;
    }
    return entry;
}

// The copy includes the GL name, so both identifiers then refer to the same GL texture.
bool TextureIdMapGLES::CloneEntry(uint32_t fromID, uint32_t toID)
{
    const TextureGLES* from = OwnEntry(fromID);
    return SetResource(toID, from != nullptr ? *from : TextureGLES());
}
