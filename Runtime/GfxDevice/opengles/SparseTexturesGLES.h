#pragma once
// Sparse (partially resident) 2-D textures of the OpenGL ES device: the tile geometry of each,
// by texture identifier, and the commitment and upload of single tiles. Thread of the device.

#include "Runtime/Allocator/STLAllocator.h"

#include <cstdint>
#include <functional>
#include <map>

class GfxDeviceGLES;

struct SparseTextureGLES
{
    uint32_t textureID;
    int32_t width, height;
    int32_t tileWidth, tileHeight;
    int32_t sparseLevels; // levels below this one are made of tiles
    uint32_t format;      // graphics format
};

struct SparseTileSize
{
    int32_t width;
    int32_t height;
};

class SparseTexturesGLES
{
public:
    // The tile size, or 1 x 1 (and no record) when GL refused the texture.
    SparseTileSize Create(GfxDeviceGLES& device, uint32_t textureID, int width, int height, uint32_t format, int mipCount);
    // data present: commits the tile (on a sparse level) and uploads its pixels; absent: releases
    // it. Nothing for an identifier without a record.
    void UpdateTile(GfxDeviceGLES& device, uint32_t textureID, int tileX, int tileY, int mip, const void* data);
    void Forget(uint32_t textureID) { m_Textures.erase(textureID); }
    const SparseTextureGLES* Find(uint32_t textureID) const;

private:
    std::map<uint32_t, SparseTextureGLES, std::less<uint32_t>, stl_allocator<std::pair<const uint32_t, SparseTextureGLES>, kMemGfxDeviceId>> m_Textures;
};
