#pragma once
// Binding a GI system's outputs into the shared atlas textures its scene mapping places it in:
// one record per atlas hash, its textures made on first use, the system's precomputed RGB image
// copied into the third, and the address inside the output's image where the kit writes the
// system's texels.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GI/Enlighten/AtlasTextureRecord.h"
#include "Runtime/GI/Enlighten/GIDataRepository.h"
#include "Runtime/Utilities/Hash128.h"

#include <cstdint>
#include <map>

class AtlasedSystem;
class Texture2D;
struct EnlightenSceneMapping;
namespace Geo { class GeoRGBXTexture; }

typedef std::map<Hash128, AtlasTextureRecord*, Hash128Less, stl_allocator<std::pair<const Hash128, AtlasTextureRecord*>, kMemGIId>> AtlasTextureMap;

struct SystemOutputBinding
{
    uint8_t* data = nullptr;   // the system's first texel in the output's atlas image
    int32_t rowPitch = 0;      // bytes per atlas row
};

// The live texture of an instance ID, or null.
Texture2D* FindAtlasTexture(int32_t instanceID);

// Binds output 0 (irradiance) or 1 (directionality) of the system with inputSystemHash, whose
// output is outputWidth × outputHeight texels. Each call takes one binding of the atlas record
// (created with the first) and points the system at the record, so the system gives every
// binding back when it is destroyed, including those of a failed bind. Fails (data null) when
// the mapping has no atlas for the system, its rectangle does not lie inside the atlas, or the
// output's image cannot be had.
SystemOutputBinding BindSystemOutput(AtlasTextureMap& atlases, const EnlightenSceneMapping& mapping, const Hash128& inputSystemHash,
    int32_t outputWidth, int32_t outputHeight, const Geo::GeoRGBXTexture* rgbImage, AtlasedSystem& system, int output);
