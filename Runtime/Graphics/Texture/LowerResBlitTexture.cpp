/*
 * Registers the type and takes the texture's entry out of the graphics device on unregistering.
 */
#include "Runtime/Graphics/Texture/LowerResBlitTexture.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GfxDevice/GfxDevice.h"

TRELM_IMPLEMENT_OBJECT_CLASS(LowerResBlitTexture)

void LowerResBlitTexture::RegisterClass()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<LowerResBlitTexture>("LowerResBlitTexture", "", "Core", kClassID));
}

void LowerResBlitTexture::CleanupOnUnregister()
{
    // ID 0 or no device skips this step; the base clean-up still runs.
    if (GetTextureID() != 0 && IsGfxDeviceValid())
        GetGfxDevice().UnregisterNativeTexture(GetTextureID());
    Super::CleanupOnUnregister();
}
