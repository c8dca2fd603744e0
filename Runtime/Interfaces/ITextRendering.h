#pragma once
// ITextRendering: the text rendering module as other modules reach it (the immediate-mode GUI
// measures, draws and hit-tests its strings through it). Generators are the module's cached
// text meshes, owned by its cache and valid until the next frame's collection; callers keep
// no generator across frames. Main thread.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Interfaces/TextAlignment.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxDevice;

namespace TextRendering
{
class TextMeshGenerator;

class ITextRendering
{
public:
    virtual ~ITextRendering() {}
    // text: UTF-16 units. font: a font's instance ID, 0 for the built-in font. Null without any
    // font.
    virtual TextMeshGenerator* GetTextMeshGenerator(const uint16_t* text, int32_t length, int32_t font, int32_t anchor,
        TextAlignment alignment, bool richText, bool pixelCorrect, ColorRGBA32 color, int32_t fontSize, float width, float tabSize,
        float lineSpacing, float pixelsPerUnit, int32_t style, int32_t maxAge) = 0;
    virtual Vector2f GetCursorPixelPosition(TextMeshGenerator& generator, const Rectf& rect, int32_t index) = 0;
    virtual int32_t GetCursorStringIndex(TextMeshGenerator& generator, const Rectf& rect, const Vector2f& point) = 0;
    virtual void FlushTextMeshCache() = 0;
    virtual int32_t GetCharacterIndexAtWidth(int32_t font, const uint16_t* text, int32_t length, int32_t size, int32_t style,
        float width) = 0;
    // UTF-8.
    virtual core::string GetSelectedText(TextMeshGenerator& generator, int32_t start, int32_t end) = 0;
    virtual dynamic_array<Rectf> GetLinkRects(TextMeshGenerator& generator, const Rectf& rect) = 0;

    // What drawing a generator needs of it: its bounds and anchor, its font's texture (instance
    // ID, 0 when gone) and its draw per material.
    virtual Rectf GetBounds(const TextMeshGenerator& generator) = 0;
    virtual int32_t GetAnchor(const TextMeshGenerator& generator) = 0;
    virtual int32_t GetFontTexture(const TextMeshGenerator& generator) = 0;
    virtual int32_t GetMaterialCount(const TextMeshGenerator& generator) = 0;
    virtual void Render(TextMeshGenerator& generator, GfxDevice& device, int32_t material) = 0;
    // Whether the instance ID names a live font, and its own size and line spacing.
    virtual bool GetFontMetrics(int32_t font, int32_t& fontSize, float& lineSpacing) = 0;
    // The built-in font's instance ID, 0 when the built-in resources lack it.
    virtual int32_t GetBuiltinFont() = 0;
};
}
