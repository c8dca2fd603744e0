#pragma once
// TextMeshGenerator: one laid-out string in a global cache with the settings that made it. The
// immediate-mode GUI asks for the same strings every frame: Get returns the matching entry or
// lays out a new one; entries not asked for within their maximum age in frames are deleted once
// a frame (GarbageCollect). An entry answers cursor, selection and link questions and draws its
// quads per material: the first draw streams through the device's dynamic vertex buffer, later
// draws use buffers of its own. Main thread.

#include "Modules/TextRendering/Public/TextLayoutBuilder.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxBuffer;
class GfxDevice;
class Mesh;

namespace TextRendering
{
class Font;

// Anchor 9 on request: any anchor and alignment match; stored as 0.
constexpr int32_t kAnyTextAnchor = 9;
constexpr uint32_t kMaxTextMeshVertices = 65536;

struct TextMeshSettings
{
    int32_t anchor = 0;
    TextAlignment alignment = TextAlignment::Left;
    bool richText = true;
    bool pixelCorrect = true;
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    int32_t fontSize = 0;
    float width = 0;         // wrap width; 0: none
    float tabSize = 4;
    float lineSpacing = 1;
    float pixelsPerUnit = 1;
    int32_t style = 0;
    int32_t maxAge = 5;      // frames
};

class TextMeshGenerator
{
public:
    // The cache entry for the text (length UTF-16 units) in font (null: the default font) with
    // the settings; the cache owns it. Null without any font.
    static TextMeshGenerator* Get(const uint16_t* text, int32_t length, Font* font, const TextMeshSettings& settings);
    // Deletes the entries older than their maximum age.
    static void GarbageCollect();
    static void FlushCache();
    static size_t GetCacheSize();

    // Entries are made by Get.
    TextMeshGenerator();
    ~TextMeshGenerator();
    TextMeshGenerator(const TextMeshGenerator&) = delete;
    TextMeshGenerator& operator=(const TextMeshGenerator&) = delete;

    // The layout origin inside rect for the entry's anchor.
    Vector2f GetTextOffset(const Rectf& rect) const;
    // Of index clamped to [0, min(length, 16382)], plus the offset.
    Vector2f GetCursorPosition(const Rectf& rect, int32_t index) const;
    // The index of the character nearest to point.
    int32_t GetCursorIndexAtPosition(const Rectf& rect, const Vector2f& point) const;
    // The characters of [min(a, b), max(a, b)) outside tags, as UTF-8.
    core::string GetSelectedText(int32_t a, int32_t b) const;
    // The link rectangles moved by the offset.
    dynamic_array<Rectf> GetLinkRects(const Rectf& rect) const;
    // Draws the quads of one material with the pass set up by the caller.
    void Render(GfxDevice& device, int32_t material);
    // Appends six 16-bit indices a quad, from baseVertex on, to the mesh's index list (16-bit);
    // false with the 64K error, the mesh untouched, when the last vertex passes 65,536.
    bool AppendQuadIndices(Mesh& mesh, uint32_t baseVertex) const;

    const Rectf& GetBounds() const { return m_Bounds; }
    int32_t GetAnchor() const { return m_Anchor; }
    const dynamic_array<TextVertex>& GetVertices() const { return m_Vertices; }
    const dynamic_array<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
    int32_t GetMaterialCount() const { return int32_t(m_QuadCounts.size()); }
    int32_t GetQuadCount(int32_t material) const { return m_QuadCounts[size_t(material)]; }
    int32_t GetFontInstanceID() const { return m_Font; }
    bool HasGPUBuffers() const { return m_VertexBuffer != nullptr; }

private:
    bool Matches(int32_t font, const uint16_t* text, int32_t length, const TextMeshSettings& settings) const;
    void Generate();
    bool CreateGPUBuffers(GfxDevice& device);

    dynamic_array<TextVertex> m_Vertices;
    dynamic_array<int32_t> m_QuadCounts;
    int32_t m_Font = 0;
    Rectf m_Bounds = Rectf(0, 0, 0, 0);
    int32_t m_Anchor = 0;
    bool m_PixelCorrect = true;
    bool m_DrawnOnce = false;
    GfxBuffer* m_VertexBuffer = nullptr;
    GfxBuffer* m_IndexBuffer = nullptr;
    float m_Width = 0;
    TextAlignment m_Alignment = TextAlignment::Left;
    float m_LineSpacing = 1;
    float m_TabSize = 4;
    bool m_RichText = true;
    int32_t m_FontSize = 0;
    float m_PixelsPerUnit = 1;
    int32_t m_Style = 0;
    ColorRGBA32 m_Color = ColorRGBA32(255, 255, 255, 255);
    dynamic_array<uint16_t> m_Text;
    dynamic_array<int32_t> m_Hidden;
    dynamic_array<Vector2f> m_CursorPositions;
    dynamic_array<Rectf> m_LinkRects;
    int32_t m_LastUsedFrame = 0;
    int32_t m_MaxAge = 5;
};

// Six 16-bit indices a quad, (b + 1, b + 2, b, b + 2, b + 3, b).
void WriteQuadIndices(uint16_t* out, uint32_t quadCount, uint32_t baseVertex);
}
