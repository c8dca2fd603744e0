#pragma once
// Where Game.BoardWindow's texts go, as the engine lays them out: the label's "Next" beside its
// image, the button's "Drop" and a name in its field, each in the built-in font made as the data builder makes it,
// through the text-mesh cache with the GUI's settings (alignment from the anchor, pixel
// correct, tab size 16, line spacing 1), placed in its content rect at its style's alignment as
// the GUI places a text (left of it the image scaled to fit and one point apart): the button's
// centred, the others upper left. The first call starts an object
// model of the calling process's own (the check's). GUI points, y down.

#include <string>
#include <vector>

namespace BoardScene
{
    struct PlacedText
    {
        // False when the built-in font or its layout could not be made.
        bool valid = false;
        // The layout's bounds at the text's point.
        float x = 0, y = 0, width = 0, height = 0;
        // The cursor position before each character, and after the last, at the point.
        std::vector<float> cursorX;
    };
    const PlacedText& LabelText();
    const PlacedText& ButtonText();
    // A name typed into the window's name field (the built-in skin's text field: upper left, no
    // padding), as the field's plain draw places it.
    PlacedText NameText(const std::u16string& name);
}
