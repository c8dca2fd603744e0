#pragma once
// The meta pass: a GI system's surface albedo and emission as images in the system's lightmap
// UV space. Every object of the system is drawn with the "META" pass of its material (or of the
// default "Standard" material) into a temporary render texture whose unit square is the
// system's UV rectangle, once solid and once in wireframe so that thin charts still cover their
// texels; the result is read back at once, or through an asynchronous GPU readback the caller
// polls. Main thread (the device's owner).

#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AsyncReadbackRequest;
class RenderTexture;

// One object to draw: a mesh renderer (terrains are not drawn: this engine has no terrain
// module).
struct MetaPassObject
{
    int32_t instanceID = 0;
    Vector4f lightmapST = Vector4f(1.0f, 1.0f, 0.0f, 0.0f); // scale x, y, offset x, y
};

enum MetaPassFlags : uint32_t
{
    // In the emission render, also output albedo.
    kMetaPassEmissionWithAlbedo = 1u << 0,
    // Emission of materials marked realtime emissive.
    kMetaPassRealtimeEmission = 1u << 1,
    // Emission of materials marked baked emissive.
    kMetaPassBakedEmission = 1u << 2,
    // The vertex stage reads the static lightmap UVs (else the realtime ones).
    kMetaPassStaticLightmapUVs = 1u << 3,
};

// Owned by the caller: the two readbacks and the textures they read from (give those back to
// the render-surface pool when done). Each render has a texture of its own: albedo and emission
// differ in format, and one slot for both would lose the first to the pool for good.
struct MetaPassReadback
{
    AsyncReadbackRequest* albedo = nullptr;
    AsyncReadbackRequest* emission = nullptr;
    RenderTexture* albedoTexture = nullptr;
    RenderTexture* emissionTexture = nullptr;
};

// width × height RGBA8 texels into destination, or with postProcess the image dilated and
// downsampled downsampleCount times (TextureOperations; chartIds: width × height ids or null).
// False without a rendering device (logged), a temporary texture or the read back.
bool RenderAlbedo(int32_t width, int32_t height, const dynamic_array<MetaPassObject>& objects, void* destination, int downsampleCount,
                  int dilationPasses, uint32_t flags, bool postProcess, const uint32_t* chartIds);
// The same with half-float RGBA texels (8 bytes each).
bool RenderEmission(int32_t width, int32_t height, const dynamic_array<MetaPassObject>& objects, void* destination, int downsampleCount,
                    int dilationPasses, uint32_t flags, bool postProcess, const uint32_t* chartIds);
// Only the last step of the two above, on an image the caller has (RGBA8, or half-float RGBA).
void PostProcessAlbedo(const void* image, int32_t width, int32_t height, void* destination, int downsampleCount, int dilationPasses, bool postProcess,
                       const uint32_t* chartIds);
void PostProcessEmission(const void* image, int32_t width, int32_t height, void* destination, int downsampleCount, int dilationPasses, bool postProcess,
                         const uint32_t* chartIds);
// Renders, keeps the texture in readback and starts the readback of its level 0 into
// readback.albedo (an RGBA8 image) or readback.emission (half-float RGBA). True when the request
// was accepted; the texture is kept either way once rendered (a texture already in its slot goes
// back to the pool).
bool RequestAlbedoReadback(int32_t width, int32_t height, const dynamic_array<MetaPassObject>& objects, uint32_t flags, MetaPassReadback& readback);
bool RequestEmissionReadback(int32_t width, int32_t height, const dynamic_array<MetaPassObject>& objects, uint32_t flags, MetaPassReadback& readback);

// The drawing core of all of the above, into the active target.
void DrawMetaPassObjects(uint32_t flags, const dynamic_array<MetaPassObject>& objects, bool emission);
