#pragma once
// The milestone scene's contents, shared by its writer, its mesh rewriter and the probes that
// check its pictures: two orthographic cameras over a 160 x 80 screen, vertex-coloured quads,
// one atlas texture with two sprites, a quad whose mesh is rewritten each frame and a quad
// drawing the inverse of what lies under it through a grab pass.
//
// Camera A (depth 0, size 5, clear flags 2) sees 8 pixels per unit; camera B (depth 1, clear
// flags 3) covers the upper right quarter and sees only layer kLayerB.

#include "Runtime/Math/Color.h"
#include "Scripts/Game/MeshRewriterShapes.h"

#include <cstdint>

namespace MilestoneScene
{
    constexpr int kWidth = 160;
    constexpr int kHeight = 80;
    constexpr uint32_t kLayerB = 8;
    constexpr float kCameraSize = 5.0f;
    constexpr float kCameraZ = -10.0f;
    // Camera A's pixel column and row of a world x and y (8 pixels per unit from the lower left).
    constexpr float kPixelsPerUnit = kHeight / (2.0f * kCameraSize);
    inline int PixelX(float x) { return int((x + kCameraSize * kWidth / kHeight) * kPixelsPerUnit); }
    inline int PixelY(float y) { return int((y + kCameraSize) * kPixelsPerUnit); }
    const ColorRGBA32 kBackground(51, 102, 153, 255);

    // A quad in world units at depth z, one colour.
    struct QuadSpec
    {
        const char* name;
        float x0, y0, x1, y1, z;
        ColorRGBA32 color;
        bool transparent;
        int16_t sortingOrder;
        uint32_t layer;
    };
    // Opaque: the later sort key (red, order 1) is nearer and must still draw last. Transparent:
    // the farther blue draws first, the nearer yellow over it. Teal sits under the sprite in
    // sorting layer 0. Cyan is A's, magenta B's (layer kLayerB) inside B's viewport.
    const QuadSpec kQuads[] = {
        { "green far", -9, 1, -5, 4, 5, ColorRGBA32(0, 200, 0, 255), false, 0, 0 },
        { "red near", -7, 2, -3, 4.5f, 0, ColorRGBA32(220, 20, 20, 255), false, 1, 0 },
        { "blue far", -9, -4, -5, -1, 5, ColorRGBA32(0, 0, 255, 128), true, 0, 0 },
        { "yellow near", -7, -3, -3, 0, 1, ColorRGBA32(255, 255, 0, 128), true, 0, 0 },
        { "teal", 2, -4, 6, -1, 0, ColorRGBA32(0, 160, 160, 255), true, 0, 0 },
        { "cyan", 1, 1, 9, 4, 0, ColorRGBA32(0, 230, 230, 255), false, 0, 0 },
        { "magenta", -2, -1, 2, 1, 0, ColorRGBA32(255, 0, 255, 255), false, 0, kLayerB },
    };
    constexpr int kQuadCount = int(sizeof(kQuads) / sizeof(kQuads[0]));

    // The grab quad, nearest of all and in the transparent queue: its material's first pass grabs
    // camera A's pixels so far, its second draws the grab inverted over the quad (green's right
    // end, red's lower middle and the background below them).
    constexpr const char* kGrabName = "grab";
    constexpr float kGrabX0 = -5.5f, kGrabY0 = 0.5f, kGrabX1 = -3.5f, kGrabY1 = 3.0f, kGrabZ = -1.0f;
    inline ColorRGBA32 Inverted(const ColorRGBA32& c) { return ColorRGBA32(255 - c.r, 255 - c.g, 255 - c.b, 255); }

    // The atlas: 16 x 8 texels. Columns 0-3 opaque, 4-7 half transparent (the "cells" sprite),
    // 8-15 the "frame" sprite: 2 columns left border, 4 middle, 2 right border.
    constexpr int kAtlasWidth = 16;
    constexpr int kAtlasHeight = 8;
    const ColorRGBA32 kSpriteOpaque(200, 100, 50, 255);
    const ColorRGBA32 kSpriteHalf(50, 100, 200, 128);
    const ColorRGBA32 kFrameLeft(220, 60, 0, 255);
    const ColorRGBA32 kFrameMiddle(250, 250, 250, 255);
    const ColorRGBA32 kFrameRight(0, 60, 220, 255);
    inline ColorRGBA32 AtlasTexel(int x)
    {
        return x < 4 ? kSpriteOpaque : x < 8 ? kSpriteHalf : x < 10 ? kFrameLeft : x < 14 ? kFrameMiddle : kFrameRight;
    }
    // "cells": 8 x 8 texels at 2 pixels per unit (4 units, 32 pixels), centred at kCellsPosition
    // and farther than teal, in sorting layer 1.
    constexpr float kCellsX = 5.0f, kCellsY = -2.5f, kCellsZ = 5.0f;
    // "frame": 8 pixels per unit, borders of 2 texels, drawn sliced at (2, 1) units centred at
    // (-4, -4.5), so over pixels [40, 56) x [0, 8), mirrored by "m_FlipX" and tinted.
    constexpr float kFrameX = -4.0f, kFrameY = -4.5f;
    const ColorRGBA32 kTint(255, 128, 255, 255);

    // The rewritten mesh's quad in each frame (x0, x1 in world units, y in [-4.5, -3.5]): frame
    // 1's is the stored mesh, and the rewriter's Update before frame k writes frame k's (the
    // tests' native rewriter and the player's Game.MeshRewriter alike).
    constexpr int kRewrittenFrames = GameNames::kRewrittenMeshFrames;
    inline constexpr const float (&kDynamicX)[kRewrittenFrames][2] = GameNames::kRewrittenMeshX;
    constexpr float kDynamicY0 = GameNames::kRewrittenMeshY0, kDynamicY1 = GameNames::kRewrittenMeshY1;
    const ColorRGBA32 kDynamicColor(255, 128, 0, 255);

    // The fog variant: linear fog from 5 to 15 units of eye depth (camera A sees green at 15,
    // red at 10) in kFogColor over the opaque quads, cyan moved back to depth 12; the
    // transparent quads and the sprites draw without fog.
    constexpr float kFogStart = 5.0f, kFogEnd = 15.0f;
    const ColorRGBA32 kFogColor(200, 180, 160, 255);
    constexpr int kFogMovedQuad = 5;
    constexpr float kFogCyanZ = 2.0f;

    // Names the tests and tools find the scene's objects by.
    constexpr const char* kDynamicName = "dynamic";
    constexpr const char* kCameraAName = "camera A";
    constexpr const char* kCameraBName = "camera B";
    constexpr const char* kVariantCollectionName = "milestone variants";
}
