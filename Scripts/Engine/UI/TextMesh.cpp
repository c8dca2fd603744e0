// The text's generation: its settings, glyph pixels per canvas unit, the mesh of glyph quads,
// the regeneration after a font texture rebuild, and the preferred sizes.
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/TextRendering/Font.h"
#include "Scripts/Engine/TextRendering/TextGenerator.h"
#include "Scripts/Engine/UI/CanvasRebuildRegistry.h"
#include "Scripts/Engine/UI/Text.h"
#include "Scripts/Engine/UI/TextFontSettings.h"
#include "Scripts/Engine/UI/VertexHelper.h"
#include "Scripts/Engine/UIModule/Canvas.h"

namespace CanvasUI
{
namespace TE = TrelmEngine;

namespace
{
// Clears the flag however the population ends.
struct IgnoringRebuilds
{
    explicit IgnoringRebuilds(bool& flag) : m_Flag(flag) { m_Flag = true; }
    ~IgnoringRebuilds() { m_Flag = false; }
    bool& m_Flag;
};
} // namespace

// The result is a divisor for the mesh and the preferred sizes, so sizes below 1 fall back to 1
// instead of giving zero or a division by zero. A bitmap font of size 16 requested at 32 gives
// 0.5, which doubles its glyphs on the canvas. A missing font takes the dynamic branch.
float Text::GetPixelsPerUnit()
{
    TE::Canvas* canvas = GetCanvas();
    if (!IsAlive(canvas))
        return 1.0f;
    TE::Font* font = GetFont();
    if (!IsAlive(font) || font->GetDynamic())
        return canvas->GetScaleFactor();
    const int32_t requested = GetFontSize();
    if (requested < 1 || font->GetFontSize() < 1)
        return 1.0f;
    return static_cast<float>(font->GetFontSize()) / static_cast<float>(requested);
}

TE::TextGenerationSettings Text::GenerationSettings(TE::Vector2 extents)
{
    TE::Font* font = GetFont();
    const bool dynamic = IsAlive(font) && font->GetDynamic();
    TE::TextGenerationSettings settings{};
    settings.font = font;
    settings.color = GetColor();
    // A bitmap font is generated with zero sizes; its requested size takes effect through
    // GetPixelsPerUnit instead.
    settings.fontSize = dynamic ? GetFontSize() : 0;
    settings.lineSpacing = GetLineSpacing();
    settings.richText = GetRichText();
    settings.scaleFactor = GetPixelsPerUnit();
    settings.fontStyle = GetFontStyle();
    settings.textAnchor = GetAlignment();
    settings.alignToGlyphBounds = GetAlignByGeometry();
    settings.bestFit = GetBestFit();
    settings.bestFitMinSize = dynamic ? GetMinSize() : 0;
    settings.bestFitMaxSize = dynamic ? GetMaxSize() : 0;
    settings.boundsFromText = false;
    settings.heightOverflow = GetVerticalOverflow();
    settings.widthOverflow = GetHorizontalOverflow();
    settings.layoutSize = extents;
    settings.pivot = GetRectTransform()->GetPivot();
    settings.keepLinesOutsideBox = false;
    return settings;
}

void Text::OnPopulateMesh(VertexHelper* vertices)
{
    if (!IsAlive(GetFont()))
        return;
    // Until this returns, OnFontTextureRebuilt ignores rebuilds, which could otherwise re-enter
    // this method through RebuildGeometry.
    IgnoringRebuilds ignoring(m_IgnoreFontTextureRebuild);
    const TE::Rect rect = GetRectTransform()->GetRect();
    const TE::TextGenerationSettings settings = GenerationSettings({rect.width, rect.height});
    TE::TextGenerator* generator = GetTextGenerator();
    generator->PopulateAndLog(GetText(), settings, GetGameObject());

    TE::TextGenerator::VertexList* glyphs = generator->GetVerticesList();
    const float unitsPerPixel = 1.0f / GetPixelsPerUnit();
    const int32_t count = glyphs->Count();
    // Cleared before the count test, so a text without glyphs loses its old quads.
    vertices->Clear();
    if (count <= 0)
        return;
    // The whole text moves so its first vertex lands on the canvas's pixel grid.
    const TE::Vector2 first = TE::Vector2{(*glyphs)[0].position.x, (*glyphs)[0].position.y} * unitsPerPixel;
    // Computed in canvas units, hence applied after the scaling below. If (10.3, 4.6) snaps to
    // (10, 5), every vertex moves by (-0.3, 0.4).
    const TE::Vector2 offset = SnapPointToPixels(first) - first;
    const bool shift = offset != TE::Vector2{0.0f, 0.0f};
    TE::UIVertex* quad = m_GlyphScratch->Data();
    for (int32_t i = 0; i < count; ++i)
    {
        // Vertex 6 is corner 2 of the second quad. The scratch array holds one quad at a time and
        // the next overwrites it, so each quad is added as soon as corner 3 is filled.
        const int32_t corner = i & 3;
        TE::UIVertex vertex = (*glyphs)[i];
        vertex.position = vertex.position * unitsPerPixel;
        if (shift)
        {
            vertex.position.x += offset.x;
            vertex.position.y += offset.y;
        }
        quad[corner] = vertex;
        // Vertices that do not complete a quad are not drawn.
        if (corner == 3)
            vertices->AddQuad(m_GlyphScratch);
    }
}

void Text::OnFontTextureRebuilt()
{
    if (IsDestroyed() || m_IgnoreFontTextureRebuild)
        return;
    // Done before the activity test, so an inactive text also drops its cached generation.
    GetTextGenerator()->Invalidate();
    if (!IsActive())
        return;
    if (CanvasRebuildRegistry::GraphicPassRunning() || CanvasRebuildRegistry::LayoutPassRunning())
        RebuildGeometry();
    else
        MarkAllDirty();
}

// The generator measures in glyph pixels; the division brings the result back to canvas units.
float Text::GetPreferredWidth()
{
    const TE::TextGenerationSettings settings = GenerationSettings({0.0f, 0.0f});
    return GetLayoutGenerator()->MeasureWidth(m_Text, settings) / GetPixelsPerUnit();
}

// Depends on the rect's current width, so layout must apply the width before asking for the
// height; otherwise the lines are wrapped for the old width.
float Text::GetPreferredHeight()
{
    const TE::TextGenerationSettings settings = GenerationSettings({GetSnappedRect().width, 0.0f});
    return GetLayoutGenerator()->MeasureHeight(m_Text, settings) / GetPixelsPerUnit();
}
} // namespace CanvasUI
