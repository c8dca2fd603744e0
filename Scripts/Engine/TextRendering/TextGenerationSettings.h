#pragma once
// TrelmEngine.TextGenerationSettings: every layout parameter of one text generation, and the
// equality the text generator's cache uses (approximate for the floats; the lines-outside-box
// switch is not compared). Any thread.
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Engine/TextRendering/TextEnums.h"

namespace TrelmEngine
{
class Font;

struct TextGenerationSettings
{
    TARNIX_VALUE_TYPE(TextGenerationSettings)
    Font* font;
    Color color;
    // 0: the font's own size.
    int32_t fontSize;
    float lineSpacing;
    bool richText;
    float scaleFactor;
    FontStyle fontStyle;
    TextAnchor textAnchor;
    bool alignToGlyphBounds;
    bool bestFit;
    int32_t bestFitMinSize;
    int32_t bestFitMaxSize;
    bool boundsFromText;
    VerticalWrapMode heightOverflow;
    HorizontalWrapMode widthOverflow;
    Vector2 layoutSize;
    Vector2 pivot;
    bool keepLinesOutsideBox;

    static bool ColorsClose(Color left, Color right);
    static bool VectorsClose(Vector2 left, Vector2 right);
    bool Equals(const TextGenerationSettings& other) const;
};

void RegisterTextGenerationSettings(Tarnix::Image* module);
} // namespace TrelmEngine
