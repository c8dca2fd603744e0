#pragma once
// TrelmEngine.CharacterInfo: one glyph as the font system writes it (field order and widths are
// the native layout), with the metrics and texture corners derived from it. A flipped glyph is
// stored rotated in the texture: its bottom-right and top-left corners trade places. Any thread.
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Engine/TextRendering/TextEnums.h"

namespace TrelmEngine
{
struct CharacterInfo
{
    TARNIX_VALUE_TYPE(CharacterInfo)
    int32_t index;
    Rect uv;
    // Relative to the pen; the height is negative (y the top edge).
    Rect vert;
    float width;
    // 0: the font's own size.
    int32_t size;
    FontStyle style;
    bool flipped;

    // The advance width rounded to the nearest integer, halves away from zero.
    int32_t GetAdvance() const;
    int32_t GetMinX() const { return static_cast<int32_t>(vert.x); }
    int32_t GetMaxX() const { return static_cast<int32_t>(vert.x + vert.width); }
    int32_t GetMinY() const { return static_cast<int32_t>(vert.y + vert.height); }
    int32_t GetMaxY() const { return static_cast<int32_t>(vert.y); }
    Vector2 GetRawUvBottomLeft() const { return {uv.x, uv.y}; }
    Vector2 GetRawUvBottomRight() const { return {uv.x + uv.width, uv.y}; }
    Vector2 GetRawUvTopRight() const { return {uv.x + uv.width, uv.y + uv.height}; }
    Vector2 GetRawUvTopLeft() const { return {uv.x, uv.y + uv.height}; }
    Vector2 GetUvBottomLeft() const { return GetRawUvBottomLeft(); }
    Vector2 GetUvBottomRight() const { return flipped ? GetRawUvTopLeft() : GetRawUvBottomRight(); }
    Vector2 GetUvTopRight() const { return GetRawUvTopRight(); }
    Vector2 GetUvTopLeft() const { return flipped ? GetRawUvBottomRight() : GetRawUvTopLeft(); }
};
static_assert(sizeof(CharacterInfo) == 52 && offsetof(CharacterInfo, width) == 36 && offsetof(CharacterInfo, flipped) == 48);

void RegisterCharacterInfo(Tarnix::Image* module);
} // namespace TrelmEngine
