#pragma once
// SpriteTilingProperty: what a sprite renderer tells its game object ("OnSpriteTilingPropertyChange")
// about the size and mode it draws its sprite at; the 2-D colliders keep it to follow sliced and
// tiled sprites.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

// A sprite renderer's tiling values; sizes and border in world units.
struct SpriteTilingProperty
{
    enum DrawMode : int32_t
    {
        kSimple = 0,
        kSliced = 1,
        kTiled = 2
    };

    Vector4f border = Vector4f(0.0f, 0.0f, 0.0f, 0.0f); // left, bottom, right, top
    Vector2f pivot = Vector2f(0.0f, 0.0f);              // fraction of the sprite's size
    Vector2f oldSize = Vector2f(0.0f, 0.0f);            // the sprite's own size
    Vector2f newSize = Vector2f(0.0f, 0.0f);            // the size it is drawn at
    int32_t drawMode = kSimple;
    bool adaptiveTiling = false;
    float adaptiveTilingThreshold = 0.0f;

    // Every field equal, the thresholds within 1e-6.
    bool operator==(const SpriteTilingProperty& other) const;
    bool operator!=(const SpriteTilingProperty& other) const { return !(*this == other); }
    // Every float finite and every size at least 0: what the tiling generator can use.
    bool IsFinite() const;

    static const char* GetTypeString() { return "SpriteTilingProperty"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
