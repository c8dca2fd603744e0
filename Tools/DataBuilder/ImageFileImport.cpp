/*
 * Decodes the file into a scratch texture, copies its pixels out and hands them to the writer
 * under a definition corrected to what was decoded. The scratch texture is destroyed on success
 * and failure alike; the caller gets only the writer's texture.
 */
#include "Tools/DataBuilder/ImageFileImport.h"

#include "Modules/ImageConversion/ImageConversion.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Tools/DataBuilder/Texture2DWriter.h"

#include <cstring>

Texture2D* AddImageFileTexture(Texture2DWriter& writer, const Texture2DDef& def, const std::vector<uint8_t>& fileBytes, std::string* error)
{
    Texture2D* decoded = CreateObjectFromCode<Texture2D>();
    const bool mips = def.mipCount > 1;
    Texture2D* texture = nullptr;
    // A mipmapped scratch texture keeps its chain through the load.
    if (!decoded->InitTexture(1, 1, 5, mips ? Texture2D::kMipChain : 0, 1, -1, nullptr)
        || !LoadImage(*decoded, fileBytes.data(), fileBytes.size(), false, false))
        *error = std::string("texture '") + def.name + "': the image file is no PNG or JPEG the decoders take";
    else
    {
        // Fills the smaller levels from the decoded image before the chain is copied.
        if (mips)
            decoded->RebuildMipMap();
        const SharedTextureData& store = *decoded->GetSharedTextureData();
        // Counts the bytes of all levels, so the copy below takes the whole chain.
        const uint64_t size = SharedTextureData::GetImageSize(store.GetWidth(), store.GetHeight(), store.GetFormat(), store.GetMipCount());
        std::vector<uint8_t> pixels(store.GetData(), store.GetData() + size);
        // The name and other fields stay the caller's. A requested mipCount of 2 is replaced by
        // the chain's real length, 3 for a 4 x 2 image.
        Texture2DDef fromFile = def;
        fromFile.width = store.GetWidth();
        fromFile.height = store.GetHeight();
        fromFile.format = store.GetFormat();
        fromFile.mipCount = store.GetMipCount();
        texture = writer.AddTexture(fromFile, pixels, error);
    }
    Object::DestroyObject(decoded);
    return texture;
}
