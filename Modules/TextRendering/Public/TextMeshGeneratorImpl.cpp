/*
 * Keeps laid-out strings in a global list and answers layout questions about them. Get normalises
 * the settings, searches the list and, on a miss, makes an entry whose Generate runs the layout
 * once. Positions are stored relative to the layout origin, and the query methods add the offset
 * GetTextOffset computes for the caller's rectangle, so one entry serves many rectangles. Render
 * streams vertices at first and uses static buffers later. GarbageCollect and FlushCache delete
 * entries, and pointers obtained from Get end with them.
 */
#include "Modules/TextRendering/Public/TextMeshGenerator.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/UnicodeConversion.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexChannelsInfo.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#define TRELM_LOG_SOURCE "Modules/TextRendering/Public/TextMeshGeneratorImpl"

namespace TextRendering
{
namespace
{
    constexpr int32_t kMaxCursorIndex = 16382;

    std::vector<TextMeshGenerator*>& Cache()
    {
        // Constructed on the first call, so the list does not depend on the order in which globals
        // are initialised.
        static std::vector<TextMeshGenerator*> s_Cache;
        return s_Cache;
    }

    int32_t s_DefaultFont = 0;

    Font* DefaultFont()
    {
        // Zero means that no default font has been found yet, and the lookup is then repeated.
        if (s_DefaultFont == 0)
            if (Font* font = Font::GetDefault())
                s_DefaultFont = font->GetInstanceID();
        return PPtr<Font>(s_DefaultFont);
    }

    // Position, colour and one texture coordinate: TextVertex.
    VertexChannelsInfo TextVertexChannels()
    {
        VertexChannelsInfo channels = {};
        // The second number of each row is a byte offset: position takes bytes 0 to 11, colour 12
        // to 15 and the texture coordinate 16 to 23. The rows must agree with TextVertex, whose
        // bytes Render copies unchanged.
        channels.channels[0] = {0, 0, 0, 3};
        channels.channels[3] = {0, 12, 2, 4};
        channels.channels[4] = {0, 16, 0, 2};
        return channels;
    }

