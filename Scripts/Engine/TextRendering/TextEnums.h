#pragma once
// The text-rendering module's enumerations: font styles, text anchors, the wrap modes and the
// layout error flags of a text generation. Any thread.
#include "Platform/Tarnix/Object.h"

#include <cstdint>

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
enum class FontStyle : int32_t
{
    Normal = 0,
    Bold = 1,
    Italic = 2,
    BoldAndItalic = 3,
};
TARNIX_ENUM(FontStyle)

enum class TextAnchor : int32_t
{
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};
TARNIX_ENUM(TextAnchor)

enum class HorizontalWrapMode : int32_t
{
    Wrap = 0,
    Overflow = 1,
};
TARNIX_ENUM(HorizontalWrapMode)

enum class VerticalWrapMode : int32_t
{
    Truncate = 0,
    Overflow = 1,
};
TARNIX_ENUM(VerticalWrapMode)

// Flags.
enum class TextLayoutError : int32_t
{
    None = 0,
    SizeOnFixedFont = 1,
    StyleOnFixedFont = 2,
    MissingFont = 4,
};
TARNIX_ENUM(TextLayoutError)

void RegisterTextEnums(Tarnix::Image* module);
} // namespace TrelmEngine
