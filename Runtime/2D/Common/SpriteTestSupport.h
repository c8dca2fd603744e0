#pragma once
// A fixture for sprite tests: a recording device, textures with chosen opaque pixels, sprites
// destroyed at the end, and reads of a sprite's mesh.

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <vector>

class Texture2D;

class SpriteTestFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    static bool AllOpaque(int, int) { return true; }
    // width x height RGBA8, opaque where opaque(x, y) says, readable.
    Texture2D* MakeTexture(int width, int height, bool (*opaque)(int x, int y));
    Sprite* MakeSprite();
    // A full-rect sprite of the whole texture (pivot at the centre, 100 pixels per unit).
    Sprite* MakeQuadSprite(Texture2D* texture);

    static std::vector<Vector3f> Positions(const Sprite& sprite);
    static std::vector<Vector2f> UVs(const Sprite& sprite);
    static std::vector<uint16_t> Indices(const Sprite& sprite);

    RecordingGfxDevice m_Device;
    GraphicsCaps m_Caps;
    std::vector<int32_t> m_Objects;
};
