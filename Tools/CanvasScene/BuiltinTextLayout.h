#pragma once
// The text generator's layout of a text as a canvas text in the built-in font lays it out, upper
// left in its rect, a canvas pixel a unit: what the canvas scenes' ink probes expect.
#include "Tools/SpriteKitScene/KitScene.h"

struct BuiltinTextBox
{
    // The rect's pivot in screen pixels, its size and its pivot.
    int x, y, width, height;
    float pivotX, pivotY;
};

struct BuiltinTextLayout
{
    // The glyph quads' bounds in screen pixels, inside the ring of empty texels the font packs
    // around each glyph: where the glyphs' ink must reach, on each side.
    KitPixelRect ink;
    KitPixelRect last;      // the last glyph's quad
    int lastCellCentre = 0; // the middle of the last character's advance, in screen pixels
    // An input field's caret after the last character: a pixel wide at the end's cursor, over
    // the last line's height.
    KitPixelRect caret;
};

// False when the built-in font cannot be read or the text lays out no glyph.
bool LayOutBuiltinText(const char* text, int fontSize, const BuiltinTextBox& box, BuiltinTextLayout& layout);
