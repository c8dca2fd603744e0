#pragma once
// One system's GI image of a kind as a filled texture, on request (the debug views): read from
// the system's GI data, from the kit, or from the realtime lightmap atlas the system writes into.
// Built on the stack and run at once. Main thread.

#include "Runtime/GI/GITextureType.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/Hash128.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

class EnlightenRuntimeManager;
class Texture2D;

// Writes the system's image of a kind as count 32-bit texels: the albedo image, or the input
// workspace's points lit by the system's input lighting (texel i for point i, the rest zero).
// False for other kinds, without the data, or when count cannot hold the albedo image.
bool GetSystemTexturePixels(EnlightenRuntimeManager& manager, const Hash128& guid, int type, ColorRGBA32* texels, size_t count);

struct CreateEnlightenRuntimeTextureJob
{
    enum Status
    {
        kSuccess = 0,
        kNoSize = 2,
        kNotInSceneMapping = 3,
        kNoSourceTexture = 4,
        kNoPixelSource = 5,
        kNoResultTexture = 6
    };

    CreateEnlightenRuntimeTextureJob(EnlightenRuntimeManager& manager, int type, const Hash128& key, const Hash128& guid);
    ~CreateEnlightenRuntimeTextureJob();
    CreateEnlightenRuntimeTextureJob(const CreateEnlightenRuntimeTextureJob&) = delete;
    CreateEnlightenRuntimeTextureJob& operator=(const CreateEnlightenRuntimeTextureJob&) = delete;

    // The filled texture (the caller owns it), or null when it could not be made or filled.
    Texture2D* Execute();
    // Sizes and builds the empty result; false when the system or its size is unknown.
    bool CreateTexture();
    Status FillTexture(const Hash128& guid, int type);

    EnlightenRuntimeManager& manager;
    int type;
    Hash128 key;
    Hash128 guid;
    Texture2D* source = nullptr;   // the atlas texture holding the system, kinds 3 and 4; not owned
    std::mutex* sourceLock = nullptr;   // held while the source is read: the kit writes into it
    Texture2D* result = nullptr;   // owned until Execute hands it over
};
