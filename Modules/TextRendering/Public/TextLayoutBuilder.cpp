/*
 * Lays out UTF-16 text in a single walk, giving four vertices, a cursor position, a width and a
 * size for each code unit, and a record for each line. Prepare must run before Layout: it parses
 * the tags, requests the glyphs and sizes the arrays that Layout fills by character index. A line
 * is built at the previous baseline and moved down by FinishLine, once its largest size is known.
 * Neither method resets the tag index or the lines, so a builder serves one layout.
 * CompactByMaterial ends the indexing of vertices by character and so belongs after Layout.
 */
#include "Modules/TextRendering/Public/TextLayoutBuilder.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#define TRELM_LOG_SOURCE "Modules/TextRendering/TextGenerator"

namespace TextRendering
{
namespace
{
    constexpr uint16_t kTab = '\t';
    constexpr uint16_t kSpace = ' ';
    constexpr uint16_t kLineBreak = '\n';
    // The SendMessage-disallow bit the glyph request runs under.
    constexpr uint32_t kDisallowDuringGlyphRequest = 1;

    // Orders by first character, then by second. The binary search in Glyph needs the kerning
    // table sorted this same way.
    bool KerningKeyLess(const KerningPair& pair, const StoredPair<uint16_t, uint16_t>& key)
    {
        if (pair.first.first != key.first)
            return pair.first.first < key.first;
        return pair.first.second < key.second;
    }
}

TextLayoutBuilder::TextLayoutBuilder(const uint16_t* text, int32_t length, Font& font, const TextLayoutSettings& settings,
    dynamic_array<TextVertex>& vertices, MemLabelId label)
    : m_Text(label), m_Font(font), m_Settings(settings), m_Label(label), m_Tags(label), m_Links(label), m_LinkRects(label),
      m_Formats(label), m_CursorPositions(label), m_Widths(label), m_Sizes(label), m_Hidden(label),
      m_Lines(label), m_Vertices(vertices)
{
    if (length > 0 && text != nullptr)
    {
        m_Text.resize_uninitialized(size_t(length));
        std::copy(text, text + length, m_Text.data());
    }
    const int32_t requested = settings.fontSize != 0 ? settings.fontSize : font.GetFontSize();
    // Rounding brings back the size a best-fit pass asked for: the ratio is a float quotient, and
    // truncating a product just below 7 would give 6.
    m_FontSize = int32_t(std::floor(float(requested) * settings.bestFitRatio + 0.5f));
    // Round divides by this value. NaN passes the first comparison, hence the second test.
    if (m_Settings.pixelsPerUnit <= 0 || !std::isfinite(m_Settings.pixelsPerUnit))
        m_Settings.pixelsPerUnit = 1;
    // Scripts set these: NaN would put every line after the first (or every sized tag) at NaN.
    if (!std::isfinite(m_Settings.lineSpacing))
    {
        TRELM_WARNING("Text layout: the line spacing is not finite (NaN or infinity); 1 is used");
        m_Settings.lineSpacing = 1;
    }
    if (!std::isfinite(m_Settings.scaleFactor))
    {
        TRELM_WARNING("Text layout: the scale factor is not finite (NaN or infinity); 1 is used");
        m_Settings.scaleFactor = 1;
    }
}

int32_t TextLayoutBuilder::GetMaterialCharacterCount(int32_t material) const
{
    if (material < 0 || size_t(material) >= m_MaterialCharacters.size())
        return 0;
    int32_t count = 0;
    // A cut leaves the indices of dropped characters in these lists, so those without vertices are
    // not counted.
    for (int32_t index : m_MaterialCharacters[size_t(material)])
        count += HasVertices(index);
    return count;
}

float TextLayoutBuilder::Round(float value) const
{
    if (!m_Settings.pixelCorrect)
        return value;
    const float p = m_Settings.pixelsPerUnit;
    // Snaps to the pixel grid, halves upwards. With 2 pixels per unit, 1.3 becomes floor(3.1) / 2
    // = 1.5.
    return std::floor(value * p + 0.5f) / p;
}

float TextLayoutBuilder::ScaledAscent() const
{
    const FontImpl& impl = m_Font.GetImpl();
    const int32_t size = TopSize();
    const int32_t fontSize = m_Font.GetFontSize();
    // The font's metrics belong to its own size, so they are scaled: an ascent of 8 at size 10 is
    // 20 at size 25.
    if (size != 0 && fontSize != 0)
        return Round(impl.m_Ascent * float(std::min(size, kMaxFontSize)) / float(fontSize));
    return Round(impl.m_Ascent);
}

void TextLayoutBuilder::Prepare()
{
    FontImpl& impl = m_Font.GetImpl();
    const int32_t length = int32_t(m_Text.size());
    if (m_Settings.richText)
        ParseRichTextTags(m_Text.data(), length, m_Tags, m_Links);
    int32_t materialCount = 1;
    for (RichTextTag& tag : m_Tags)
    {
        if (tag.kind & kRichTextSize)
        {
            const int32_t parsed = tag.format.size;
            // Sizes are rewritten in the tags themselves, before the glyph request below receives
            // them, so that the request and the layout ask for the same sizes. A value of 0, which
            // is also what an unreadable number gives, means the base size times the scale.
            tag.format.size = parsed != 0 ? int32_t(m_Settings.scaleFactor * float(parsed) * m_Settings.bestFitRatio)
                                          : int32_t(float(m_FontSize) * m_Settings.scaleFactor);
        }
        if (tag.format.material >= kMaxTextMaterials || tag.format.material < 0)
        {
            TRELM_WARNING("Only %d materials are allowed per TextMesh.", kMaxTextMaterials);
            // The material indexes m_MaterialCharacters later on, so it has to lie in range here.
            tag.format.material = 0;
        }
        if (tag.kind & (kRichTextMaterial | kRichTextQuad))
            materialCount = std::max(materialCount, tag.format.material + 1);
    }
    // One list for each index up to the highest in use: a lone <material=2> makes three, and plain
    // text has the list of material 0.
    m_MaterialCharacters.resize(size_t(materialCount), dynamic_array<int32_t>(m_Label));

    const uint32_t oldFlags = SetDisallowSendMessageFlags(GetDisallowSendMessageFlags() | kDisallowDuringGlyphRequest);
    const uint16_t space = kSpace;
    // The space is requested apart from the text because its advance at the base size and style is
    // read below even when the text contains none.
    impl.RequestCharacters(&space, 1, m_FontSize, m_Settings.style, nullptr, m_Settings.pixelsPerUnit);
    impl.RequestCharacters(m_Text.data(), length, m_FontSize, m_Settings.style, &m_Tags, m_Settings.pixelsPerUnit);
    SetDisallowSendMessageFlags(oldFlags);

    m_SpaceAdvance = impl.GetCharacterAdvance(kSpace, m_FontSize, m_Settings.style, &m_Errors, m_Settings.pixelsPerUnit);
    // A font without a space advance counts as 4 per space. With a tab size of 4 and an advance of
    // 2.6 the stops are trunc(10.4) = 10 apart.
    m_TabWidth = std::trunc(float(m_Settings.tabSize) * (m_SpaceAdvance != 0 ? m_SpaceAdvance : 4.0f));

    m_PreviousDescent = 0;
    m_MinY = FLT_MAX;
    m_MaxY = 0;
    m_Pen = Vector3f(0, 0, 0);
    // The extra slot is for the line break that Layout adds after the last character. The vertex
    // array has the same extra slot, times four.
    m_CursorPositions.resize_initialized(size_t(length) + 1, Vector2f(0, 0));
    m_Widths.resize_initialized(size_t(length) + 1, 0.0f);
    m_Sizes.resize_initialized(size_t(length) + 1, 0.0f);
    m_Vertices.resize_initialized(size_t(length) * 4 + 4, TextVertex{Vector3f(0, 0, 0), ColorRGBA32(0, 0, 0, 0), Vector2f(0, 0)});
    m_LaidOut = length + 1;
    InitFormatStack(m_Formats, m_Settings.style, m_Settings.color, m_FontSize);
    m_Fitted = true;
}

bool TextLayoutBuilder::Layout()
{
    const int32_t length = int32_t(m_Text.size());
    m_Index = 0;
    while (m_Index <= length)
    {
        // Tags come first since they change the format of the character at the index and can move
        // the index past their own characters.
        if (!ApplyTags())
            return false;
        if (m_Index > length)
            break;
        // The break added at the end finishes the last line, so even an empty text goes through
        // LineBreak once.
        const uint16_t character = m_Index < length ? m_Text[size_t(m_Index)] : kLineBreak;
        RecordCursor(m_Index);
        bool ok = true;
        switch (character)
        {
            case kTab: ok = Tab(); break;
            case kSpace: Space(); break;
            case kLineBreak: ok = LineBreak(); break;
            default: ok = Glyph(character); break;
        }
        if (!ok)
            return false;
        ++m_Index;
    }
    // This can be false although the whole text was laid out: a word was split, or lines out of
    // bounds were kept.
    return m_Fitted;
}

void TextLayoutBuilder::RecordCursor(int32_t index)
{
    // The cursor sits at the top of the current format's ascent, so a size change within a line
    // changes its y.
    m_CursorPositions[size_t(index)] = Vector2f(m_Pen.x, m_Pen.y - ScaledAscent());
}

void TextLayoutBuilder::WriteVerticesAt(int32_t index, float x, float y)
{
    TextVertex* v = &m_Vertices[size_t(index) * 4];
    // Four equal, transparent corners draw nothing but keep the four-vertices-per-character
    // indexing intact.
    for (int i = 0; i < 4; ++i)
        v[i] = TextVertex{Vector3f(x, y, 0), ColorRGBA32(0, 0, 0, 0), Vector2f(0, 0)};
}

bool TextLayoutBuilder::ApplyTags()
{
    const int32_t length = int32_t(m_Text.size());
    while (m_NextTag < m_Tags.size() && m_Tags[m_NextTag].start <= m_Index)
    {
        const RichTextTag& tag = m_Tags[m_NextTag];
        // The format is applied before the quad is emitted, because EmitQuad takes size, colour
        // and material from the top of the stack.
        ApplyTag(m_Formats, tag);
        if ((tag.kind & kRichTextQuad) && !(tag.kind & kRichTextClosing) && m_Index < length)
            if (!EmitQuad(tag))
                return false;
        const int32_t end = std::min(tag.start + tag.length, length);
        // The quad has taken the slot of its '<' and moved the index on, so this loop hides the
        // rest: a 12-character quad tag at 3 hides 4 to 14. Its closing copy has length 0 and just
        // pops the format in the same call.
        for (; m_Index < end; ++m_Index)
        {
            WriteVerticesAt(m_Index, m_Pen.x, m_Pen.y);
            RecordCursor(m_Index);
            m_Widths[size_t(m_Index)] = 0;
            // Size 0 keeps the tag's characters from raising the line height in FinishLine.
            m_Sizes[size_t(m_Index)] = 0;
            m_Hidden.push_back(m_Index);
        }
        ++m_NextTag;
    }
    if (m_Index < int32_t(m_Sizes.size()))
        m_Sizes[size_t(m_Index)] = float(TopSize());
    return true;
}

bool TextLayoutBuilder::EmitQuad(const RichTextTag& tag)
{
    const TextFormat& top = m_Formats.back();
    // The tag's own size is tried first, then the font's, then the ascent, so that a size of 0
    // does not make the quad vanish.
    float height = Round(float(top.size));
    if (height == 0)
        height = Round(float(m_Font.GetFontSize()));
    if (height == 0)
        height = Round(m_Font.GetImpl().m_Ascent);
    // A quad without height or with no finite aspect takes no room (it would spoil the line).
    const float aspect = tag.format.width / tag.format.height;
    // The rectangle's aspect gives the width: height 20 with a rectangle of 0.5 by 0.25 is 40
    // wide.
    const float width = tag.format.height != 0 && std::isfinite(aspect) ? Round(height * aspect) : 0.0f;
    const float x = tag.format.x, y = tag.format.y, uw = tag.format.width, vh = tag.format.height;
    TextVertex* v = &m_Vertices[size_t(m_Index) * 4];
    v[0] = TextVertex{Vector3f(m_Pen.x, m_Pen.y - height, 0), top.color, Vector2f(x, y + vh)};
    v[1] = TextVertex{Vector3f(m_Pen.x + width, m_Pen.y - height, 0), top.color, Vector2f(x + uw, y + vh)};
    v[2] = TextVertex{Vector3f(m_Pen.x + width, m_Pen.y, 0), top.color, Vector2f(x + uw, y)};
    v[3] = TextVertex{Vector3f(m_Pen.x, m_Pen.y, 0), top.color, Vector2f(x, y)};
    m_MaterialCharacters[size_t(top.material)].push_back(m_Index);
    m_CursorPositions[size_t(m_Index)] = Vector2f(m_Pen.x, m_Pen.y);
    m_Widths[size_t(m_Index)] = width;
    // The quad's height counts as a character size, so FinishLine scales the line to make room for
    // it.
    m_Sizes[size_t(m_Index)] = height;
    StartWordIfPending();
    // Vertices, cursor and word start must be set by now: Wrap moves the characters up to and
    // including m_Index, which is why the index is advanced last.
    if (m_Settings.extents.x > 0 && m_Pen.x + width > m_Settings.extents.x && !Wrap())
        return false;
    m_Pen.x += width;
    m_LineWidth += width;
    m_WordWidth += width;
    ++m_Index;
    // The next glyph must not be kerned against the glyph before the quad.
    m_PreviousCharacter = 0;
    return true;
}

void TextLayoutBuilder::StartWordIfPending()
{
    // Only the first glyph or quad after white space starts a word. m_WordX remembers its x, which
    // Wrap subtracts to bring the word to the start of the next line.
    if (m_WhiteSpace == 0)
        return;
    m_WhiteSpace = 0;
    m_WordStart = m_Index;
    m_WordX = m_Pen.x;
}

bool TextLayoutBuilder::Glyph(uint16_t character)
{
    FontImpl& impl = m_Font.GetImpl();
    const TextFormat& top = m_Formats.back();
    const float ppu = m_Settings.pixelsPerUnit;
    Rectf vert, uv;
    bool flipped = false;
    impl.GetCharacterRenderInfo(character, top.size, top.style, vert, uv, flipped, &m_Errors, ppu);
    const float advance = Round(impl.GetCharacterAdvance(character, top.size, top.style, &m_Errors, ppu));
    m_Widths[size_t(m_Index)] = advance;
    // A glyph without an outline gets a flat quad as wide as its advance.
    if (vert.width == 0)
    {
        vert.width = advance;
        vert.height = 0;
    }
    float left = Round(vert.x);
    float right = Round(vert.x + vert.width);
    // The font measures y upwards from the baseline and the layout downwards: a y of 8 with a
    // height of -10 gives a top edge of -8 and a bottom of 2.
    float topEdge = Round(-vert.y);
    float bottom = Round(-(vert.y + vert.height));

    if (!impl.m_KerningValues.empty() && m_PreviousCharacter != -1)
    {
        const StoredPair<uint16_t, uint16_t> key{uint16_t(m_PreviousCharacter), character};
        const KerningPair* found = std::lower_bound(impl.m_KerningValues.begin(), impl.m_KerningValues.end(), key, &KerningKeyLess);
        // lower_bound gives the first pair not less than the key, which may be a different pair,
        // so both characters are compared.
        if (found != impl.m_KerningValues.end() && found->first.first == key.first && found->first.second == key.second)
        {
            float k = found->second;
            if (m_FontSize != 0 && top.size != 0 && m_Font.GetFontSize() != 0)
                k *= float(top.size) / float(m_Font.GetFontSize());
            k = Round(k);
            // Kerning moves the pen before the vertices are written, and the line and word widths
            // follow so that Wrap carries the right amounts.
            m_Pen.x += k;
            m_LineWidth += k;
            m_WordWidth += k;
        }
    }

    float u = uv.x, v = uv.y, uw = uv.width, vh = uv.height;
    Texture* texture = PPtr<Texture>(m_Font.GetTexture());
    if (impl.m_CharacterPadding == 0 && texture != nullptr && texture->GetDataWidth() > 0 && texture->GetDataHeight() > 0)
    {
        // Grows the quad by half a pixel and the texture rectangle by half a texel on each side,
        // leaving room for filtered edges. The sign of uw and vh makes a mirrored rectangle grow
        // outwards as well.
        const float h = 0.5f / ppu;
        left -= h;
        topEdge -= h;
        right += h;
        bottom += h;
        const float sx = (uw >= 0 ? 1.0f : -1.0f) / float(texture->GetDataWidth());
        const float sy = (vh >= 0 ? 1.0f : -1.0f) / float(texture->GetDataHeight());
        u -= sx / 2;
        v -= sy / 2;
        uw += sx;
        vh += sy;
    }
    TextVertex* out = &m_Vertices[size_t(m_Index) * 4];
    const float x = m_Pen.x, y = m_Pen.y;
    // A flipped glyph lies sideways in the texture, so the upper left and lower right corners
    // exchange their coordinates.
    out[0] = TextVertex{Vector3f(x + left, y + topEdge, 0), top.color, flipped ? Vector2f(u + uw, v) : Vector2f(u, v + vh)};
    out[1] = TextVertex{Vector3f(x + right, y + topEdge, 0), top.color, Vector2f(u + uw, v + vh)};
    out[2] = TextVertex{Vector3f(x + right, y + bottom, 0), top.color, flipped ? Vector2f(u, v + vh) : Vector2f(u + uw, v)};
    out[3] = TextVertex{Vector3f(x + left, y + bottom, 0), top.color, Vector2f(u, v)};
    m_MaterialCharacters[size_t(top.material)].push_back(m_Index);
    StartWordIfPending();
    // A glyph that ends exactly at the limit stays on the line. False comes back only when
    // finishing the line cut the text.
    if (m_Settings.extents.x > 0 && m_Pen.x + advance > m_Settings.extents.x && !Wrap())
        return false;
    m_Pen.x += advance;
    m_LineWidth += advance;
    m_WordWidth += advance;
    m_PreviousCharacter = character;
    return true;
}

void TextLayoutBuilder::Space()
{
    const TextFormat& top = m_Formats.back();
    const float advance =
        Round(m_Font.GetImpl().GetCharacterAdvance(kSpace, top.size, top.style, &m_Errors, m_Settings.pixelsPerUnit));
    TextVertex* v = &m_Vertices[size_t(m_Index) * 4];
    WriteVerticesAt(m_Index, m_Pen.x, m_Pen.y);
    v[1].position.x += advance;
    v[2].position.x += advance;
    m_Widths[size_t(m_Index)] = advance;
    // The first space of a run marks the line's end before itself, so a wrapped line is aligned
    // without its trailing spaces. Spaces do not wrap; they may run past the limit.
    if (m_WhiteSpace == 0)
        m_LineEnd = m_Index - 1;
    ++m_WhiteSpace;
    m_LineWidth += advance;
    m_WordWidth = 0;
    m_Pen.x += advance;
}

bool TextLayoutBuilder::Tab()
{
    ++m_WhiteSpace;
    if (m_WhiteSpace == 1)
        m_LineEnd = m_Index;
    // A tab width of 0 or less (a tab size of 0) advances one space width instead of dividing
    // by it.
    float stop;
    // The next multiple of the tab width, even from a stop: with a width of 12, a pen at 13 goes
    // to 24 and a pen at 24 to 36.
    if (m_TabWidth > 0)
        stop = (std::floor(m_Pen.x / m_TabWidth) + 1) * m_TabWidth;
    else
        stop = m_Pen.x + (m_SpaceAdvance != 0 ? m_SpaceAdvance : 4.0f);
    const float newX = Round(stop);
    m_Widths[size_t(m_Index)] = newX - m_Pen.x;
    m_Pen.x = newX;
    // Assigned rather than added, as the stop is already measured from the line's start.
    m_LineWidth = newX;
    m_WordWidth = 0;
    WriteVerticesAt(m_Index, m_Pen.x, m_Pen.y);
    if (m_Settings.extents.x > 0 && m_Settings.extents.x < stop)
        return Wrap();
    return true;
}

bool TextLayoutBuilder::LineBreak()
{
    WriteVerticesAt(m_Index, m_Pen.x, m_Pen.y);
    m_Widths[size_t(m_Index)] = 0;
    // The line is measured up to the character before the break, and the break moves along with
    // it. FinishLine records m_LineStart, so the resets below have to come after it.
    AlignLine(m_LineStart, m_Index - 1, m_Index);
    m_WidestLine = std::max(m_WidestLine, m_LineWidth);
    if (!FinishLine(m_LineStart, m_Index + 1))
        return false;
    m_Pen.x = 0;
    m_LineWidth = 0;
    m_WordWidth = 0;
    m_WordX = 0;
    m_WhiteSpace = 0;
    m_LineStart = m_LineEnd = m_WordStart = m_Index + 1;
    return true;
}

bool TextLayoutBuilder::Wrap()
{
    // The word fills the line from its start, so it is split before the current character and the
    // layout counts as not fitting, which sends a best-fit search to smaller sizes. With glyphs of
    // 10 in a width of 25, the third one, at x = 20, starts the next line.
    if (m_WordStart == m_LineStart)
    {
        m_WordStart = m_Index;
        m_WordX = m_Pen.x;
        m_WordWidth = 0;
        m_LineEnd = m_Index - 1;
        m_Fitted = false;
    }
    AlignLine(m_LineStart, m_LineEnd, m_WordStart - 1);
    m_WidestLine = std::max(m_WidestLine, m_WordX);
    const float penY = m_Pen.y;
    if (!FinishLine(m_LineStart, m_WordStart))
        return false;
    // FinishLine moved just the characters before the word. The word still stands at the old pen
    // position and is brought to x = 0 and down by the same advance.
    MoveCharacters(m_WordStart, m_Index, -m_WordX, m_Pen.y - penY);
    m_Pen.x -= m_WordX;
    // The current character is not included yet; the caller adds its advance after Wrap returns.
    m_LineWidth = m_WordWidth;
    m_WordX = 0;
    m_LineStart = m_LineEnd = m_WordStart;
    return true;
}

void TextLayoutBuilder::MoveCharacters(int32_t first, int32_t last, float dx, float dy)
{
    // last is inclusive, and the loop stops at the first character without vertices.
    for (int32_t i = std::max(first, 0); i <= last && HasVertices(i); ++i)
    {
        for (int v = 0; v < 4; ++v)
        {
            m_Vertices[size_t(i) * 4 + v].position.x += dx;
            m_Vertices[size_t(i) * 4 + v].position.y += dy;
        }
        m_CursorPositions[size_t(i)].x += dx;
        m_CursorPositions[size_t(i)].y += dy;
    }
}

bool TextLayoutBuilder::FinishLine(int32_t first, int32_t end)
{
    const FontImpl& impl = m_Font.GetImpl();
    float largest = 0;
    for (int32_t i = first; i < end && i < int32_t(m_Sizes.size()); ++i)
        largest = std::max(largest, m_Sizes[size_t(i)]);
    // The largest size in the line scales its metrics. At size 20, a font of size 10 with ascent
    // 8, descent -2 and spacing 12 gives 16, -4, 24 and a leading of 4.
    const int32_t m = int32_t(largest);
    const int32_t fontSize = m_Font.GetFontSize();
    const float k = m != 0 && fontSize != 0 ? float(std::min(m, kMaxFontSize)) / float(fontSize) : 1.0f;
    const float a = Round(impl.m_Ascent * k);
    const float d = Round(impl.m_Descent * k);
    const float s = Round(m_Font.GetLineSpacing() * k);
    const float leading = s - (a - d);
    // The first baseline lies one ascent below the top. Later ones add the leading and the
    // previous line's descent: 4 + 16 + 4 = 24 for two lines of that size, times the line spacing.
    const float advance = m_Lines.empty() ? a : Round(m_Settings.lineSpacing * (leading + a - m_PreviousDescent));
    MoveCharacters(first, end - 1, 0, advance);
    m_Pen.y += advance;

    // The descent is negative, so this is the line's lower edge.
    if (m_Pen.y - d > m_Settings.extents.y)
    {
        m_Fitted = false;
        if (!m_Settings.generateOutOfBounds)
        {
            // The line is dropped whole: the arrays shrink to the characters before it and no line
            // record is added. Returning false ends Layout.
            m_LaidOut = first;
            m_Vertices.resize_uninitialized(size_t(first) * 4);
            m_CursorPositions.resize_uninitialized(size_t(first));
            m_Widths.resize_uninitialized(size_t(first));
            m_Sizes.resize_uninitialized(size_t(first));
            return false;
        }
    }
    if (m_Settings.alignByGeometry)
    {
        // Bounds come from the vertices themselves here; the other branch uses the ascent and
        // descent whatever the glyphs' shapes.
        for (int32_t i = first; i < end && HasVertices(i); ++i)
            for (int v = 0; v < 4; ++v)
            {
                const float y = m_Vertices[size_t(i) * 4 + v].position.y;
                m_MinY = std::min(m_MinY, y);
                m_MaxY = std::max(m_MaxY, y);
            }
    }
    else
    {
        m_MinY = std::min(m_MinY, m_Pen.y - a - (impl.m_UseLegacyBoundsCalculation ? leading : 0.0f));
        m_MaxY = std::max(m_MaxY, m_Pen.y - d);
    }
    m_PreviousDescent = d;
    m_Lines.push_back(UILineInfo{m_LineStart, int32_t(m_Font.GetLineSpacing() * k), m_Pen.y - a, leading});
    return true;
}

void TextLayoutBuilder::AlignLine(int32_t first, int32_t last, int32_t moveUpTo)
{
    // An empty line has nothing to measure; its break stays where the pen is.
    if (last < first || !HasVertices(last))
        return;
    float left, right;
    if (m_Settings.alignByGeometry)
    {
        left = m_Vertices[size_t(first) * 4].position.x;
        right = m_Vertices[size_t(last) * 4 + 1].position.x;
    }
    else
    {
        left = m_CursorPositions[size_t(first)].x;
        right = m_CursorPositions[size_t(last)].x + m_Widths[size_t(last)];
    }
    float shift;
    switch (m_Settings.alignment)
    {
        case TextAlignment::Left: shift = -left; break;
        // Puts the line's middle at x = 0: a line from 0 to 20 moves by -10.
        case TextAlignment::Center: shift = -(left + right) / 2; break;
        case TextAlignment::Right: shift = -right; break;
        default: return;
    }
    // Goes past the measured range, so trailing spaces or the break follow the line without
    // affecting its alignment.
    MoveCharacters(first, moveUpTo, Round(shift), 0);
}

Rectf TextLayoutBuilder::GetBounds() const
{
    // With no finished line m_MinY still holds FLT_MAX.
    if (m_Lines.empty())
        return Rectf(0, 0, 0, 0);
    const float minY = Round(m_MinY);
    const float maxY = Round(m_MaxY);
    const float w = Round(m_WidestLine);
    float x = 0, width = 0;
    switch (m_Settings.alignment)
    {
        // x mirrors what AlignLine did: right-aligned lines end at 0 and centred ones straddle it.
        case TextAlignment::Right: x = -w; width = std::abs(w); break;
        case TextAlignment::Center: x = -Round(w * 0.5f); width = w; break;
        case TextAlignment::Left: width = w; break;
        default: break;
    }
    return Rectf(x, minY, width, maxY - minY);
}

void TextLayoutBuilder::ComputeLinkRects()
{
    const int32_t fontSize = m_Font.GetFontSize();
    const float spacing = m_Font.GetLineSpacing();
    const float h = fontSize != 0 ? std::floor(spacing * float(std::min(fontSize, kMaxFontSize)) / float(fontSize) + 0.5f)
                                  : std::floor(spacing + 0.5f);
    const int32_t count = int32_t(m_CursorPositions.size());
    for (const RichTextLinkRange& link : m_Links)
    {
        // Characters a cut dropped have no positions.
        int32_t i = link.start;
        // After a cut of the whole text count is 0, j becomes -1 and the link gets no rectangle.
        const int32_t j = std::min(link.end, count - 1);
        while (i >= 0 && i <= j)
        {
            const float y = m_CursorPositions[size_t(i)].y;
            int32_t low = i, high = j;
            while (low < high)
            {
                // Looks for the last character of the run that shares the first one's y. For a
                // link from 3 to 10 whose second line starts at 7, it tries 7, 5 and 6 and ends
                // the first rectangle at 6. Rounding up avoids a standstill when high is low + 1.
                const int32_t mid = low + (high - low + 1) / 2;
                if (m_CursorPositions[size_t(mid)].y == y)
                    low = mid;
                else
                    high = mid - 1;
            }
            const Vector2f& start = m_CursorPositions[size_t(i)];
            m_LinkRects.push_back(Rectf(start.x, start.y, m_CursorPositions[size_t(low)].x - start.x + m_Widths[size_t(low)], h));
            i = low + 1;
        }
    }
}

void TextLayoutBuilder::CompactByMaterial()
{
    dynamic_array<TextVertex> compact(m_Label);
    size_t total = 0;
    for (const dynamic_array<int32_t>& characters : m_MaterialCharacters)
        total += characters.size();
    // An upper bound, since characters lost to a cut are skipped below.
    compact.reserve(total * 4);
    for (const dynamic_array<int32_t>& characters : m_MaterialCharacters)
        for (int32_t index : characters)
            if (HasVertices(index))
                for (int v = 0; v < 4; ++v)
                    compact.push_back(m_Vertices[size_t(index) * 4 + v]);
    // The caller's array now holds glyphs and quads alone, grouped by material and in text order
    // within each. Index times four no longer finds a character, so this must not run twice.
    m_Vertices.swap(compact);
}
}
