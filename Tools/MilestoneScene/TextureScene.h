#pragma once
// The texture scene's contents, shared by its writer and the probes that check its pictures:
// one orthographic camera over the milestone scene's 160 x 80 screen (8 pixels per unit) and a
// grid of quads, each sampling one texture at one coordinate, so each is one colour: the faces
// of a cube map along their axes, the slices of a 3-D texture and of a 2-D array, one face of a
// cube-map array (through its fallback sub-shader where the device has no cube-map arrays: the
// default 2-D texture), and the generated white, grey and 2-D dither textures. Every texture
// samples by point, one colour per element.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"
#include "Tools/MilestoneScene/MilestoneScene.h"

#include <cstdint>

namespace TextureScene
{
    using MilestoneScene::kCameraSize;
    using MilestoneScene::kCameraZ;
    using MilestoneScene::kHeight;
    using MilestoneScene::kWidth;
    const ColorRGBA32 kTextureBackground(20, 20, 40, 255);

    // Element i's colour (a cube's faces 0-5, the volume's slices 6-9, the array's 10-13, the
    // cube array's faces 14-25).
    inline ColorRGBA32 TextureElementColor(int i)
    {
        return ColorRGBA32(uint8_t(30 + 37 * i), uint8_t(200 - 23 * i), uint8_t((90 * i) % 256), 255);
    }
    constexpr int kCubeFirst = 0, kVolumeFirst = 6, kArrayFirst = 10, kCubesFirst = 14;
    constexpr int kSlices = 4, kCubeCount = 2;

    // The texture a quad samples.
    enum Source
    {
        kSourceCube,
        kSourceVolume,
        kSourceArray,
        kSourceCubes,
        kSourceWhite,
        kSourceGrey,
        kSourceDither,
    };

    // A quad of 1.5 x 1.5 units centred in cell (column, row) of 2 x 2 units, columns from the
    // left, rows from the top.
    struct TextureQuad
    {
        const char* name;
        int column, row;
        Source source;
        Vector4f coord;
        // The element whose colour it shows (-1: a generated texture's texel).
        int element;
    };
    // The dither quads read level 1 of the mask (rows 4 to 7): texel (0, 4) is lit, (1, 4) not.
    const TextureQuad kTextureQuads[] = {
        {"cube +x", 0, 0, kSourceCube, Vector4f(1, 0, 0, 0), kCubeFirst + 0},
        {"cube -x", 1, 0, kSourceCube, Vector4f(-1, 0, 0, 0), kCubeFirst + 1},
        {"cube +y", 2, 0, kSourceCube, Vector4f(0, 1, 0, 0), kCubeFirst + 2},
        {"cube -y", 3, 0, kSourceCube, Vector4f(0, -1, 0, 0), kCubeFirst + 3},
        {"cube +z", 4, 0, kSourceCube, Vector4f(0, 0, 1, 0), kCubeFirst + 4},
        {"cube -z", 5, 0, kSourceCube, Vector4f(0, 0, -1, 0), kCubeFirst + 5},
        {"volume 0", 0, 1, kSourceVolume, Vector4f(0.5f, 0.5f, 0.125f, 0), kVolumeFirst + 0},
        {"volume 1", 1, 1, kSourceVolume, Vector4f(0.5f, 0.5f, 0.375f, 0), kVolumeFirst + 1},
        {"volume 2", 2, 1, kSourceVolume, Vector4f(0.5f, 0.5f, 0.625f, 0), kVolumeFirst + 2},
        {"volume 3", 3, 1, kSourceVolume, Vector4f(0.5f, 0.5f, 0.875f, 0), kVolumeFirst + 3},
        {"array 0", 5, 1, kSourceArray, Vector4f(0.5f, 0.5f, 0, 0), kArrayFirst + 0},
        {"array 1", 6, 1, kSourceArray, Vector4f(0.5f, 0.5f, 1, 0), kArrayFirst + 1},
        {"array 2", 7, 1, kSourceArray, Vector4f(0.5f, 0.5f, 2, 0), kArrayFirst + 2},
        {"array 3", 8, 1, kSourceArray, Vector4f(0.5f, 0.5f, 3, 0), kArrayFirst + 3},
        // Cube 1's -y face (element 6 + 3 of the array).
        {"cube array", 0, 2, kSourceCubes, Vector4f(0, -1, 0, 1), kCubesFirst + 9},
        {"white", 2, 2, kSourceWhite, Vector4f(0.5f, 0.5f, 0, 0), -1},
        {"grey", 3, 2, kSourceGrey, Vector4f(0.5f, 0.5f, 0, 0), -1},
        {"dither lit", 5, 2, kSourceDither, Vector4f(0.125f, 4.5f / 64.0f, 0, 0), -1},
        {"dither unlit", 6, 2, kSourceDither, Vector4f(0.375f, 4.5f / 64.0f, 0, 0), -1},
    };
    constexpr int kTextureQuadCount = int(sizeof(kTextureQuads) / sizeof(kTextureQuads[0]));

    // A quad's centre in world units, and in pixels from the lower left.
    inline float CentreX(const TextureQuad& quad) { return -kCameraSize * kWidth / kHeight + 2.0f * float(quad.column) + 1.0f; }
    inline float CentreY(const TextureQuad& quad) { return kCameraSize - 2.0f * float(quad.row) - 1.0f; }
    inline int QuadPixelX(const TextureQuad& quad) { return MilestoneScene::PixelX(CentreX(quad)); }
    inline int QuadPixelY(const TextureQuad& quad) { return MilestoneScene::PixelY(CentreY(quad)); }
    constexpr float kQuadHalf = 0.75f;
}
