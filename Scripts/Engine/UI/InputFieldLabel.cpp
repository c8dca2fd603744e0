// The input field's label: the shown string, the range of it that fits around the caret, the
// line and point queries over the generators that laid it out, and the field's layout sizes.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/TextRendering/Font.h"
#include "Scripts/Engine/TextRendering/TextGenerator.h"
#include "Scripts/Engine/TextRendering/TextRecords.h"
#include "Scripts/Engine/UI/InputField.h"
#include "Scripts/Engine/UI/InputFieldStrings.h"
#include "Scripts/Engine/UI/Text.h"
#include "Scripts/Engine/UIModule/Canvas.h"
#include "Scripts/Engine/UIModule/RectTransformUtility.h"

#include <algorithm>
#include <string>

namespace CanvasUI
{
namespace TE = TrelmEngine;
using Tarnix::Collector;
using InputFieldStrings::NewString;
using InputFieldStrings::View;

namespace
{
// Clears the label's re-entry guard however the update ends.
struct LabelGuard
{
    explicit LabelGuard(bool& flag) : m_Flag(flag) { m_Flag = true; }
    ~LabelGuard() { m_Flag = false; }
    bool& m_Flag;
};

TE::UILineInfo LineAt(TE::TextGenerator* generator, int32_t line)
{
    return (*generator->GetLinesList())[line];
}

TE::UICharInfo CharAt(TE::TextGenerator* generator, int32_t index)
{
    return (*generator->GetCharactersList())[index];
}

// The line's lowest point; the last line's leading is not room below it.
float LineBottom(TE::TextGenerator* generator, int32_t line)
{
    // Heights run upwards, so the bottom is the top less the height: top 20, height 12 and leading
    // 2 give 8, or 10 for the last line.
    const TE::UILineInfo info = LineAt(generator, line);
    float bottom = info.top - static_cast<float>(info.height);
    if (line == generator->GetLineCount() - 1)
        bottom += info.leading;
    return bottom;
}
} // namespace

TE::TextGenerator* InputField::InputTextCache()
{
    if (m_InputTextCache == nullptr)
        Collector::StoreReference(&m_InputTextCache, TE::TextGenerator::New());
    return m_InputTextCache;
}

// The value itself is untouched by a composition: "ab" with the caret at 1 and "x" being composed
// gives "axb" in a new string.
Tarnix::String* InputField::FullText()
{
    Tarnix::String* composition = GetCompositionString();
    if (composition->GetLength() == 0)
        return m_Text;
    const std::u16string_view value = View(m_Text);
    const size_t at = std::min(static_cast<size_t>(std::max(m_CaretPosition, 0)), value.size());
    std::u16string full(value.substr(0, at));
    full += View(composition);
    full += value.substr(at);
    return NewString(full);
}

// Lays out the whole shown string, lets UpdateDrawRange pick the part around the caret, then gives
// the label only that part. m_DrawStart and m_DrawEnd are therefore positions in the whole string,
// and during an edit they carry over from one call to the next.
void InputField::UpdateLabel()
{
    if (!IsAlive(m_TextComponent) || !IsAlive(m_TextComponent->GetFont()) || m_PreventLabelUpdate)
        return;
    // Setting the text below dirties its vertices, which calls back here.
    LabelGuard guard(m_PreventLabelUpdate);
    Tarnix::String* full = FullText();
    const int32_t fullLength = full->GetLength();
    // One mask character per unit keeps the length, so caret and range positions fit the masked
    // string too.
    std::u16string shown = m_InputType == InputType::Password ? std::u16string(static_cast<size_t>(fullLength), m_AsteriskChar) : std::u16string(View(full));
    if (IsAlive(m_Placeholder))
        m_Placeholder->SetEnabled(fullLength == 0);
    // Outside an edit the range starts over at the beginning of the value and is then cut to what
    // fits.
    if (!m_AllowInput)
    {
        m_DrawStart = 0;
        m_DrawEnd = m_Text->GetLength();
    }
    if (fullLength != 0)
    {
        TE::TextGenerationSettings settings = m_TextComponent->GenerationSettings(m_TextComponent->GetRectTransform()->GetRect().GetSize());
        // Lines beyond the box must be laid out as well, or there would be no measures for the
        // ones scrolled out of view.
        settings.keepLinesOutsideBox = true;
        InputTextCache()->PopulateAndLog(NewString(shown), settings, GetGameObject());
        UpdateDrawRange(GetCaretSelectPositionInternal());
        const auto length = static_cast<int32_t>(shown.size());
        // The range may come from a longer string; clamping the end to no less than the start
        // keeps the length from going negative.
        const int32_t start = std::clamp(m_DrawStart, 0, length);
        const int32_t end = std::clamp(m_DrawEnd, start, length);
        shown = shown.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
        RestartCaretBlink();
    }
    m_TextComponent->SetText(NewString(shown));
    MarkCaretDirty();
}

void InputField::UpdateDrawRange(int32_t caretPos)
{
    if (InputTextCache()->GetLineCount() == 0)
        return;
    if (GetMultiLine())
        UpdateMultiLineDrawRange(caretPos);
    else
        UpdateSingleLineDrawRange(caretPos);
}

// Keeps the old window where it can: a caret past the end makes its line the last one shown, a
// caret before the start makes its line the first, and otherwise the window is measured again from
// its old top line. Line tops fall as the index grows.
void InputField::UpdateMultiLineDrawRange(int32_t caretPos)
{
    TE::TextGenerator* cache = m_InputTextCache;
    const float room = cache->GetRectExtents().GetHeight();
    const int32_t caretLine = LineOfCharacter(caretPos, cache);
    // Raises startLine while the line above still fits over bottomY.
    auto fitUpwards = [&](int32_t startLine, float bottomY) {
        while (startLine > 0 && LineAt(cache, startLine - 1).top - bottomY <= room)
            --startLine;
        return startLine;
    };
    if (caretPos > m_DrawEnd)
    {
        m_DrawEnd = LineEndIndex(cache, caretLine);
        m_DrawStart = LineStartIndex(cache, fitUpwards(caretLine, LineBottom(cache, caretLine)));
        return;
    }
    if (caretPos < m_DrawStart)
        m_DrawStart = LineStartIndex(cache, caretLine);
    const int32_t startLine = LineOfCharacter(m_DrawStart, cache);
    int32_t endLine = startLine;
    const float topY = LineAt(cache, startLine).top;
    float bottomY = LineBottom(cache, endLine);
    while (endLine < cache->GetLineCount() - 1)
    {
        bottomY = LineBottom(cache, endLine + 1);
        if (topY - bottomY > room)
            break;
        ++endLine;
    }
    m_DrawEnd = LineEndIndex(cache, endLine);
    m_DrawStart = LineStartIndex(cache, fitUpwards(startLine, bottomY));
}

void InputField::UpdateSingleLineDrawRange(int32_t caretPos)
{
    TE::TextGenerator* cache = m_InputTextCache;
    const float room = cache->GetRectExtents().GetWidth();
    const int32_t visible = cache->GetVisibleCharacterCount();
    auto width = [&](int32_t i) { return CharAt(cache, i).advanceWidth; };
    m_DrawEnd = std::min(m_DrawEnd, visible);
    float sum = 0.0f;
    // At the exact end of a scrolled value the same branch runs, so deleting there brings hidden
    // characters back in from the left.
    if (caretPos > m_DrawEnd || (caretPos == m_DrawEnd && m_DrawStart > 0))
    {
        // The caret went past the right end: as many characters left of it as fit.
        m_DrawEnd = caretPos;
        m_DrawStart = caretPos;
        // With widths of 10, room 35 and the caret at 10, characters 9, 8 and 7 fit and the range
        // starts at 7.
        for (int32_t i = std::min(caretPos, visible) - 1; i >= 0 && sum + width(i) <= room; --i)
        {
            sum += width(i);
            m_DrawStart = i;
        }
    }
    else
    {
        m_DrawStart = std::min(m_DrawStart, caretPos);
        m_DrawEnd = m_DrawStart;
    }
    // The sum still holds the widths taken left of the caret, so both sides together stay within
    // the room.
    while (m_DrawEnd < visible)
    {
        sum += width(m_DrawEnd);
        if (sum > room)
            break;
        ++m_DrawEnd;
    }
}

bool InputField::IsSelectionVisible()
{
    const int32_t anchor = GetCaretPositionInternal();
    const int32_t focus = GetCaretSelectPositionInternal();
    return m_DrawStart <= anchor && anchor <= m_DrawEnd && m_DrawStart <= focus && focus <= m_DrawEnd;
}

int32_t InputField::LineOfCharacter(int32_t pos, TE::TextGenerator* generator)
{
    const int32_t count = generator->GetLineCount();
    for (int32_t i = 0; i < count - 1; ++i)
        if (LineAt(generator, i + 1).firstCharIndex > pos)
            return i;
    return count - 1;
}

int32_t InputField::LineStartIndex(TE::TextGenerator* generator, int32_t line)
{
    return LineAt(generator, std::clamp(line, 0, generator->GetLineCount() - 1)).firstCharIndex;
}

// For a line with another below it this is the index of its last character, not one past it:
// starts 0 and 6 give 5. The last line ends at the visible count.
int32_t InputField::LineEndIndex(TE::TextGenerator* generator, int32_t line)
{
    line = std::max(line, 0);
    if (line + 1 < generator->GetLineCount())
        return LineAt(generator, line + 1).firstCharIndex - 1;
    return generator->GetVisibleCharacterCount();
}

// May return -1 for a point above the first line, and returns the line count below the last;
// CharacterIndexAtPosition turns these into the text's start and end.
int32_t InputField::LineAtPosition(TE::Vector2 point, TE::TextGenerator* generator)
{
    if (!GetMultiLine())
        return 0;
    const float y = point.y * m_TextComponent->GetPixelsPerUnit();
    float lastBottom = 0.0f;
    const int32_t count = generator->GetLineCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const TE::UILineInfo line = LineAt(generator, i);
        if (y > line.top)
        {
            const float leading = line.top - lastBottom;
            // From the second line on, leading is negative here and the gap is split in the
            // middle: a previous bottom of 10 and a top of 6 put the border at 8, so 9 goes to the
            // line above and 7 to this one.
            return y > line.top - 0.5f * leading ? i - 1 : i;
        }
        const float bottom = line.top - static_cast<float>(line.height);
        if (y > bottom)
            return i;
        lastBottom = bottom;
    }
    return count;
}

