#include "Runtime/Graphics/GraphicsRegistration.h"

#include "Runtime/Graphics/Image/NativeTextureDecoder.h"
#include "Runtime/Graphics/TextureDecompression/TextureDecompression.h"

void RegisterGraphicsTypes()
{
    // The image routines sit below the block decoders: compressed pixel reads and conversions
    // reach them through this hook.
    SetNativeTextureDecoder(&DecompressNativeTextureFormat);
}
