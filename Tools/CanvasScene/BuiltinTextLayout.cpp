/*
 * Lays out one text with the engine's text generator and turns the result into screen pixel rects
 * for ink, last glyph and caret. The font and its shader are made for the one call and destroyed
 * before it returns, on failure as well. The object model has to be running already, as nothing
 * here starts it. The layout is filled in only when the function returns true.
 */
#include "Tools/CanvasScene/BuiltinTextLayout.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/Public/TextGenerator.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/DataBuilder/BuiltinFontAsset.h"
#include "Tools/DataBuilder/FontWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

bool LayOutBuiltinText(const char* text, int fontSize, const BuiltinTextBox& box, BuiltinTextLayout& layout)
{
    DynamicFontDef def;
    def.name = "Arial";
    def.fontNames = {"Arial"};
    FontObjects objects;
    Shader* shader = CreateObjectFromCode<Shader>();
    std::string error;
    const bool made = ReadFontFile(BuiltinFontAsset::FontFilePath(), def.fontData) && MakeDynamicFont(def, shader, objects, &error);
    // Awoken as the player loads it, which opens its face.
    if (made)
        objects.font->AwakeFromLoad(kDidLoadFromDisk);
    TextRendering::TextGenerator generator;
    TextRendering::TextGenerationSettings settings;
    settings.fontSize = fontSize;
    settings.generationExtents = Vector2f(float(box.width), float(box.height));
    settings.pivot = Vector2f(box.pivotX, box.pivotY);
    uint32_t errors = 0;
    // The order matters: nothing is generated without a font, and vertices are counted only after
    // a successful run. A glyph is a quad of 4 vertices, so this minimum also keeps the size() - 4
    // below from wrapping.
    const bool populated = made && generator.Populate(text, std::strlen(text), objects.font, settings, errors) && generator.GetVertices().size() >= 4;
    if (populated)
    {
        const auto& vertices = generator.GetVertices();
        // Vertex positions are relative to the rect's pivot, and box.x and box.y are that pivot on
        // screen: a left edge at -80 with box.x 160 gives pixel 80. The range must not be empty,
        // since its first vertex seeds the minimum and maximum.
        auto bounds = [&](size_t first, size_t end) {
            float x0 = vertices[first].position.x, x1 = x0, y0 = vertices[first].position.y, y1 = y0;
            for (size_t i = first; i < end; ++i)
            {
                x0 = std::min(x0, vertices[i].position.x), x1 = std::max(x1, vertices[i].position.x);
                y0 = std::min(y0, vertices[i].position.y), y1 = std::max(y1, vertices[i].position.y);
            }
            return KitPixelRect{box.x + int(x0), box.y + int(y0), int(x1 - x0), int(y1 - y0)};
        };
        const int padding = objects.font->GetImpl().m_CharacterPadding;
        const KitPixelRect quads = bounds(0, vertices.size());
        // The padding comes off both sides: with padding 1, a quad 20 wide leaves 18 for ink.
        layout.ink = {quads.x + padding, quads.y + padding, quads.width - 2 * padding, quads.height - 2 * padding};
        layout.last = bounds(vertices.size() - 4, vertices.size());
        const UICharInfo& character = generator.GetCharacters()[std::strlen(text) - 1];
        // A cursor at 10 with an advance of 7 gives 13.5, hence 13 from the pivot.
        layout.lastCellCentre = box.x + int(std::floor(character.cursorPos.x + character.charWidth * 0.5f));
        const UILineInfo& line = generator.GetLines().back();
        // The entry after the last character, when there is one, holds the end's cursor; otherwise
        // the pivot's x is used.
        const float end = generator.GetCharacters().size() > std::strlen(text) ? generator.GetCharacters()[std::strlen(text)].cursorPos.x : 0.0f;
        // Here y points up and topY is the line's top, so the height is subtracted to reach the
        // bottom: box.y 100, topY 20 and height 16 give 104.
        layout.caret = {box.x + int(std::floor(end)), box.y + int(std::floor(line.topY)) - line.height, 1, line.height};
    }
    // The font's objects go before the shader they were made with.
    objects.Destroy();
    Object::DestroyObject(shader);
    return populated;
}
