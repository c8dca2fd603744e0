#pragma once
// The fixed texts the text generator logs. Each takes one format argument: the font (whose name
// the formatter writes).
namespace TrelmEngine::TextRenderingTexts
{
inline constexpr const char* kSizeOrStyleOnFixedFont =
    "Font size and style overrides are only supported for dynamic fonts. Font '{0}' is not dynamic.";
inline constexpr const char* kBestFitOnFixedFont = "Best fit is only supported for dynamic fonts. Font '{0}' is not dynamic.";
inline constexpr const char* kPopulateSizeOnFixedFont = "Font '{0}' is not dynamic, which is required to override its size";
inline constexpr const char* kPopulateStyleOnFixedFont = "Font '{0}' is not dynamic, which is required to override its style";
} // namespace TrelmEngine::TextRenderingTexts