int32_t InputField::CharacterIndexAtPosition(TE::Vector2 point)
{
    // The label's own generator holds just the shown part, so the result counts from m_DrawStart,
    // not from the value's start.
    TE::TextGenerator* generator = m_TextComponent->GetTextGenerator();
    if (generator->GetLineCount() == 0)
        return 0;
    const int32_t line = LineAtPosition(point, generator);
    if (line < 0)
        return 0;
    const int32_t visible = generator->GetVisibleCharacterCount();
    if (line >= generator->GetLineCount())
        return visible;
    const float unitsPerPixel = 1.0f / m_TextComponent->GetPixelsPerUnit();
    const int32_t end = LineEndIndex(generator, line);
    for (int32_t i = LineStartIndex(generator, line); i < end && i < visible; ++i)
    {
        const TE::UICharInfo info = CharAt(generator, i);
        const float charX = info.cursorPosition.x * unitsPerPixel;
        // The nearer edge wins: a character from 10 to 18 takes x 13, while 15 goes on to the next
        // boundary.
        if (point.x - charX < charX + info.advanceWidth * unitsPerPixel - point.x)
            return i;
    }
    return end;
}

TE::Vector2 InputField::ScreenToLocal(TE::Vector2 screen)
{
    TE::Canvas* canvas = m_TextComponent->GetCanvas();
    if (!IsAlive(canvas))
        return screen;
    TE::Transform* transform = m_TextComponent->GetTransform();
    TE::Vector3 local;
    if (canvas->GetRenderMode() != TE::RenderMode::ScreenSpaceOverlay)
    {
        TE::Camera* camera = canvas->GetWorldCamera();
        if (!IsAlive(camera))
            return {0.0f, 0.0f};
        TE::Vector3 world;
        TE::RectTransformUtility::ScreenPointToWorldPointInRectangle(m_TextComponent->GetRectTransform(), screen, camera, world);
        local = transform->InverseTransformPoint(world);
    }
    else
    {
        // On an overlay canvas screen points serve directly as world points, so no camera is
        // needed.
        local = transform->InverseTransformPoint(TE::Vector3{screen.x, screen.y, 0.0f});
    }
    return {local.x, local.y};
}

float InputField::GetPreferredWidth()
{
    if (!IsAlive(m_TextComponent))
        return 0.0f;
    TE::TextGenerationSettings settings = m_TextComponent->GenerationSettings({0.0f, 0.0f});
    return m_TextComponent->GetLayoutGenerator()->MeasureWidth(m_Text, settings) / m_TextComponent->GetPixelsPerUnit();
}

float InputField::GetPreferredHeight()
{
    if (!IsAlive(m_TextComponent))
        return 0.0f;
    // Wrapping depends on the present width, so the width has to be settled before the height is
    // asked for.
    const float width = m_TextComponent->GetRectTransform()->GetRect().GetWidth();
    TE::TextGenerationSettings settings = m_TextComponent->GenerationSettings({width, 0.0f});
    return m_TextComponent->GetLayoutGenerator()->MeasureHeight(m_Text, settings) / m_TextComponent->GetPixelsPerUnit();
}
} // namespace CanvasUI
