/*
 * Remembers the tile layout GL chose for each sparse texture and uses it to turn tile coordinates
 * into texel regions. Create allocates the storage through the device's texture map and keeps a
 * record only on success. UpdateTile needs both that record and the map's entry, and changes a
 * tile's commitment before it uploads pixels.
 */
#include "Runtime/GfxDevice/opengles/SparseTexturesGLES.h"

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"

#include <algorithm>

SparseTileSize SparseTexturesGLES::Create(GfxDeviceGLES& device, uint32_t textureID, int width, int height, uint32_t format, int mipCount)
{
    // The old record goes first, so a refused re-creation leaves none and later UpdateTile calls
    // return early instead of using a stale tile size.
    m_Textures.erase(textureID);
    TextureGLES* entry = device.GetTextureIdMap().GetOrCreateEntry(device.GetApi(), GL_TEXTURE_2D, textureID);
    if (entry == nullptr)
        return SparseTileSize{1, 1};
    entry->format = format;
    entry->width = width;
    entry->height = height;
    entry->depth = 1;
    entry->mipCount = mipCount;
    device.BindTextureOnUnit0(entry->name, entry->target);
    int tileWidth = 0;
    int tileHeight = 0;
    int sparseLevels = 0;
    if (!device.GetApi().CreateSparseTexture(entry->target, mipCount, format, width, height, &tileWidth, &tileHeight, &sparseLevels))
        return SparseTileSize{1, 1};
    m_Textures[textureID] = SparseTextureGLES{textureID, width, height, tileWidth, tileHeight, sparseLevels, format};
    return SparseTileSize{tileWidth, tileHeight};
}

const SparseTextureGLES* SparseTexturesGLES::Find(uint32_t textureID) const
{
    auto found = m_Textures.find(textureID);
    return found != m_Textures.end() ? &found->second : nullptr;
}

void SparseTexturesGLES::UpdateTile(GfxDeviceGLES& device, uint32_t textureID, int tileX, int tileY, int mip, const void* data)
{
    const SparseTextureGLES* record = Find(textureID);
    const TextureGLES* entry = device.GetTextureIdMap().GetEntry(textureID);
    if (record == nullptr || entry == nullptr)
        return;
    device.BindTextureOnUnit0(entry->name, entry->target);
    const int x = tileX * record->tileWidth;
    const int y = tileY * record->tileHeight;
    // Storage must be committed before texels can be kept in it; null data passes false and
    // releases the tile. Levels from sparseLevels on skip this step.
    if (mip < record->sparseLevels)
        device.GetApi().TexPageCommitment(entry->target, mip, x, y, 0, record->tileWidth, record->tileHeight, 1, data != nullptr);
    if (data == nullptr)
        return;
    // Levels stop shrinking at one texel. For a 1024 x 512 texture with 128 x 128 tiles, mip 4 is
    // 64 x 32, so the upload is cut to 64 x 32.
    const int levelWidth = std::max(record->width >> mip, 1);
    const int levelHeight = std::max(record->height >> mip, 1);
    // A tile's pixels are one whole tile.
    const int width = std::min(record->tileWidth, levelWidth);
    const int height = std::min(record->tileHeight, levelHeight);
    UploadTextureRegion2D(device, *entry, record->format, data, size_t(ComputeTextureSize(width, height, record->format)), mip, x, y, width, height);
}
