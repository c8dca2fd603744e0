/*
 * Turns a texture definition and a block of raw pixels into a new texture object ready to be
 * serialized. The format is checked before anything is created; then the object gets its layout,
 * and the pixel count must equal what that layout holds before a byte is copied. The pixels end up
 * either in the object or in the resource writer, in which case the object keeps only a reference
 * to them. Volumes, 2-D arrays and cube arrays share one templated path, while cube maps repeat
 * the same steps on their own pixel store. A refusal after creation destroys the new object, so
 * the caller gets a complete texture or null.
 */
#include "Tools/DataBuilder/TextureKindWriters.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/CubemapArray.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2DArray.h"
#include "Runtime/Graphics/Texture/Texture3D.h"
#include "Tools/DataBuilder/Texture2DWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace TextureKindWritersDetail
{
    std::string Named(const TextureKindDef& def) { return std::string("texture '") + def.name + "'"; }

    // Levels down to 1 x 1, counted from the longest side: 5 x 3 gives floor(2.32) + 1 = 3 levels
    // (5, 2, 1). The 1 in the list keeps zero or negative sizes away from the logarithm; the
    // layout call judges those sizes later.
    int FullChain(int a, int b, int c) { return int(std::floor(std::log2(float(std::max({a, b, c, 1}))))) + 1; }

    template<class T>
    T* NewTexture(const TextureKindDef& def)
    {
        // The static cast holds because the object is created from T's own type.
        T* texture = static_cast<T*>(Object::CreateByType(Object::GetTypeStatic(), T::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        // Reset runs before the name and the settings are written, so the definition's values have
        // the last word.
        texture->Reset();
        texture->SetName(def.name);
        TextureSettings& settings = texture->GetSettingsForWriting();
        settings.m_FilterMode = def.filterMode;
        settings.m_WrapU = settings.m_WrapV = settings.m_WrapW = def.wrapMode;
        return texture;
    }

    bool CheckFormat(const TextureKindDef& def, std::string* error)
    {
        // The format must also map to a TextureFormat above 0; being valid and uncompressed is not
        // enough. A refusal writes through error, so error must not be null.
        if (IsValidGraphicsFormat(def.graphicsFormat) && !IsCompressedFormat(def.graphicsFormat) && GraphicsFormatToTextureFormat(def.graphicsFormat) > 0)
            return true;
        *error = Named(def) + ": graphics format " + std::to_string(def.graphicsFormat) + " is not written (uncompressed formats are)";
        return false;
    }

    bool CheckSize(const TextureKindDef& def, uint64_t size, const std::vector<uint8_t>& pixels, std::string* error)
    {
        // A layout of zero bytes is refused even when the pixels are empty too. The exact match is
        // what lets the later copies use pixels.size() without a bounds check: 2 x 2 x 2 RGBA8
        // needs 32 bytes, and 31 or 33 are refused.
        if (size != 0 && pixels.size() == size)
            return true;
        *error = Named(def) + ": " + std::to_string(pixels.size()) + " bytes of pixels, but the layout " + std::to_string(def.width) + "x" +
                 std::to_string(def.height) + "x" + std::to_string(def.depth) + " needs " + std::to_string(size);
        return false;
    }

    // The pixels inline, or in the resource file with the CPU copy dropped.
    template<class T>
    T* PlacePixels(T* texture, Texture2DWriter& resources, const TextureKindDef& def, const std::vector<uint8_t>& pixels, std::string* error)
    {
        // Streaming overrides readable, since a streamed texture keeps no CPU copy to read.
        texture->SetIsReadable(def.readable && !def.streamed);
        if (!def.streamed)
        {
            std::memcpy(texture->GetImageData(), pixels.data(), pixels.size());
            return texture;
        }
        StreamingInfo stream;
        // Owns the texture from here on: when the append fails it is destroyed, and the caller
        // sees only null.
        if (!resources.AppendToResource(def.name, pixels, stream, error))
        {
            Object::DestroyObject(texture);
            return nullptr;
        }
        // Dropped only after the append has succeeded, so the object is serialized with the
        // reference and without the pixels.
        texture->DeleteImageData();
        texture->GetStreamDataForWriting() = stream;
        return texture;
    }

    template<class T>
    T* AddPixelBuffer(Texture2DWriter& resources, const TextureKindDef& def, int height, int mips, const std::vector<uint8_t>& pixels, std::string* error)
    {
        // Checked before the object exists, so this refusal has nothing to destroy.
        if (!CheckFormat(def, error))
            return nullptr;
        T* texture = NewTexture<T>(def);
        // The layout comes first because GetImageDataSize below depends on it. The height is a
        // parameter of its own because cube arrays pass their width here and ignore def.height.
        if (!texture->InitStoredLayout(def.width, height, def.depth, def.graphicsFormat, mips))
        {
            *error = Named(def) + ": the layout " + std::to_string(def.width) + "x" + std::to_string(height) + "x" + std::to_string(def.depth) + " with " +
                     std::to_string(mips) + " levels is refused";
            Object::DestroyObject(texture);
            return nullptr;
        }
        if (!CheckSize(def, texture->GetImageDataSize(), pixels, error))
        {
            Object::DestroyObject(texture);
            return nullptr;
        }
        return PlacePixels(texture, resources, def, pixels, error);
    }
}

Cubemap* AddCubemap(Texture2DWriter& resources, const TextureKindDef& def, const std::vector<uint8_t>& pixels, std::string* error)
{
    using namespace TextureKindWritersDetail;
    if (!CheckFormat(def, error))
        return nullptr;
    Cubemap* cube = NewTexture<Cubemap>(def);
    const int mips = def.mips ? FullChain(def.width, def.width, 1) : 1;
    if (!cube->InitTexture(def.width, def.width, def.graphicsFormat, def.mips ? Texture2D::kMipChain : 0, nullptr, mips))
    {
        *error = Named(def) + ": the face size " + std::to_string(def.width) + " is refused";
        Object::DestroyObject(cube);
        return nullptr;
    }
    const SharedTextureData& store = *cube->GetSharedTextureData();
    // The image size covers one face with its mip chain, hence the face count: a 2 x 2 RGBA8 face
    // has 16 bytes, so the cube needs 96.
    if (!CheckSize(def, store.GetImageSize() * Cubemap::kFaceCount, pixels, error))
    {
        Object::DestroyObject(cube);
        return nullptr;
    }
    cube->SetIsReadable(def.readable && !def.streamed);
    if (!def.streamed)
    {
        std::memcpy(cube->GetSharedTextureData()->GetData(), pixels.data(), pixels.size());
        return cube;
    }
    // The reference is written straight into the cube; if the append fails, the cube is destroyed
    // along with it.
    if (!resources.AppendToResource(def.name, pixels, cube->GetStreamDataForWriting(), error))
    {
        Object::DestroyObject(cube);
        return nullptr;
    }
    cube->ReleaseTextureData();
    return cube;
}

Texture3D* AddTexture3D(Texture2DWriter& resources, const TextureKindDef& def, const std::vector<uint8_t>& pixels, std::string* error)
{
    using namespace TextureKindWritersDetail;
    // A volume shrinks in depth as well, so depth counts towards the chain: 2 x 2 x 8 has 4
    // levels.
    const int mips = def.mips ? FullChain(def.width, def.height, def.depth) : 1;
    return AddPixelBuffer<Texture3D>(resources, def, def.height, mips, pixels, error);
}

Texture2DArray* AddTexture2DArray(Texture2DWriter& resources, const TextureKindDef& def, const std::vector<uint8_t>& pixels, std::string* error)
{
    using namespace TextureKindWritersDetail;
    // Slices do not shrink from level to level, so the slice count is left out: 2 x 2 with 8
    // slices has 2 levels.
    const int mips = def.mips ? FullChain(def.width, def.height, 1) : 1;
    return AddPixelBuffer<Texture2DArray>(resources, def, def.height, mips, pixels, error);
}

CubemapArray* AddCubemapArray(Texture2DWriter& resources, const TextureKindDef& def, const std::vector<uint8_t>& pixels, std::string* error)
{
    using namespace TextureKindWritersDetail;
    // Faces are square, so the width serves for both sides; def.depth goes on as the number of
    // cubes, not faces.
    const int mips = def.mips ? FullChain(def.width, def.width, 1) : 1;
    return AddPixelBuffer<CubemapArray>(resources, def, def.width, mips, pixels, error);
}
