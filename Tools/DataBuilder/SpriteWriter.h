#pragma once
// The data builder's sprites: a Sprite over a texture the builder wrote, its mesh, texture
// rectangle and physics shape made by Sprite::Initialize here, so the player loads them as
// stored. The caller adds the sprite to its file (after the texture it refers to) and destroys
// it. Rotated packing is never written.

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>
#include <string>
#include <vector>

class Sprite;
class Texture2D;

struct SpriteDef
{
    const char* name = "";
    Rectf rect = Rectf(0, 0, 0, 0); // texture pixels; inside the texture
    Vector2f pivot = Vector2f(0.5f, 0.5f);
    float pixelsPerUnit = 100.f;
    uint32_t extrude = 1;
    bool tightMesh = false;
    Vector4f border = Vector4f(0, 0, 0, 0); // left, bottom, right, top
    bool physicsShape = false;              // traced from the texture's alpha
    std::vector<std::string> atlasTags;
};

// Null with *error naming the sprite when the definition is refused (no texture, a rectangle
// outside the texture, pixels per unit or pivot not finite, pixels per unit not above 0,
// borders that overlap or leave the rectangle).
Sprite* AddSprite(const SpriteDef& def, Texture2D* texture, std::string* error);
