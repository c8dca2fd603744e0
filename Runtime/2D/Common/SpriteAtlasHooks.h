#pragma once
// What sprites ask the atlas area above them: the atlas of their tags and its packed data. The
// atlas area installs it at start-up; without it a sprite never binds. The hooks may log; none
// calls scripts. Main thread.

#include <cstdint>

class Sprite;
struct SpritePackedData;

struct SpriteAtlasHooks
{
    // The live atlas (instance ID) the sprite binds to by its tags, else 0 (the atlas area may
    // queue a request for it).
    int32_t (*findAtlasForSprite)(const Sprite& sprite) = nullptr;
    // True with out filled when atlasInstanceID is a live atlas holding data for the sprite's
    // key; false when it is no atlas, gone, or has none.
    bool (*getPackedData)(int32_t atlasInstanceID, const Sprite& sprite, SpritePackedData& out) = nullptr;
    // Whether atlasInstanceID is a live atlas.
    bool (*isLiveAtlas)(int32_t atlasInstanceID) = nullptr;
};
void SetSpriteAtlasHooks(const SpriteAtlasHooks& hooks);
