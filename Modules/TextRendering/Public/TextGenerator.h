#pragma once
// TextGenerator: the native object behind the script text generator. Lays a text out for a
// rectangle (the text layout, a best-fit size search, the anchor and pivot placement) and keeps
// the result as UIVertex, UICharInfo and UILineInfo records, y pointing up. Main thread.

#include "Modules/TextRendering/Public/UITextRecords.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

namespace TextRendering
{
class Font;

// Error bits of a populate: those of the glyph lookups (kFontError*), and no font.
constexpr uint32_t kTextGeneratorErrorNoFont = 4;

// The script API's VerticalWrapMode and HorizontalWrapMode, numbered as it numbers them.
enum class VerticalWrapMode : int32_t
{
    kTruncate = 0,
    kOverflow = 1,
};
enum class HorizontalWrapMode : int32_t
{
    kWrap = 0,
    kOverflow = 1,
};

// The script record TextGenerationSettings, the font apart.
struct TextGenerationSettings
{
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    int32_t fontSize = 0;
    float scaleFactor = 1;
    float lineSpacing = 1;
    int32_t fontStyle = 0;
    bool richText = true;
    bool resizeTextForBestFit = false;
    int32_t resizeTextMinSize = 10;
    int32_t resizeTextMaxSize = 40;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::kTruncate;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::kWrap;
    bool updateBounds = false;
    int32_t textAnchor = 0;         // 3 x row + column
    Vector2f generationExtents = Vector2f(0, 0);
    Vector2f pivot = Vector2f(0, 0);
    bool generateOutOfBounds = false;
    bool alignByGeometry = false;
};

class TextGenerator
{
public:
    TextGenerator();

    // text: UTF-8. Clears the populated flag first; without a font sets kTextGeneratorErrorNoFont
    // and keeps the previous results. The populated flag.
    bool Populate(const char* text, size_t length, Font* font, const TextGenerationSettings& settings, uint32_t& errors);

    const dynamic_array<UIVertex>& GetVertices() const { return m_Vertices; }
    const dynamic_array<UICharInfo>& GetCharacters() const { return m_Characters; }
    const dynamic_array<UILineInfo>& GetLines() const { return m_Lines; }
    // 0 while not populated.
    int32_t GetCharacterCount() const { return m_Populated ? int32_t(m_Characters.size()) : 0; }
    int32_t GetLineCount() const { return m_Populated ? int32_t(m_Lines.size()) : 0; }
    bool IsPopulated() const { return m_Populated; }
    // (0, 0, width, height).
    Vector2f GetExtents() const { return m_Extents; }
    int32_t GetFontSizeUsedForBestFit() const { return m_FontSizeUsedForBestFit; }

private:
    dynamic_array<UIVertex> m_Vertices;
    dynamic_array<UICharInfo> m_Characters;
    dynamic_array<UILineInfo> m_Lines;
    bool m_Populated = false;
    Vector2f m_Extents = Vector2f(0, 0);
    int32_t m_FontSizeUsedForBestFit = 0;
};
}
