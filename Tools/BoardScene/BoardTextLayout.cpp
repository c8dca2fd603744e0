/*
 * Runs the engine's real text layout without a screen, to learn where the window's fixed texts and
 * a typed name should appear. Each public function moves its rect from window to screen
 * coordinates and passes it to Place, which measures the text, positions it and returns its bounds
 * and cursor positions. They all share one font, made on first use together with the object model,
 * clock and null graphics device it needs. If the font cannot be made, the results simply stay
 * invalid.
 */
#include "Tools/BoardScene/BoardTextLayout.h"

#include "Modules/IMGUI/GUIStyleDrawing.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/TextMeshGenerator.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GameCode/ManualClock.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "Scripts/Game/BoardWindowLayout.h"
#include "Tools/DataBuilder/BuiltinFontAsset.h"
#include "Tools/DataBuilder/DefaultSkinAsset.h"
#include "Tools/DataBuilder/DefaultSkinTextures.h"
#include "Tools/DataBuilder/FontWriter.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace BoardScene
{
namespace
{
    using GameNames::BoardRect;

    // The built-in "Arial.ttf" as the default resources hold it, awoken as the player loads it.
    TextRendering::Font* BuiltinFont()
    {
        // The initialiser runs once per process, and its result is kept even when it is null:
        // after a failure later calls do not try again.
        static TextRendering::Font* const font = [] () -> TextRendering::Font* {
            // The types must be registered before the shader and font objects below can be
            // created.
            StartObjectModel([] {
                RegisterMiscTypes();
                Texture2D::RegisterClass();
                RegisterShaderTypes();
                RegisterTextRenderingTypes();
            });
            // The clock and the device are static because the engine is given their addresses and
            // goes on using them after this initialiser returns.
            static ManualClock clock;
            SetTimeSource(&clock);
            static NullGfxDevice device(GfxDeviceRenderer::kNull);
            SetGfxDevice(&device);
            GetGraphicsCaps().maxTextureSize = 4096;
            DynamicFontDef def;
            def.name = "Arial";
            def.fontNames = {"Arial"};
            FontObjects objects;
            std::string error;
            if (!ReadFontFile(BuiltinFontAsset::FontFilePath(), def.fontData) ||
                !MakeDynamicFont(def, CreateObjectFromCode<Shader>(), objects, &error))
                return nullptr;
            objects.font->AwakeFromLoad(0);
            return objects.font;
        }();
        return font;
    }

    // The window's contents are given relative to its corner. With a window at (10, 20), a rect at
    // (5, 6) becomes (15, 26); its size does not change.
    BoardRect InWindow(const BoardRect& rect)
    {
        const BoardRect& window = GameNames::kBoardWindowRect;
        return {window.x + rect.x, window.y + rect.y, rect.width, rect.height};
    }

    // text in rect (the style's content rect: no padding in the built-in skin) at the style's
    // alignment, with an image of imageSide points square at its left, or none: as the GUI lays
    // content out.
    PlacedText Place(const std::u16string& text, const BoardRect& rect, float imageSide, int32_t alignment)
    {
        // Starts out invalid, so both early returns below report failure without further work.
        PlacedText placed;
        TextRendering::Font* font = BuiltinFont();
        if (font == nullptr)
            return placed;
        TextRendering::TextMeshSettings settings;
        settings.anchor = alignment;
        settings.alignment = TextAlignment::FromAnchor;
        settings.color = ColorRGBA32(0, 0, 0, 255);
        settings.tabSize = 16;
        // The length is passed explicitly; the cast only changes the type of the 16-bit code
        // units.
        TextRendering::TextMeshGenerator* generator =
            TextRendering::TextMeshGenerator::Get(reinterpret_cast<const uint16_t*>(text.data()), int32_t(text.size()), font, settings);
        if (generator == nullptr)
            return placed;
        const Rectf& bounds = generator->GetBounds();
        // Only the text's part of the layout is used. An imageSide of 0 means no image takes up
        // room beside the text.
        const Rectf laid = GUIStyleDrawing::LayoutContent(Rectf(rect.x, rect.y, rect.width, rect.height), Vector2f(imageSide, imageSide),
                                                          Vector2f(bounds.width, bounds.height), 0, alignment, Vector2f(0.0f, 0.0f))
                               .textRect;
        // Snapped to whole pixels (one a point here) as the GUI snaps it before drawing.
        const float left = std::floor(laid.x + 0.5f), top = std::floor(laid.y + 0.5f);
        // The right and bottom edges are rounded, not the size. With x 10.4 and width 20.3, left
        // is 10 and the right edge 30.7 becomes 31, so the width is 21, where rounding the width
        // alone would give 20.
        const Rectf textRect(left, top, std::floor(laid.x + laid.width + 0.5f) - left, std::floor(laid.y + laid.height + 0.5f) - top);
        const Vector2f point = generator->GetTextOffset(textRect);
        placed.valid = true;
        // The bounds are relative to the text's own point, so the point is added to them, and
        // likewise to each cursor below. That keeps x and cursorX in the same coordinates, ready
        // to be compared.
        placed.x = point.x + bounds.x;
        placed.y = point.y + bounds.y;
        placed.width = bounds.width;
        placed.height = bounds.height;
        for (const Vector2f& cursor : generator->GetCursorPositions())
            placed.cursorX.push_back(point.x + cursor.x);
        return placed;
    }
}

const PlacedText& LabelText()
{
    // Text and rect never change, so one layout serves every call; an invalid result is kept as
    // well.
    static const PlacedText placed = Place(u"Next", InWindow(GameNames::kBoardLabelRect), float(DefaultSkinTextures::kBox.size), DefaultSkinAsset::kDefaultAlignment);
    return placed;
}

const PlacedText& ButtonText()
{
    static const PlacedText placed = Place(u"Drop", InWindow(GameNames::kBoardButtonRect), 0, DefaultSkinAsset::kButtonAlignment);
    return placed;
}

PlacedText NameText(const std::u16string& name)
{
    // Laid out anew on each call, since the name varies; only the font is reused.
    return Place(name, InWindow(GameNames::kBoardNameFieldRect), 0, DefaultSkinAsset::kDefaultAlignment);
}
}