    int32_t CurrentFrame()
    {
        return GetTimeSource().GetFrameCount();
    }
}

TextMeshGenerator::TextMeshGenerator()
    : m_Vertices(kMemFont), m_QuadCounts(kMemFont), m_Text(kMemFont), m_Hidden(kMemFont), m_CursorPositions(kMemFont),
      m_LinkRects(kMemFont)
{
}

TextMeshGenerator::~TextMeshGenerator()
{
    // The buffers can be handed back only while a device exists, so that is asked before
    // GetGfxDevice.
    if ((m_VertexBuffer != nullptr || m_IndexBuffer != nullptr) && IsGfxDeviceValid())
    {
        GfxDevice& device = GetGfxDevice();
        if (m_VertexBuffer != nullptr)
            device.DeleteBuffer(m_VertexBuffer);
        if (m_IndexBuffer != nullptr)
            device.DeleteBuffer(m_IndexBuffer);
    }
}

// Expects settings already normalised by Get, because the entry stores the normalised font size,
// style and alignment. The maximum age is not compared: a hit keeps the age limit of the request
// that made the entry.
bool TextMeshGenerator::Matches(int32_t font, const uint16_t* text, int32_t length, const TextMeshSettings& s) const
{
    if (m_Font != font)
        return false;
    // An entry found through kAnyTextAnchor keeps its own anchor, which GetTextOffset goes on
    // using.
    if (s.anchor != kAnyTextAnchor && (m_Anchor != s.anchor || m_Alignment != s.alignment))
        return false;
    if (m_Width != s.width || m_TabSize != s.tabSize || m_LineSpacing != s.lineSpacing)
        return false;
    if (int32_t(m_Text.size()) != length || (length > 0 && std::memcmp(m_Text.data(), text, size_t(length) * 2) != 0))
        return false;
    // Colour is part of the key because it goes into the layout's vertices; the same text in two
    // colours needs two entries.
    return m_FontSize == s.fontSize && m_PixelsPerUnit == s.pixelsPerUnit && m_Style == s.style && m_RichText == s.richText &&
           m_PixelCorrect == s.pixelCorrect && std::memcmp(&m_Color, &s.color, sizeof(m_Color)) == 0;
}

TextMeshGenerator* TextMeshGenerator::Get(const uint16_t* text, int32_t length, Font* font, const TextMeshSettings& requested)
{
    if (font == nullptr)
        font = DefaultFont();
    if (font == nullptr)
        return nullptr;
    length = std::max(length, 0);
    TextMeshSettings settings = requested;
    // Noted before the values are replaced below, since the warning depends on what was asked for.
    const bool overrides = settings.fontSize != 0 || settings.style != 0;
    const bool dynamic = font->GetDynamic();
    // For a font that is not dynamic, size and style become 0, so requests differing only in those
    // share one entry. For a dynamic font, sizes above kMaxFontSize share the entry of that size.
    settings.fontSize = dynamic ? std::min(settings.fontSize, kMaxFontSize) : 0;
    settings.style = dynamic ? settings.style : 0;
    // Resolved before the search so that equal layouts match. Anchor 5 gives 5 % 3 = 2, the column
    // GetTextOffset places at the right edge. Anchor 9 is outside the range and leaves the
    // alignment as it is.
    if (settings.alignment == TextAlignment::FromAnchor && settings.anchor >= 0 && settings.anchor <= 8)
        settings.alignment = static_cast<TextAlignment>(settings.anchor % 3);

    const int32_t fontID = font->GetInstanceID();
    for (TextMeshGenerator* entry : Cache())
        if (entry->Matches(fontID, text, length, settings))
        {
            // This stamp is what keeps a string in use from being collected.
            entry->m_LastUsedFrame = CurrentFrame();
            return entry;
        }
    // Reached only on a miss, so a string requested every frame warns once for as long as its
    // entry lives.
    if (overrides && !dynamic)
        TRELM_WARNING_OBJECT(fontID, "Font size and style overrides are only supported for dynamic fonts.");

    TextMeshGenerator* entry = TRELM_NEW(TextMeshGenerator, kMemFont)();
    entry->m_Font = fontID;
    entry->m_Anchor = settings.anchor == kAnyTextAnchor ? 0 : settings.anchor;
    entry->m_Alignment = settings.alignment;
    entry->m_PixelCorrect = settings.pixelCorrect;
    entry->m_Width = settings.width;
    entry->m_TabSize = settings.tabSize;
    entry->m_LineSpacing = settings.lineSpacing;
    entry->m_RichText = settings.richText;
    entry->m_FontSize = settings.fontSize;
    entry->m_PixelsPerUnit = settings.pixelsPerUnit;
    entry->m_Style = settings.style;
    entry->m_Color = settings.color;
    entry->m_MaxAge = settings.maxAge;
    // The text is copied because the entry outlives the caller's buffer; ApplyToMesh, for one,
    // passes temporary memory.
    entry->m_Text.resize_uninitialized(size_t(length));
    if (length > 0)
        std::memcpy(entry->m_Text.data(), text, size_t(length) * 2);
    // Generate reads nothing but the entry's fields, so they must all be set by now.
    entry->Generate();
    entry->m_LastUsedFrame = CurrentFrame();
    Cache().push_back(entry);
    return entry;
}

void TextMeshGenerator::Generate()
{
    Font* font = PPtr<Font>(m_Font);
    // The entry then stays empty: no materials to draw, and cursor queries return the bare offset.
    if (font == nullptr)
        return;
    TextLayoutSettings layout;
    layout.fontSize = m_FontSize;
    layout.style = m_Style;
    layout.color = m_Color;
    // Only the width can limit the layout; the height is unbounded.
    layout.extents = Vector2f(m_Width, FLT_MAX);
    layout.richText = m_RichText;
    layout.scaleFactor = 1;
    layout.lineSpacing = m_LineSpacing;
    layout.pixelsPerUnit = m_PixelsPerUnit;
    layout.bestFitRatio = 1;
    layout.alignment = m_Alignment;
    // The fraction is dropped here but not in Matches, so tab sizes 4 and 4.5 give the same layout
    // in two entries.
    layout.tabSize = int32_t(m_TabSize);
    layout.pixelCorrect = m_PixelCorrect;
    layout.generateOutOfBounds = false;
    layout.alignByGeometry = false;
    // The builder writes the vertices straight into m_Vertices. Its other results are copied out
    // below, since the builder ends with this call.
    TextLayoutBuilder builder(m_Text.data(), int32_t(m_Text.size()), *font, layout, m_Vertices, kMemTempAlloc);
    builder.Prepare();
    builder.Layout();
    // Quads of one material must lie together: Render and the mesh's submeshes find a material's
    // first quad by adding up the counts before it.
    builder.CompactByMaterial();
    builder.ComputeLinkRects();
    m_Bounds = builder.GetBounds();
    m_CursorPositions.assign(builder.GetCursorPositions());
    m_QuadCounts.resize_uninitialized(size_t(builder.GetMaterialCount()));
    for (int32_t m = 0; m < builder.GetMaterialCount(); ++m)
        m_QuadCounts[size_t(m)] = builder.GetMaterialCharacterCount(m);
    m_Hidden.assign(builder.GetHiddenCharacters());
    m_LinkRects.assign(builder.GetLinkRects());
}

Vector2f TextMeshGenerator::GetTextOffset(const Rectf& rect) const
{
    // Anchors count row by row, three to a row. Anchor 7 is column 1, row 2: in a rectangle at
    // (10, 20) of 100 by 50, with text 20 high, the offset is (60, 50). The text's width plays no
    // part, so x is a line of the rectangle and not the text's left edge.
    const int32_t column = m_Anchor % 3;
    const int32_t row = m_Anchor / 3;
    const float height = m_Bounds.height;
    float x = rect.x, y = rect.y;
    if (column == 1)
        x = rect.x + rect.width / 2;
    else if (column == 2)
        x = rect.x + rect.width;
    if (row == 1)
        y = rect.y + (rect.height - height) / 2;
    else if (row == 2)
        y = rect.y + rect.height - height;
    if (m_PixelCorrect)
    {
        // Rounds to the nearest whole number with halves going up: 2.5 becomes 3 and -2.5 becomes
        // -2.
        x = std::floor(x + 0.5f);
        y = std::floor(y + 0.5f);
    }
    return Vector2f(x, y);
}

Vector2f TextMeshGenerator::GetCursorPosition(const Rectf& rect, int32_t index) const
{
    const Vector2f offset = GetTextOffset(rect);
    if (m_CursorPositions.empty())
        return offset;
    // The last term keeps the index inside the array even when there are fewer cursor positions
    // than characters.
    index = index < 0 ? 0 : std::min({index, int32_t(m_Text.size()), kMaxCursorIndex, int32_t(m_CursorPositions.size()) - 1});
    const Vector2f& position = m_CursorPositions[size_t(index)];
    return Vector2f(position.x + offset.x, position.y + offset.y);
}

// A binary search that needs the cursor positions ordered by line, downwards, and by x within a
// line. It first narrows down to the line containing the point, then to the position whose
// neighbours are farther away.
int32_t TextMeshGenerator::GetCursorIndexAtPosition(const Rectf& rect, const Vector2f& point) const
{
    const Vector2f offset = GetTextOffset(rect);
    const Vector2f p(point.x - offset.x, point.y - offset.y);
    Font* font = PPtr<Font>(m_Font);
    float lineHeight = font != nullptr ? font->GetLineSpacing() : 0.0f;
    // Scales the spacing to the size laid out: spacing 20 at font size 16 becomes 40 for size 32.
    // A zero on either side leaves the font's own spacing.
    if (font != nullptr && m_FontSize != 0 && font->GetFontSize() != 0)
        lineHeight = font->GetLineSpacing() * float(std::min(m_FontSize, kMaxFontSize)) / float(font->GetFontSize());
    if (m_PixelCorrect)
        lineHeight = std::floor(lineHeight + 0.5f);
    const dynamic_array<Vector2f>& pos = m_CursorPositions;
    const int32_t last = int32_t(pos.size()) - 1;
    int32_t low = 0, high = last;
    while (low <= high)
    {
        const int32_t mid = (low + high) >> 1;
        const float y = pos[size_t(mid)].y;
        // A line covers the heights from its y up to, but not including, y + lineHeight. With
        // height 20 and p.y 25, the line at 0 is too early, the one at 40 too late, and the one at
        // 20 matches.
        if (y <= p.y - lineHeight)
            low = mid + 1;
        else if (y > p.y)
            high = mid - 1;
        else
        {
            const Vector2f& right = pos[size_t(std::min(mid + 1, last))];
            // A neighbour on another line is replaced by a far x, so the first and last positions
            // of a line also take points well beyond its ends. With neighbours at 20 and 40, a
            // position at 30 is returned for x from 25 to 35.
            const float rightX = right.y == y ? right.x : 10000.0f;
            if ((pos[size_t(mid)].x + rightX) * 0.5f < p.x)
            {
                low = mid + 1;
                continue;
            }
            const Vector2f& left = pos[size_t(std::max(mid - 1, 0))];
            const float leftX = left.y == y ? left.x : -10000.0f;
            if ((pos[size_t(mid)].x + leftX) * 0.5f > p.x)
                high = mid - 1;
            else
                return mid;
        }
    }
    // No position matched, and high is the one just before the gap: the last one for a point below
    // the text, or -1 for a point above it or an empty list, which becomes 0.
    return std::max(high, 0);
}

core::string TextMeshGenerator::GetSelectedText(int32_t a, int32_t b) const
{
    const int32_t length = int32_t(m_Text.size());
    // The ends may come in either order and lie outside the text; a range wholly outside gives an
    // empty string.
    const int32_t first = std::clamp(std::min(a, b), 0, length);
    const int32_t end = std::clamp(std::max(a, b), 0, length);
    dynamic_array<uint16_t> units(kMemTempAlloc);
    for (int32_t i = first; i < end; ++i)
        if (std::find(m_Hidden.begin(), m_Hidden.end(), i) == m_Hidden.end())
            units.push_back(m_Text[size_t(i)]);
    core::string bytes;
    // Three bytes a unit is the most UTF-8 needs, as a surrogate pair takes four bytes for two
    // units. The string is cut to the real count afterwards.
    bytes.resize(units.size() * 3);
    size_t count = 0;
    ConvertUTF16toUTF8(units.data(), units.size(), bytes.data(), &count);
    bytes.resize(count);
    return bytes;
}

dynamic_array<Rectf> TextMeshGenerator::GetLinkRects(const Rectf& rect) const
{
    const Vector2f offset = GetTextOffset(rect);
    dynamic_array<Rectf> rects(kMemTempAlloc);
    for (const Rectf& link : m_LinkRects)
        rects.push_back(Rectf(link.x + offset.x, link.y + offset.y, link.width, link.height));
    return rects;
}

bool TextMeshGenerator::CreateGPUBuffers(GfxDevice& device)
{
    if (m_VertexBuffer != nullptr)
        return true;
    // More vertices than 16-bit indices can address, or none at all, get no buffers, and Render
    // goes on streaming.
    if (m_Vertices.size() > kMaxTextMeshVertices || m_Vertices.empty())
        return false;
    GfxBufferDesc vertexDesc;
    vertexDesc.size = uint32_t(m_Vertices.size() * sizeof(TextVertex));
    vertexDesc.target = kGfxBufferTargetVertex;
    vertexDesc.usage = kGfxBufferUsageStatic;
    vertexDesc.stride = sizeof(TextVertex);
    GfxBuffer* vertices = device.CreateBuffer(vertexDesc);
    if (vertices == nullptr)
        return false;
    device.UpdateBuffer(vertices, m_Vertices.data(), 0);
    const uint32_t quads = uint32_t(m_Vertices.size() / 4);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    indices.resize_uninitialized(size_t(quads) * 6);
    WriteQuadIndices(indices.data(), quads, 0);
    GfxBufferDesc indexDesc;
    indexDesc.size = uint32_t(indices.size() * 2);
    indexDesc.target = kGfxBufferTargetIndex;
    indexDesc.usage = kGfxBufferUsageStatic;
    indexDesc.stride = 2;
    GfxBuffer* indexBuffer = device.CreateBuffer(indexDesc);
    if (indexBuffer == nullptr)
    {
        device.DeleteBuffer(vertices);
        return false;
    }
    device.UpdateBuffer(indexBuffer, indices.data(), 0);
    // The members are set only once both buffers exist, so a non-null vertex buffer implies an
    // index buffer, as the test at the top assumes.
    m_VertexBuffer = vertices;
    m_IndexBuffer = indexBuffer;
    return true;
}

void TextMeshGenerator::Render(GfxDevice& device, int32_t material)
{
    if (material < 0 || material >= GetMaterialCount() || m_QuadCounts[size_t(material)] == 0)
        return;
    uint32_t first = 0;
    for (int32_t m = 0; m < material; ++m)
        first += uint32_t(m_QuadCounts[size_t(m)]);
    const uint32_t quads = uint32_t(m_QuadCounts[size_t(material)]);
    VertexDeclaration* declaration = device.GetVertexDeclaration(TextVertexChannels());
    // The flag belongs to the entry and not to a material, so with two materials the second one
    // drawn can already create the buffers. If creation fails, the draw falls through to streaming
    // and creation is tried again next time.
    if (m_DrawnOnce && CreateGPUBuffers(device))
    {
        VertexStreamSource stream;
        stream.buffer = m_VertexBuffer;
        stream.stride = sizeof(TextVertex);
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangles;
        // Six indices of two bytes make 12 bytes a quad: with 5 quads before this material, the
        // range starts at byte 60 and vertex 20.
        range.firstIndexByte = first * 12;
        range.indexCount = quads * 6;
        range.firstVertex = first * 4;
        range.vertexCount = quads * 4;
        device.DrawBuffers(m_IndexBuffer, 2, &stream, 1, &range, 1, declaration);
        return;
    }
    DynamicVBO* vbo = device.GetDynamicVBO();
    void* out = nullptr;
    void* indices = nullptr;
    // Drawn as quads with no indices requested, so only vertices are copied.
    if (vbo == nullptr || !vbo->GetChunk(sizeof(TextVertex), quads * 4, 0, kPrimitiveQuads, &out, &indices))
        return;
    std::memcpy(out, m_Vertices.data() + size_t(first) * 4, size_t(quads) * 4 * sizeof(TextVertex));
    vbo->ReleaseChunk(quads * 4, 0);
    vbo->DrawChunk(declaration);
    // Set only after a chunk was really drawn; a failed GetChunk leaves the entry streaming.
    m_DrawnOnce = true;
}

void TextMeshGenerator::GarbageCollect()
{
    std::vector<TextMeshGenerator*>& cache = Cache();
    const int32_t frame = CurrentFrame();
    // Runs backwards so that erasing does not shift entries still to be visited. With a maximum
    // age of 5 and last use in frame 100, an entry survives frame 105 and is deleted in frame 106.
    for (size_t i = cache.size(); i-- > 0;)
        if (cache[i]->m_MaxAge < frame - cache[i]->m_LastUsedFrame)
        {
            TRELM_DELETE(cache[i], kMemFont);
            cache.erase(cache.begin() + std::ptrdiff_t(i));
        }
}

void TextMeshGenerator::FlushCache()
{
    std::vector<TextMeshGenerator*>& cache = Cache();
    for (TextMeshGenerator* entry : cache)
        TRELM_DELETE(entry, kMemFont);
    // The list holds dangling pointers after the loop and must be emptied before Get searches it
    // again.
    cache.clear();
}

size_t TextMeshGenerator::GetCacheSize()
{
    return Cache().size();
}
}
