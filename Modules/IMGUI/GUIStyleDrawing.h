#pragma once
// Drawing and measuring GUIContent with a GUIStyle on the current GUI state: the state picked
// from hover, active, on and keyboard focus, its nine-sliced background, image and text laid
// out inside the padding, text clipping, the text cursor and selection, and the content's
// preferred size, height for a width and minimum and maximum widths. Text is measured and drawn
// through the text rendering interface; without it there is no text and text sizes are 0.
// Draws go to the installed GUI renderer. Main thread.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

#include <cstdint>

class GUIState;
class GUIStyle;
struct GUIContent;
struct GUIStyleState;
struct RectOffset;

namespace GUIStyleDrawing
{
    // The state drawn for the flags (its background decides; see the .cpp).
    const GUIStyleState& PickState(const GUIState& state, const GUIStyle& style, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);

    // Where image and text go inside a content rect.
    struct ContentLayout
    {
        Rectf imageRect;
        Rectf textRect;
        Vector2f contentSize;
    };
    ContentLayout LayoutContent(const Rectf& contentRect, Vector2f imageSize, Vector2f textSize, int32_t imagePosition, int32_t alignment,
                                const Vector2f& contentOffset);

    void Draw(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, bool isHover, bool isActive, bool on,
              bool hasKeyboardFocus);
    void Draw2(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, int32_t controlID, bool on);
    void DrawCursor(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, int32_t position,
                    const ColorRGBAf& cursorColor);
    void DrawWithTextSelection(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, bool isHover,
                               bool isActive, bool on, bool hasKeyboardFocus, bool drawSelectionAsComposition, int32_t first, int32_t last,
                               const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor);

    Vector2f GetCursorPixelPosition(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, int32_t index);
    int32_t GetCursorStringIndex(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, const Vector2f& point);
    // The rendered text between the two indices (either order), UTF-8; empty without a generator.
    core::string GetSelectedRenderedText(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, int32_t first,
                                         int32_t last);

    Vector2f CalcSize(GUIState& state, const GUIStyle& style, const GUIContent& content);
    Vector2f CalcSizeWithConstraints(GUIState& state, const GUIStyle& style, const GUIContent& content, const Vector2f& maximum);
    float CalcHeight(GUIState& state, const GUIStyle& style, const GUIContent& content, float width);
    // (minimum, maximum)
    Vector2f CalcMinMaxWidth(GUIState& state, const GUIStyle& style, const GUIContent& content);
    // 0 without a font.
    float GetLineHeight(const GUIStyle& style);

    void SetDefaultFont(int32_t fontInstanceID);
    int32_t GetDefaultFont();
}
