#include "Runtime/Graphics/GraphicsRegistration.h"

#include "Runtime/Graphics/Image/ImageHooks.h"
#include "Runtime/Graphics/TextureDecompression/TextureDecompression.h"

namespace
{
    // The image routines sit below the block decoders: compressed pixel reads and conversions
    // reach them through this.
    void InstallGraphicsHooks()
    {
        ImageHooks image;
        image.decodeNativeTexture = &DecompressNativeTextureFormat;
        SetImageHooks(image);
    }
}

void RegisterGraphicsTypes()
{
    InstallGraphicsHooks();
}
