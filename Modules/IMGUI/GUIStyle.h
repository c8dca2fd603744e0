#pragma once
// The native values of the immediate-mode GUI's style: rectangle offsets, the per-state
// background and text colour, and the style itself, which the script API's style class wraps.
// Plain values; the name is the only field that owns memory.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

#include <cstdint>

// Distances from each edge, in pixels.
struct RectOffset
{
    int32_t m_Left = 0;
    int32_t m_Right = 0;
    int32_t m_Top = 0;
    int32_t m_Bottom = 0;

    // The rectangle shrunk by the offsets, in single precision; nothing is clamped, so the
    // extents may come out negative.
    Rectf Remove(const Rectf& rect) const;
};

struct GUIStyleState
{
    int32_t m_Background = 0;  // instance ID of a texture, 0 = none
    ColorRGBAf m_TextColor { 0.0f, 0.0f, 0.0f, 1.0f };
};

class GUIStyle
{
public:
    // Empty name, states with no background and opaque black text, zero offsets, no font, rich
    // text and stretch width on, everything else off or zero.
    GUIStyle();

    core::string m_Name;
    GUIStyleState m_Normal;
    GUIStyleState m_Hover;
    GUIStyleState m_Active;
    GUIStyleState m_Focused;
    GUIStyleState m_OnNormal;
    GUIStyleState m_OnHover;
    GUIStyleState m_OnActive;
    GUIStyleState m_OnFocused;
    RectOffset m_Border;
    RectOffset m_Margin;
    RectOffset m_Padding;
    RectOffset m_Overflow;
    int32_t m_Font = 0;  // instance ID of a font, 0 = none
    int32_t m_Alignment = 0;
    bool m_WordWrap = false;
    bool m_RichText = true;
    int32_t m_TextClipping = 0;
    int32_t m_ImagePosition = 0;
    Vector2f m_ContentOffset { 0.0f, 0.0f };
    Vector2f m_ClipOffset { 0.0f, 0.0f };  // set by script code while drawing; copied, never transferred
    float m_FixedWidth = 0.0f;
    float m_FixedHeight = 0.0f;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    bool m_StretchWidth = true;
    bool m_StretchHeight = false;
};
