#pragma once
// TextLayoutBuilder: one run of the text layout. A UTF-16 text in one font becomes glyph quads
// (four TextVertex a character, in a plane whose y axis points down, the pen starting at the
// origin), with line breaks, word wrap, tab stops, kerning, alignment, rich-text tags, the cut at
// the extents' height, and the per-character cursor positions, widths and line records its
// callers publish. Built on the stack for one run: construct, Prepare, Layout, optionally
// CompactByMaterial, GetBounds, read the outputs. Main thread (the glyph request may update the
// font's cache).

#include "Modules/TextRendering/Public/RichTextTags.h"
#include "Modules/TextRendering/Public/UILineInfo.h"
#include "Runtime/Interfaces/TextAlignment.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <vector>

namespace TextRendering
{
class Font;

// The layout's own vertex: position, colour, uv (24 bytes).
struct TextVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(TextVertex) == 24, "the layout's vertex is 24 bytes");

constexpr int32_t kMaxTextMaterials = 8;

struct TextLayoutSettings
{
    // 0: the font's own size.
    int32_t fontSize = 0;
    int32_t style = 0;            // 1 bold, 2 italic
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    // Width 0 or less: no wrapping.
    Vector2f extents = Vector2f(0, 0);
    bool richText = true;
    float scaleFactor = 1;        // on the sizes of size tags
    float lineSpacing = 1;
    float pixelsPerUnit = 1;
    float bestFitRatio = 1;       // best-fit size / requested size
    TextAlignment alignment = TextAlignment::Left; // FromAnchor (or any other value) moves nothing
    int32_t tabSize = 4;          // in space widths
    bool pixelCorrect = true;
    bool generateOutOfBounds = true;
    bool alignByGeometry = false;
};

class TextLayoutBuilder
{
public:
    // text holds length UTF-16 code units (copied). vertices is the output list.
    TextLayoutBuilder(const uint16_t* text, int32_t length, Font& font, const TextLayoutSettings& settings,
        dynamic_array<TextVertex>& vertices, MemLabelId label);
    TextLayoutBuilder(const TextLayoutBuilder&) = delete;
    TextLayoutBuilder& operator=(const TextLayoutBuilder&) = delete;

    // Tags and their sizes, materials, the glyph request, the tab width; sizes every array.
    void Prepare();
    // False when the text did not fit (a word broken, or lines past the height).
    bool Layout();
    // Keeps only glyphs and quads, material 0's first, each in text order.
    void CompactByMaterial();
    // (x, y, width, height) of the laid-out lines; zero when no line was laid out.
    Rectf GetBounds() const;
    // Appends one rectangle per line segment of every link.
    void ComputeLinkRects();

    int32_t GetFontSize() const { return m_FontSize; }
    // kFontError* bits of the glyph lookups.
    int32_t GetErrors() const { return m_Errors; }
    const dynamic_array<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
    const dynamic_array<float>& GetWidths() const { return m_Widths; }
    const dynamic_array<UILineInfo>& GetLines() const { return m_Lines; }
    const dynamic_array<int32_t>& GetHiddenCharacters() const { return m_Hidden; }
    const dynamic_array<RichTextLinkRange>& GetLinks() const { return m_Links; }
    const dynamic_array<Rectf>& GetLinkRects() const { return m_LinkRects; }
    int32_t GetMaterialCount() const { return int32_t(m_MaterialCharacters.size()); }
    // Glyphs and quads of the material that have vertices.
    int32_t GetMaterialCharacterCount(int32_t material) const;

private:
    float Round(float value) const;
    int32_t TopSize() const { return m_Formats.back().size; }
    float ScaledAscent() const;
    void RecordCursor(int32_t index);
    void WriteVerticesAt(int32_t index, float x, float y);
    bool ApplyTags();
    bool EmitQuad(const RichTextTag& tag);
    bool Glyph(uint16_t character);
    void Space();
    bool Tab();
    bool LineBreak();
    bool Wrap();
    bool FinishLine(int32_t first, int32_t end);
    void AlignLine(int32_t first, int32_t last, int32_t moveUpTo);
    void MoveCharacters(int32_t first, int32_t last, float dx, float dy);
    void StartWordIfPending();
    // Laid out and not cut (the vertices of [0, m_LaidOut) exist until CompactByMaterial).
    bool HasVertices(int32_t index) const { return index >= 0 && index < m_LaidOut; }

    // Settings.
    dynamic_array<uint16_t> m_Text;
    Font& m_Font;
    TextLayoutSettings m_Settings;
    int32_t m_FontSize;
    MemLabelId m_Label;

    // Working state.
    dynamic_array<RichTextTag> m_Tags;
    size_t m_NextTag = 0;
    dynamic_array<RichTextLinkRange> m_Links;
    dynamic_array<Rectf> m_LinkRects;
    dynamic_array<TextFormat> m_Formats;
    std::vector<dynamic_array<int32_t>> m_MaterialCharacters;
    int32_t m_Index = 0;
    int32_t m_PreviousCharacter = -1;
    int32_t m_WordStart = 0;
    int32_t m_LineStart = 0;
    int32_t m_LineEnd = 0;
    float m_MinY = 0;
    float m_MaxY = 0;
    float m_PreviousDescent = 0;
    float m_LineWidth = 0;
    float m_WordWidth = 0;
    float m_WordX = 0;
    int32_t m_WhiteSpace = 0;
    float m_WidestLine = 0;
    Vector3f m_Pen = Vector3f(0, 0, 0);
    bool m_Fitted = true;
    float m_SpaceAdvance = 0;
    float m_TabWidth = 0;
    int32_t m_Errors = 0;
    int32_t m_LaidOut = 0;

    // Outputs.
    dynamic_array<Vector2f> m_CursorPositions;
    dynamic_array<float> m_Widths;
    dynamic_array<float> m_Sizes;
    dynamic_array<int32_t> m_Hidden;
    dynamic_array<UILineInfo> m_Lines;
    dynamic_array<TextVertex>& m_Vertices;
};
}
