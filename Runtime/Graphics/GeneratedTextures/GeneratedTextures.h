#pragma once
// The small textures the engine makes in code instead of loading: plain colours, a flat normal
// map, the default texture of each dimension, a random-rotation pattern, a grayscale ramp, the
// halo falloff, the light attenuation ramp, a specular lookup table and the dither masks. They
// are bound to the device's built-in textures ("white", "bump", "_DitherMaskLOD2D", ...) and
// to the default texture records an empty texture property falls back on. Until the render
// settings carry graphics callbacks of their own, creation follows the engine's graphics
// start-up and clearing the device's shut-down (InstallGeneratedTextureHooks). Main thread.
// The 3-D, 2-D array and cube-array defaults and the 3-D dither mask exist only where the device
// supports their kind; otherwise their records and bindings hold no texture.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class Texture;
class Texture2D;

// Makes every texture again (clearing first when already made), binds them and fills the
// default records. Needs a device.
void CreateGeneratedTextures();
// Forgets every reference and resets the default records; the textures themselves stay (their
// hide flags keep them out of scene unloads).
void ClearGeneratedTextures();
bool AreGeneratedTexturesCreated();

// Creation after the engine's graphics start (when a device exists), clearing when a device
// shuts down. Installing twice changes nothing.
void InstallGeneratedTextureHooks();
void RemoveGeneratedTextureHooks();

// Null (or 0) until created.
Texture2D* GetWhiteTexture();
Texture2D* GetBlackTexture();
TextureID GetBlackTextureID();
Texture2D* GetAttenuationTexture();
Texture2D* GetHaloTexture();
Texture* GetBlackCubeTexture();
TextureID GetBlackCubeTextureID();
// The default texture of a texture dimension (0..6; 1, any, is the 2-D one); 0 when none.
int32_t GetDefaultTextureInstanceID(int dimension);
