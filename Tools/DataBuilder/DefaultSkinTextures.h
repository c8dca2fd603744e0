#pragma once
// The built-in GUI skin's textures that the data builder writes into the built-in resources,
// under the built-in resource table's names and identifiers: opaque RGBA, a frame of one texel
// around a plain face, point-filtered and clamped, so that a style slicing them by a border of
// 1 draws a one-pixel frame around a face at any size. Shared by the writer and the checks of
// pictures that show them.

#include <cstdint>

namespace DefaultSkinTextures
{
    struct Texel
    {
        uint8_t r, g, b, a;
    };

    struct SkinTexture
    {
        const char* name;
        int64_t localIdentifier;
        int size;
        Texel frame;
        Texel face;
    };

    constexpr SkinTexture kBox = {"GameSkin/box.png", 11001, 8, {230, 180, 60, 255}, {250, 240, 200, 255}};
    constexpr SkinTexture kButton = {"GameSkin/button.png", 11006, 4, {200, 200, 210, 255}, {110, 140, 200, 255}};
    constexpr SkinTexture kWindow = {"GameSkin/window.png", 11023, 4, {90, 100, 120, 255}, {50, 60, 80, 255}};
    // The styles' border that keeps each frame unstretched.
    constexpr int kBorder = 1;
    // The styles' text: dark on the box's and the button's light faces, light where a style draws
    // over the dark window (its title, a label, a scroll view's content).
    constexpr Texel kDarkText = {0, 0, 0, 255};
    constexpr Texel kLightText = {235, 238, 245, 255};
    // In identifier order.
    constexpr const SkinTexture* kTextures[] = {&kBox, &kButton, &kWindow};

    inline Texel TexelOf(const SkinTexture& texture, int x, int y)
    {
        const bool frame = x == 0 || y == 0 || x == texture.size - 1 || y == texture.size - 1;
        return frame ? texture.frame : texture.face;
    }
}
