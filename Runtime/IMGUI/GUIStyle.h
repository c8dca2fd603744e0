#pragma once
// The native values of the immediate-mode GUI's style: rectangle offsets, the per-state
// background and text colour, and the style itself, which the script API's style class wraps.
// Plain values; the name is the only field that owns memory.
//
// Each value's Transfer is its stored layout, one walk for every transfer kind (binary, type
// tree, references, JSON). The style's references are instance IDs; a kind that moves styles
// says how it stores one by specializing GUIStyleReferenceTransfer for itself.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

#include <cstdint>

// The stored forms of a style's references: a state's background and the style's font.
struct GUIStyleTextureReference
{
    static constexpr const char* kTypeName = "PPtr<Texture2D>";
};
struct GUIStyleFontReference
{
    static constexpr const char* kTypeName = "PPtr<Font>";
};

// Specialized per transfer kind:
//     template<class Reference>
//     static void Transfer(TransferFunction& transfer, int32_t& instanceID, const char* name);
template<class TransferFunction>
struct GUIStyleReferenceTransfer;

// Distances from each edge, in pixels.
struct RectOffset
{
    static const char* GetTypeString() { return "RectOffset"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Left, "m_Left");
        transfer.Transfer(m_Right, "m_Right");
        transfer.Transfer(m_Top, "m_Top");
        transfer.Transfer(m_Bottom, "m_Bottom");
    }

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
    static const char* GetTypeString() { return "GUIStyleState"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        GUIStyleReferenceTransfer<TransferFunction>::template Transfer<GUIStyleTextureReference>(transfer, m_Background, "m_Background");
        transfer.Transfer(m_TextColor, "m_TextColor");
    }

    int32_t m_Background = 0;  // instance ID of a texture, 0 = none
    ColorRGBAf m_TextColor { 0.0f, 0.0f, 0.0f, 1.0f };
};

class GUIStyle
{
public:
    // Empty name, states with no background and opaque black text, zero offsets, no font, rich
    // text and stretch width on, everything else off or zero.
    GUIStyle();

    static const char* GetTypeString() { return "GUIStyle"; }
    // Font size and font style go before alignment: the stored order is not the field order.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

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

template<class TransferFunction>
void GUIStyle::Transfer(TransferFunction& transfer)
{
    // The content offset's node carries this meta flag in the stored layout.
    constexpr uint32_t kContentOffsetMetaFlags = 0x200000;
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_Normal, "m_Normal");
    transfer.Transfer(m_Hover, "m_Hover");
    transfer.Transfer(m_Active, "m_Active");
    transfer.Transfer(m_Focused, "m_Focused");
    transfer.Transfer(m_OnNormal, "m_OnNormal");
    transfer.Transfer(m_OnHover, "m_OnHover");
    transfer.Transfer(m_OnActive, "m_OnActive");
    transfer.Transfer(m_OnFocused, "m_OnFocused");
    transfer.Transfer(m_Border, "m_Border");
    transfer.Transfer(m_Margin, "m_Margin");
    transfer.Transfer(m_Padding, "m_Padding");
    transfer.Transfer(m_Overflow, "m_Overflow");
    GUIStyleReferenceTransfer<TransferFunction>::template Transfer<GUIStyleFontReference>(transfer, m_Font, "m_Font");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_WordWrap, "m_WordWrap");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
    transfer.Transfer(m_TextClipping, "m_TextClipping");
    transfer.Transfer(m_ImagePosition, "m_ImagePosition");
    transfer.Transfer(m_ContentOffset, "m_ContentOffset", kContentOffsetMetaFlags);
    transfer.Transfer(m_FixedWidth, "m_FixedWidth");
    transfer.Transfer(m_FixedHeight, "m_FixedHeight");
    transfer.Transfer(m_StretchWidth, "m_StretchWidth");
    transfer.Transfer(m_StretchHeight, "m_StretchHeight");
    transfer.Align();
}
