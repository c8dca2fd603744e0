/*
 * Lays a UTF-8 text out for a rectangle, placed by anchor and pivot, and keeps the result as
 * script records. Populate fixes the extents and the pixel size, converts the text to UTF-16 and
 * runs a fresh TextLayoutBuilder for each size it tries, Prepare before Layout. With best fit a
 * binary search picks the size, and records are taken from the last pass alone. The layout's y
 * grows downwards from the first line's top and its x is relative to the alignment, so the closing
 * steps shift both and flip y.
 */
#include "Modules/TextRendering/Public/TextGenerator.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/Public/TextLayoutBuilder.h"
#include "Runtime/Core/Containers/UnicodeConversion.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace TextRendering
{
namespace
{
    // Slack for texts exactly as large as the rectangle. It also turns a width of 0 into a
    // positive one, which keeps wrapping on, as the builder does not wrap at widths of 0 or less.
    constexpr float kExtentsEpsilon = 0.0001f;

    // Whole pixels in [0, 500] (NaN gives 0).
    int32_t ClampedPixels(float value)
    {
        const float pixels = std::floor(value);
        // The limit is applied before the cast because converting a float outside the int32_t
        // range is undefined. NaN fails the comparison and takes the 0 branch.
        return pixels > 0 ? int32_t(std::min(pixels, float(kMaxFontSize))) : 0;
    }
}

TextGenerator::TextGenerator() : m_Vertices(kMemDynamicArray), m_Characters(kMemDynamicArray), m_Lines(kMemDynamicArray)
{
}

bool TextGenerator::Populate(const char* text, size_t length, Font* font, const TextGenerationSettings& settings, uint32_t& errors)
{
    errors = 0;
    m_Populated = false;
    if (font == nullptr)
    {
        errors = kTextGeneratorErrorNoFont;
        return false;
    }
    const int32_t anchor = settings.textAnchor;
    const bool anchored = anchor >= 0 && anchor <= 8;
    const int32_t column = anchored ? anchor % 3 : 0;
    const int32_t row = anchored ? anchor / 3 : -1;
    // A script's NaN or infinite scale would make NaN extents; the layout warns and uses 1.
    const float scale = std::isfinite(settings.scaleFactor) ? settings.scaleFactor : 1.0f;
    Vector2f extents(settings.generationExtents.x * scale + kExtentsEpsilon, settings.generationExtents.y * scale + kExtentsEpsilon);
    Vector2f layoutExtents = extents;
    if (settings.horizontalOverflow == HorizontalWrapMode::kOverflow)
        layoutExtents.x = FLT_MAX;
    if (settings.verticalOverflow == VerticalWrapMode::kOverflow)
        layoutExtents.y = FLT_MAX;

    int32_t fontSize = settings.fontSize;
    // A static font keeps 0 here, which the builder reads as the font's own size; the size then
    // published is 0 too.
    if (fontSize == 0)
        fontSize = font->GetDynamic() ? font->GetFontSize() : 0;
    const int32_t requested = ClampedPixels(float(fontSize) * scale);
    // With both directions overflowing there is no limit to fit against, so the requested size
    // stands.
    const bool bestFit = settings.resizeTextForBestFit && !(settings.horizontalOverflow == HorizontalWrapMode::kOverflow && settings.verticalOverflow == VerticalWrapMode::kOverflow);
    int32_t low = 0, high = 0, start = requested;
    if (bestFit)
    {
        low = ClampedPixels(float(settings.resizeTextMinSize) * scale);
        // The larger of the two limits is the upper end, so a maximum below the minimum gives a
        // one-size range rather than an inverted one.
        high = ClampedPixels(float(std::max(settings.resizeTextMinSize, settings.resizeTextMaxSize)) * scale);
        start = requested < low ? low : std::min(requested, high);
    }

    dynamic_array<uint16_t> units(kMemTempAlloc);
    // One unit per byte is enough: well-formed UTF-8 takes one to three bytes for one unit and
    // four bytes for two.
    units.resize_uninitialized(length);
    size_t unitCount = 0;
    if (length != 0)
        ConvertUTF8toUTF16(text, length, units.data(), &unitCount);

    TextLayoutSettings layout;
    layout.fontSize = start;
    layout.style = settings.fontStyle;
    layout.color = settings.color;
    layout.extents = layoutExtents;
    layout.richText = settings.richText;
    layout.scaleFactor = settings.scaleFactor;
    layout.lineSpacing = settings.lineSpacing;
    layout.pixelsPerUnit = 1;
    layout.alignment = static_cast<TextAlignment>(column);
    layout.tabSize = 4;
    layout.pixelCorrect = true;
    layout.generateOutOfBounds = settings.generateOutOfBounds;
    layout.alignByGeometry = settings.alignByGeometry;

    dynamic_array<TextVertex> vertices(kMemTempAlloc);
    int32_t size = start;
    for (;;)
    {
        // The builder multiplies both the base size and the sizes in tags by this ratio. With a
        // start of 10 and a size of 25 it is 2.5, so <size=20> is laid out at 50 when the scale is
        // 1.
        layout.bestFitRatio = start != 0 ? float(size) / float(start) : 1.0f;
        vertices.clear();
        TextLayoutBuilder builder(units.data(), int32_t(unitCount), *font, layout, vertices, kMemTempAlloc);
        builder.Prepare();
        const bool fitted = builder.Layout();
        if (bestFit && low < high)
        {
            // Rounding the midpoint up keeps the range shrinking. If the smallest size fails, high
            // drops to low - 1 and the midpoint is low again: 10 and 9 give 10, which the next
            // pass publishes.
            if (fitted)
                low = size;
            else
                high = size - 1;
            size = (low + high + 1) / 2;
            continue;
        }
        errors |= uint32_t(builder.GetErrors());
        m_FontSizeUsedForBestFit = size;
        const Rectf bounds = builder.GetBounds();
        m_Extents.x = settings.updateBounds && settings.horizontalOverflow == HorizontalWrapMode::kOverflow ? bounds.width : extents.x;
        m_Extents.y = settings.updateBounds && settings.verticalOverflow == VerticalWrapMode::kOverflow ? bounds.height : extents.y;
        // A layout that did not fit keeps four vertices for each laid-out character, in text
        // order.
        if (fitted)
            builder.CompactByMaterial();

        // Lines are aligned around x = 0, so a centred text needs half the width added and a
        // right-aligned one the full width.
        const float columnShare = anchored ? float(column) * 0.5f : 0.0f;
        float offsetX = columnShare * m_Extents.x - settings.pivot.x * m_Extents.x;
        float offsetY = 0;
        if (row == 0)
            offsetY = -bounds.y;
        else if (row == 1)
            offsetY = (m_Extents.y - bounds.height) * 0.5f - bounds.y;
        else if (row == 2)
            offsetY = m_Extents.y - (bounds.y + bounds.height);
        offsetY -= (1 - settings.pivot.y) * m_Extents.y;
        offsetX = std::floor(offsetX + 0.5f);
        offsetY = std::floor(offsetY + 0.5f);

        m_Vertices.resize_uninitialized(vertices.size());
        for (size_t i = 0; i < vertices.size(); ++i)
        {
            const TextVertex& v = vertices[i];
            m_Vertices[i] = UIVertex{Vector3f(v.position.x + offsetX, -(v.position.y + offsetY), v.position.z), Vector3f(0, 0, -1),
                Vector4f(1, 0, 0, -1), v.color, v.uv, Vector2f(0, 0), Vector2f(0, 0), Vector2f(0, 0)};
        }
        const dynamic_array<Vector2f>& positions = builder.GetCursorPositions();
        const dynamic_array<float>& widths = builder.GetWidths();
        m_Characters.resize_uninitialized(positions.size());
        for (size_t i = 0; i < positions.size(); ++i)
            m_Characters[i] = UICharInfo{Vector2f(positions[i].x + offsetX, -(positions[i].y + offsetY)), widths[i]};
        const dynamic_array<UILineInfo>& lines = builder.GetLines();
        m_Lines.resize_uninitialized(lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
            m_Lines[i] = UILineInfo{lines[i].startCharIdx, lines[i].height, -(lines[i].topY + offsetY), lines[i].leading};
        break;
    }
    m_Populated = true;
    return true;
}
}
