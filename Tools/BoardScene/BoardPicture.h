#pragma once
// The board scene's picture once Game.BoardPainter has laid it out, computed from BoardScene.h
// and BoardPainterColours.h for every pixel: the background, and each cell's 20 x 20 pixels of
// its texture's 5 x 5-pixel texels at (5 + 21 * column, 10 + 21 * row), the top right cell's
// times the tint. The tile colours do not show: no renderer draws tile maps. With the window,
// Game.BoardWindow's GUI over it (BoardWindowLayout.h, in the built-in skin textures; its name
// field shows the box, empty or not) and its texts in the built-in font, light over the window
// (the title, the label) and dark over the button and the field: ink (the background blended
// toward the text's colour) only in their zones, some in each; the label's, the
// button's and a typed name's inside their text's bounds as the engine lays them out and places
// them (BoardTextLayout.h, within a pixel), in one column run a letter, between each pair of
// the text's cursor positions.

#include <cstdint>
#include <string>
#include <vector>

namespace BoardScene
{
    // Every pixel is its expected colour exactly, but the tinted cell's channels, which may be
    // 1 off: the tint reaches the shader as 8-bit vertex colour and the driver rounds the
    // product (texel times tint) its own way.
    struct PictureCheck
    {
        int wrongPixels = 0;
        // The first few wrong pixels, one line each.
        std::string report;
    };
    // pixels: RGBA rows of kWidth x kHeight, bottom first. name: the text the window's name field
    // shows (its plain draw: no caret), empty for none.
    PictureCheck CheckBoardPicture(const std::vector<uint8_t>& pixels, bool withWindow, const std::u16string& name);
}
