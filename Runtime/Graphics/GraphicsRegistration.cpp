#include "Runtime/Graphics/GraphicsRegistration.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Image/NativeTextureDecoder.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/TextureDecompression/TextureDecompression.h"

void RegisterGraphicsTypes()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<Renderer>("Renderer", "", "Core", 25, kTypeIsAbstract));
    // The image routines sit below the block decoders: compressed pixel reads and conversions
    // reach them through this hook.
    SetNativeTextureDecoder(&DecompressNativeTextureFormat);
}
