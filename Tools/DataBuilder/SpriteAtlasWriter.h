#pragma once
// The data builder's sprite atlases: sprites packed as rectangles onto one atlas page. Each
// sprite takes the atlas's tag and a render-data key of its own, and the atlas a record that
// moves the sprite's texture rectangle to its place on the page, so a sprite bound to the atlas
// samples the page there. Rotated packing is not written. Main thread.

#include "Runtime/Math/Rect.h"

#include <string>
#include <vector>

class Sprite;
class SpriteAtlas;
class Texture2D;

struct PackedSpriteDef
{
    Sprite* sprite = nullptr;
    // Where the sprite's texture rectangle lies on the page, in page pixels (its size).
    float pageX = 0;
    float pageY = 0;
};

struct SpriteAtlasDef
{
    const char* name = "";
    const char* tag = "";
    bool isVariant = false;
    Texture2D* page = nullptr;
};

// A new atlas of the sprites (the caller adds it and the sprites to its file and destroys them).
// Null with *error naming the sprite when a rectangle leaves the page, when the page or a sprite
// is missing, or when a sprite is packed twice.
SpriteAtlas* WriteSpriteAtlas(const SpriteAtlasDef& def, const std::vector<PackedSpriteDef>& sprites, std::string* error);
