/*
 * Registers the texture classes by calling the RegisterClass of each in turn, Texture2D first; a
 * class added to the library needs its own call in this list.
 */
#include "Runtime/Graphics/Texture/TextureRegistration.h"

#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/CubemapArray.h"
#include "Runtime/Graphics/Texture/LowerResBlitTexture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture2DArray.h"
#include "Runtime/Graphics/Texture/Texture3D.h"

void RegisterTextureClasses()
{
    Texture2D::RegisterClass();
    Cubemap::RegisterClass();
    Texture3D::RegisterClass();
    Texture2DArray::RegisterClass();
    CubemapArray::RegisterClass();
    LowerResBlitTexture::RegisterClass();
}
