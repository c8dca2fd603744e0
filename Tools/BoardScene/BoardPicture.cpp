#include "Tools/BoardScene/BoardPicture.h"

#include "Scripts/Game/BoardWindowLayout.h"
#include "Tools/BoardScene/BoardScene.h"
#include "Tools/BoardScene/BoardTextLayout.h"
#include "Tools/DataBuilder/BuiltinFontAsset.h"
#include "Tools/DataBuilder/DefaultSkinTextures.h"
#include "Tools/DataBuilder/FontWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace BoardScene
{
namespace
{
    // Where Game.BoardWindow's texts may put ink (its label's "Next" and the window's title
    // "Board" light over the window, its button's "Drop" and a name in its field dark over their
    // faces); none elsewhere.
    enum TextZone
    {
        kNoText = -1,
        kLabelText,
        kButtonText,
        kTitleText,
        kNameText,
        kTextZoneCount
    };

    struct Expected
    {
        Texel color;
        int tolerance;
        int textZone = kNoText;
    };

    uint8_t TintChannel(uint8_t texel, float tint)
    {
        return uint8_t(std::lround(texel * tint));
    }

    using GameNames::BoardRect;
    using DefaultSkinTextures::SkinTexture;

    bool Inside(const BoardRect& rect, int x, int y)
    {
        return x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
    }

    // A style background over rect, sliced by the built-in skin's border: its frame texels on the
    // outermost pixels, its face inside.
    Texel SlicedTexel(const SkinTexture& texture, const BoardRect& rect, int x, int y)
    {
        const int border = DefaultSkinTextures::kBorder;
        const bool frame = x < rect.x + border || y < rect.y + border || x >= rect.x + rect.width - border || y >= rect.y + rect.height - border;
        const DefaultSkinTextures::Texel texel = frame ? texture.frame : texture.face;
        return { texel.r, texel.g, texel.b, texel.a };
    }

    // Ink of one text zone: its bounding box (GUI points, y down) and the columns of its glyph
    // cores (at least half covered), which antialiased edges do not join.
    struct ZoneInk
    {
        int count = 0;
        int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
        std::vector<bool> coreColumns = std::vector<bool>(size_t(kWidth), false);

        void Add(int x, int y, bool core)
        {
            ++count;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            if (core)
                coreColumns[size_t(x)] = true;
        }
    };

    // The ink inside the text's placed bounds (a pixel of slack), and one core run between each
    // pair of its cursor positions.
    void CheckTextInk(const char* name, const ZoneInk& ink, const PlacedText& text, PictureCheck& check)
    {
        if (!text.valid)
        {
            ++check.wrongPixels;
            check.report += std::string(name) + ": the built-in font cannot lay it out\n";
            return;
        }
        if (ink.count == 0)
            return;
        if (ink.left < text.x - 1 || ink.right + 1 > text.x + text.width + 1 || ink.top < text.y - 1 || ink.bottom + 1 > text.y + text.height + 1)
        {
            ++check.wrongPixels;
            check.report += std::string(name) + "'s ink spans " + std::to_string(ink.left) + ".." + std::to_string(ink.right + 1) + " x " +
                            std::to_string(ink.top) + ".." + std::to_string(ink.bottom + 1) + ", outside its bounds " + std::to_string(text.x) + ".." +
                            std::to_string(text.x + text.width) + " x " + std::to_string(text.y) + ".." + std::to_string(text.y + text.height) + "\n";
        }
        std::vector<std::pair<int, int>> runs;
        for (int x = 0; x < kWidth; ++x)
            if (ink.coreColumns[size_t(x)])
            {
                if (runs.empty() || !ink.coreColumns[size_t(x) - 1])
                    runs.push_back({x, x});
                runs.back().second = x;
            }
        if (runs.size() + 1 != text.cursorX.size())
        {
            ++check.wrongPixels;
            check.report += std::string(name) + "'s ink falls into " + std::to_string(runs.size()) + " column runs, not one a letter\n";
            return;
        }
        for (size_t i = 0; i < runs.size(); ++i)
            if (runs[i].first < text.cursorX[i] - 1 || runs[i].second + 1 > text.cursorX[i + 1] + 1)
            {
                ++check.wrongPixels;
                check.report += std::string(name) + "'s letter " + std::to_string(i) + " has its ink at " + std::to_string(runs[i].first) + ".." +
                                std::to_string(runs[i].second + 1) + ", not between its cursor positions " + std::to_string(text.cursorX[i]) + " and " +
                                std::to_string(text.cursorX[i + 1]) + "\n";
            }
    }

    BoardRect InWindow(const BoardRect& rect)
    {
        const BoardRect& window = GameNames::kBoardWindowRect;
        return { window.x + rect.x, window.y + rect.y, rect.width, rect.height };
    }

    // The text zone of GUI point (x, y): the label right of its image, the button, the
    // window's strip above the label, where its title goes, and the name field when it shows a
    // name.
    int TextZoneAt(int x, int y, bool withName)
    {
        const BoardRect label = InWindow(GameNames::kBoardLabelRect);
        const BoardRect labelText = { label.x + float(DefaultSkinTextures::kBox.size), label.y,
                                      label.width - float(DefaultSkinTextures::kBox.size), label.height };
        const BoardRect& window = GameNames::kBoardWindowRect;
        const BoardRect title = { window.x, window.y, window.width, GameNames::kBoardLabelRect.y };
        if (Inside(labelText, x, y))
            return kLabelText;
        if (Inside(InWindow(GameNames::kBoardButtonRect), x, y))
            return kButtonText;
        if (Inside(title, x, y))
            return kTitleText;
        if (withName && Inside(InWindow(GameNames::kBoardNameFieldRect), x, y))
            return kNameText;
        return kNoText;
    }

    // The label's image sits left of its text, centred on the text's height: the built-in
    // font's line at its own size (16), ascent to descent each rounded as the layout rounds.
    float LabelImageDrop()
    {
        static const float drop = [] {
            std::vector<uint8_t> bytes;
            FontFileMetrics metrics;
            if (!ReadFontFile(BuiltinFontAsset::FontFilePath(), bytes) || !MeasureFontFile(bytes, 16, metrics))
                return 0.0f;
            const float textHeight = std::floor(metrics.ascent + 0.5f) - std::floor(metrics.descent + 0.5f);
            const float size = float(DefaultSkinTextures::kBox.size);
            return std::floor((std::max(textHeight, size) - size) * 0.5f + 0.5f);
        }();
        return drop;
    }

    // The text colour of each zone, as the built-in skin's styles give it.
    const DefaultSkinTextures::Texel& ZoneInkColour(int zone)
    {
        return zone == kLabelText || zone == kTitleText ? DefaultSkinTextures::kLightText : DefaultSkinTextures::kDarkText;
    }

    // Game.BoardWindow's GUI at GUI point (x, y) (y down), when it covers it, without its
    // texts: the window's background, the button's and the name field's box over it, and the
    // label's image at its natural size at the label's left.
    bool WindowTexelAt(int x, int y, Texel& texel)
    {
        using namespace DefaultSkinTextures;
        const BoardRect label = InWindow(GameNames::kBoardLabelRect);
        const BoardRect image = { label.x, label.y + LabelImageDrop(), float(kBox.size), float(kBox.size) };
        const BoardRect button = InWindow(GameNames::kBoardButtonRect);
        if (Inside(image, x, y))
        {
            const DefaultSkinTextures::Texel box = TexelOf(kBox, int(x - image.x), int(y - image.y));
            texel = { box.r, box.g, box.b, box.a };
        }
        else if (Inside(button, x, y))
            texel = SlicedTexel(kButton, button, x, y);
        else if (Inside(InWindow(GameNames::kBoardNameFieldRect), x, y))
            texel = SlicedTexel(kBox, InWindow(GameNames::kBoardNameFieldRect), x, y);
        else if (Inside(GameNames::kBoardWindowRect, x, y))
            texel = SlicedTexel(kWindow, GameNames::kBoardWindowRect, x, y);
        else
            return false;
        return true;
    }

    Expected ExpectedAt(int x, int y, bool withWindow, bool withName)
    {
        Texel window;
        if (withWindow && WindowTexelAt(x, kHeight - 1 - y, window))
            return { window, 0, TextZoneAt(x, kHeight - 1 - y, withName) };
        const int left = int(std::lround(kBoardX * kPixelsPerUnit)) + kWidth / 2;
        const int bottom = int(std::lround(kBoardY * kPixelsPerUnit)) + kHeight / 2;
        const int pitch = int(std::lround((kCellSize + kCellGap) * kPixelsPerUnit));
        const int cellPixels = int(std::lround(kCellSize * kPixelsPerUnit));
        const int texelPixels = cellPixels / kTextureSize;
        const Expected background = { kBackground, 0 };
        if (x < left || y < bottom)
            return background;
        const int column = (x - left) / pitch, row = (y - bottom) / pitch;
        const int inX = (x - left) % pitch, inY = (y - bottom) % pitch;
        if (column >= kColumns || row >= kRows || inX >= cellPixels || inY >= cellPixels)
            return background;
        const Texel texel = CellTexel(inX / texelPixels, inY / texelPixels);
        if (column != GameNames::kBoardTintedColumn || row != GameNames::kBoardTintedRow)
            return { texel, 0 };
        const GameNames::BoardColour& tint = GameNames::kBoardTint;
        return { { TintChannel(texel.r, tint.r), TintChannel(texel.g, tint.g), TintChannel(texel.b, tint.b), TintChannel(texel.a, tint.a) }, 1 };
    }
}

PictureCheck CheckBoardPicture(const std::vector<uint8_t>& pixels, bool withWindow, const std::u16string& name)
{
    PictureCheck check;
    if (pixels.size() != size_t(kWidth) * kHeight * 4)
    {
        check.wrongPixels = kWidth * kHeight;
        check.report = "the picture is not " + std::to_string(kWidth) + " x " + std::to_string(kHeight) + " RGBA pixels\n";
        return check;
    }
    ZoneInk ink[kTextZoneCount];
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const Expected expected = ExpectedAt(x, y, withWindow, !name.empty());
            const uint8_t* got = &pixels[(size_t(y) * kWidth + x) * 4];
            const uint8_t want[4] = { expected.color.r, expected.color.g, expected.color.b, expected.color.a };
            bool wrong = false;
            for (int c = 0; c < 4; ++c)
                wrong = wrong || std::abs(int(got[c]) - int(want[c])) > expected.tolerance;
            if (!wrong)
                continue;
            // Ink: the background blended toward the zone's text colour, channel by channel (the
            // alpha too); a core pixel at least half way.
            if (expected.textZone != kNoText)
            {
                const DefaultSkinTextures::Texel& text = ZoneInkColour(expected.textZone);
                const int toward[4] = { text.r, text.g, text.b, 255 };
                bool between = got[3] <= want[3] || want[3] == 255;
                bool core = true;
                for (int c = 0; c < 3; ++c)
                {
                    between = between && (int(got[c]) - int(want[c])) * (toward[c] - int(want[c])) >= 0 &&
                              std::abs(int(got[c]) - int(want[c])) <= std::abs(toward[c] - int(want[c]));
                    core = core && 2 * std::abs(int(got[c]) - int(want[c])) >= std::abs(toward[c] - int(want[c]));
                }
                if (between)
                {
                    ink[expected.textZone].Add(x, kHeight - 1 - y, core);
                    continue;
                }
            }
            if (check.wrongPixels++ < 8)
                check.report += "pixel " + std::to_string(x) + ", " + std::to_string(y) + " is " + std::to_string(got[0]) + " " + std::to_string(got[1]) + " " +
                                std::to_string(got[2]) + " " + std::to_string(got[3]) + ", want " + std::to_string(want[0]) + " " + std::to_string(want[1]) + " " +
                                std::to_string(want[2]) + " " + std::to_string(want[3]) + (expected.tolerance ? " (within 1)" : "") + "\n";
        }
    if (!withWindow)
        return check;
    static const char* const kZoneNames[kTextZoneCount] = { "the label's text", "the button's text", "the window's title", "the name field" };
    for (int zone = 0; zone < kTextZoneCount; ++zone)
        if (ink[zone].count == 0 && (zone != kNameText || !name.empty()))
        {
            ++check.wrongPixels;
            check.report += std::string(kZoneNames[zone]) + " shows no ink\n";
        }
    CheckTextInk("the label's \"Next\"", ink[kLabelText], LabelText(), check);
    CheckTextInk("the button's \"Drop\"", ink[kButtonText], ButtonText(), check);
    if (!name.empty())
        CheckTextInk("the name field's text", ink[kNameText], NameText(name), check);
    return check;
}
}
