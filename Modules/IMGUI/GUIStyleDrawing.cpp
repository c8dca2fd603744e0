/*
 * Draws and measures styled controls: it picks the style state to show, draws that state's
 * background, then lays out image and text inside the padding. The drawing calls share the
 * background and content steps, and a cursor, selection or composition underline goes between the
 * two so that the text lands on top. Solid and textured quads go to the GUI renderer, while text
 * is measured, hit-tested and drawn through generators fetched from the text rendering interface.
 * Colours, pixel scale and clipping come from the GUIState passed in, and the only changing state
 * kept here is two font IDs.
 */
#include "Modules/IMGUI/GUIStyleDrawing.h"

#include "Runtime/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/GUIContent.h"
#include "Modules/IMGUI/GUIRenderer.h"
#include "Modules/IMGUI/GUIState.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Interfaces/ITextRendering.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Logging/LogRecord.h"

#include <algorithm>
#include <cmath>

#define TRELM_LOG_SOURCE "Modules/IMGUI/GUIStyle"

// Text is measured and drawn through the text rendering interface; without it content text has
// no size and draws nothing, and a style has no font, so its line height is 0.
namespace GUIStyleDrawingInternal
{
    using TextRendering::ITextRendering;
    using TextRendering::TextMeshGenerator;

    // Set through SetDefaultFont, 0 for none. FontOf checks that it is live at each use, so it may
    // go stale.
    int32_t s_DefaultFont = 0;
    // Remembers the built-in font between calls. FontOf asks for it again once this ID is no
    // longer live.
    int32_t s_BuiltinFont = 0;
    // The generator settings the GUI asks with.
    constexpr float kTabSize = 16.0f;
    constexpr float kLineSpacing = 1.0f;
    constexpr int32_t kGeneratorMaxAge = 5;

    // Works channel by channel without clamping. Values above 1 survive until ToByte clamps them.
    ColorRGBAf Multiply(const ColorRGBAf& a, const ColorRGBAf& b)
    {
        return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
    }

    // Applied after the tints are multiplied, so an opaque control ends at alpha 0.5, which is
    // byte 128.
    ColorRGBAf HalveAlphaWhenDisabled(const GUIState& state, ColorRGBAf color)
    {
        if (state.m_Enabled == 0)
            color.a *= 0.5f;
        return color;
    }

    // Clamps first, since a value above 1 would not fit in the byte, then rounds to the nearest:
    // 0.5 gives 127.5 + 0.5 = 128 and 1 gives 255.5, cut to 255.
    uint8_t ToByte(float value)
    {
        const float clamped = value <= 0.0f ? 0.0f : std::min(value, 1.0f);
        return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
    }

    // A stored skin's backgrounds load when first drawn.
    const Texture* ResolveTexture(int32_t instanceID)
    {
        return PPtr<Texture>(instanceID).Get();
    }

    ColorRGBA32 ToColor32(const ColorRGBAf& color)
    {
        return ColorRGBA32(ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a));
    }

    // A font counts as live when its ID is not 0 and the interface can give its metrics. The
    // metrics themselves are thrown away.
    bool IsLiveFont(ITextRendering& text, int32_t font)
    {
        int32_t size = 0;
        float spacing = 0;
        return font != 0 && text.GetFontMetrics(font, size, spacing);
    }

    // The style's font, else the default font, else the built-in one; 0 without any.
    int32_t FontOf(const GUIStyle& style)
    {
        ITextRendering* text = GetITextRendering();
        if (text == nullptr)
            return 0;
        // Each candidate is tested for being live and not just for being set, so a font that has
        // gone away falls through to the next.
        if (IsLiveFont(*text, style.m_Font))
            return style.m_Font;
        if (IsLiveFont(*text, s_DefaultFont))
            return s_DefaultFont;
        if (!IsLiveFont(*text, s_BuiltinFont))
            s_BuiltinFont = text->GetBuiltinFont();
        // Tested again because the ID just fetched may not be usable either. Callers take 0 to
        // mean that there is no text.
        if (!IsLiveFont(*text, s_BuiltinFont))
        {
            TRELM_LOG("Couldn't load default font or font material!");
            return 0;
        }
        return s_BuiltinFont;
    }

    // The style's size above 0, else the font's own, else 16 without a font.
    int32_t FontSizeOf(const GUIStyle& style, int32_t font)
    {
        if (style.m_FontSize > 0)
            return style.m_FontSize;
        // Stays 16 when there is no font or no interface to ask.
        int32_t size = 16;
        float spacing = 0;
        ITextRendering* text = GetITextRendering();
        if (text != nullptr && font != 0)
            text->GetFontMetrics(font, size, spacing);
        return size;
    }

    // Rounds a coordinate to the nearest physical pixel and returns it in points. At 2 pixels per
    // point, 10.3 becomes 20.6, then 21, then 10.5. A scale of 0 or below counts as 1, which also
    // avoids dividing by 0.
    float Snap(const GUIState& state, float value)
    {
        const float scale = state.m_PixelsPerPoint > 0.0f ? state.m_PixelsPerPoint : 1.0f;
        return std::floor(value * scale + 0.5f) / scale;
    }

    // Snaps the edges and derives the size from them, so rects that share an edge still meet. At
    // scale 1, x 0.4 with width 1.2 runs from 0 to 2, whereas rounding the width alone would give
    // 1.
    Rectf SnapRect(const GUIState& state, const Rectf& rect)
    {
        const float x = Snap(state, rect.x), y = Snap(state, rect.y);
        return Rectf(x, y, Snap(state, rect.x + rect.width) - x, Snap(state, rect.y + rect.height) - y);
    }

    // The cached generator of the content's text laid out in the text rect; null without text,
    // font or text rendering interface.
    TextMeshGenerator* FetchGenerator(const GUIStyle& style, const Rectf& textRect, const GUIContent& content, ColorRGBA32 color,
                                      float pixelScale, Vector2f imageSize)
    {
        ITextRendering* text = GetITextRendering();
        if (text == nullptr)
            return nullptr;
        // Stays 0 for styles that don't wrap.
        float wrapWidth = 0.0f;
        if (style.m_WordWrap)
        {
            // A wrapping image-only style gets no generator, so asking for its cursor position
            // gives (0, 0).
            if (style.m_ImagePosition == 2)
                return nullptr;
            wrapWidth = textRect.width;
            // An image left of the text takes its scaled width out of the wrap width. In a 100 x
            // 20 rect a 40 x 40 image shrinks by 0.5 to 20, so the text wraps at 80. The text's
            // own width can't be considered here, as it is not known before wrapping.
            if (style.m_ImagePosition == 0 && imageSize.x > 0.0f && imageSize.y > 0.0f)
                wrapWidth -= std::floor(std::clamp(std::min(textRect.height / imageSize.y, textRect.width / imageSize.x), 0.0f, 1.0f) * imageSize.x + 0.5f);
        }
        const int32_t font = FontOf(style);
        if (font == 0)
            return nullptr;
        return text->GetTextMeshGenerator(content.m_Text.GetText(), content.m_Text.GetLength(), font, style.m_Alignment, TextAlignment::FromAnchor,
                                          style.m_RichText, true, color, style.m_FontSize, wrapWidth, kTabSize, kLineSpacing, pixelScale,
                                          style.m_FontStyle, kGeneratorMaxAge);
    }

    // Declared ahead because MeasuringGenerator uses it before its definition.
    Vector2f ImageSize(const GUIStyle& style, const GUIContent& content);

    // The generator for measuring on rect r: the normal state's text colour.
    TextMeshGenerator* MeasuringGenerator(GUIState& state, const GUIStyle& style, const Rectf& r, const GUIContent& content)
    {
        // Callers turn this null into a size of 0, a cursor at the origin, index 0 or an empty
        // string.
        if (content.m_Text.GetLength() == 0)
            return nullptr;
        // Measuring knows nothing of hover, press or focus, so no other state could be picked for
        // the colour.
        ColorRGBAf color = Multiply(Multiply(state.m_Color, state.m_ContentColor), style.m_Normal.m_TextColor);
        color = HalveAlphaWhenDisabled(state, color);
        const float pixelScale = state.m_PixelsPerPoint * state.GetClipState().GetMatrixScale();
        // Removes the padding and snaps in the same way as DrawContent does before it fetches its
        // generator.
        return FetchGenerator(style, SnapRect(state, style.m_Padding.Remove(r)), content, ToColor32(color), pixelScale, ImageSize(style, content));
    }

    // Null counts as no text and has size 0, so callers needn't test for it. A generator that
    // exists came from the interface, which is why the interface isn't tested here.
    Vector2f TextSizeOf(TextMeshGenerator* generator)
    {
        if (generator == nullptr)
            return Vector2f(0.0f, 0.0f);
        const Rectf bounds = GetITextRendering()->GetBounds(*generator);
        return Vector2f(bounds.width, bounds.height);
    }

    // The generator placed in the text rect by its anchor, snapped, drawn with the GUI text material.
    void DrawText(const GUIState& state, const Rectf& textRect, TextMeshGenerator& generator)
    {
        IGUIRenderer* renderer = GetGUIRenderer();
        ITextRendering* text = GetITextRendering();
        if (renderer == nullptr || text == nullptr)
            return;
        const int32_t anchor = text->GetAnchor(generator);
        // Anchors run row by row from the upper left: 5 is column 2, row 1, the right end of the
        // middle row.
        const int32_t column = anchor % 3, row = anchor / 3;
        const float height = text->GetBounds(generator).height;
        float x = textRect.x, y = textRect.y;
        // x is the anchor point and not the left edge of the text: for a rect at 10 that is 100
        // wide it is 60 when centred and 110 when right aligned.
        if (column == 1)
            x += textRect.width / 2;
        else if (column == 2)
            x += textRect.width;
        // y is the top of the text block, so here the text height is taken off: 20 high text
        // centred in 50 starts 15 down.
        if (row == 1)
            y += (textRect.height - height) / 2;
        else if (row == 2)
            y += textRect.height - height;
        renderer->DrawText(generator, Vector2f(Snap(state, x), Snap(state, y)), text->GetFontTexture(generator));
    }

    // Resolves the texture instead of testing the ID, so an ID that leads to no texture counts as
    // no background.
    bool HasBackground(const GUIStyleState& state)
    {
        return ResolveTexture(state.m_Background) != nullptr;
    }

    // Grows the rect outwards by the offset, where removing a padding shrinks it. The position
    // moves by left and top, so the size has to grow by both sides.
    Rectf AddOffset(const RectOffset& offset, const Rectf& rect)
    {
        return Rectf(rect.x - offset.m_Left, rect.y - offset.m_Top, rect.width + offset.m_Left + offset.m_Right,
                     rect.height + offset.m_Top + offset.m_Bottom);
    }

    // The right and bottom edges don't belong to the rect, so a point on the border between two
    // adjoining controls hits just one of them.
    bool Contains(const Rectf& rect, float px, float py)
    {
        return px >= rect.x && px < rect.x + rect.width && py >= rect.y && py < rect.y + rect.height;
    }

    // Texture ID 0 gives the plain quads used for cursor, selection and underline. A null border
    // means no slicing. Without a renderer nothing is drawn.
    void DrawQuad(const Rectf& rect, int32_t textureID, const RectOffset* border, const ColorRGBAf& color)
    {
        IGUIRenderer* renderer = GetGUIRenderer();
        if (renderer == nullptr)
            return;
        GUITextureDraw draw;
        draw.rect = rect;
        draw.textureID = textureID;
        draw.borderLeft = border != nullptr ? border->m_Left : 0;
        draw.borderRight = border != nullptr ? border->m_Right : 0;
        draw.borderTop = border != nullptr ? border->m_Top : 0;
        draw.borderBottom = border != nullptr ? border->m_Bottom : 0;
        draw.color[0] = ToByte(color.r);
        draw.color[1] = ToByte(color.g);
        draw.color[2] = ToByte(color.b);
        draw.color[3] = ToByte(color.a);
        draw.material = kGUIBlendMaterial;
        draw.pass = -1;
        renderer->DrawTexture(draw);
    }

    // A fixed size of 0 means not fixed. The position is kept, so a fixed size grows or shrinks
    // the control to the right and downwards.
    Rectf DrawRectOf(const GUIStyle& style, const Rectf& rect)
    {
        return Rectf(rect.x, rect.y, style.m_FixedWidth != 0.0f ? style.m_FixedWidth : rect.width,
                     style.m_FixedHeight != 0.0f ? style.m_FixedHeight : rect.height);
    }

    void DrawBackground(GUIState& state, const GUIStyle& style, const Rectf& drawRect, const GUIStyleState& styleState)
    {
        // Set before the background test, so the visible rect is in force even for a style that
        // draws no background.
        GUIClip::SetClipRect(state.GetClipState().GetVisibleRect());
        if (!HasBackground(styleState))
            return;
        // The background takes m_BackgroundColor and the content m_ContentColor. Both are
        // multiplied by the overall m_Color.
        const ColorRGBAf color = HalveAlphaWhenDisabled(state, Multiply(state.m_Color, state.m_BackgroundColor));
        DrawQuad(AddOffset(style.m_Overflow, drawRect), styleState.m_Background, &style.m_Border, color);
    }

    // Gives (0, 0) for text-only styles and for images that don't resolve, so the layout and
    // measuring code can treat both as no image.
    Vector2f ImageSize(const GUIStyle& style, const GUIContent& content)
    {
        const Texture* image = style.m_ImagePosition != 3 ? ResolveTexture(content.m_Image) : nullptr;
        return image != nullptr ? Vector2f(static_cast<float>(image->GetDataWidth()), static_cast<float>(image->GetDataHeight())) : Vector2f(0.0f, 0.0f);
    }

    // The steps depend on each other: the generator gives the text size, the layout needs that
    // size, and the decision to clip needs the layout's content size.
    void DrawContent(GUIState& state, const GUIStyle& style, const Rectf& drawRect, const GUIContent& content, const GUIStyleState& styleState)
    {
        // The image takes no text colour, so its tint is kept apart from textColor.
        const ColorRGBAf tint = HalveAlphaWhenDisabled(state, Multiply(state.m_Color, state.m_ContentColor));
        const ColorRGBAf textColor = HalveAlphaWhenDisabled(state, Multiply(Multiply(state.m_Color, state.m_ContentColor), styleState.m_TextColor));
        const Vector2f imageSize = ImageSize(style, content);
        const Rectf contentRect = SnapRect(state, style.m_Padding.Remove(drawRect));
        TextMeshGenerator* generator = nullptr;
        if (style.m_ImagePosition != 2 && content.m_Text.GetLength() > 0)
            generator = FetchGenerator(style, contentRect, content, ToColor32(textColor),
                                       state.m_PixelsPerPoint * state.GetClipState().GetMatrixScale(), imageSize);
        GUIStyleDrawing::ContentLayout layout =
            GUIStyleDrawing::LayoutContent(contentRect, imageSize, TextSizeOf(generator), style.m_ImagePosition, style.m_Alignment, style.m_ContentOffset);
        // Centring can put the text between pixels, so its rect is snapped again after the layout.
        layout.textRect = SnapRect(state, layout.textRect);
        const Rectf& visible = state.GetClipState().GetVisibleRect();
        // Clips only when the style asks for it and the content is larger than its area. The size
        // compared is the one after the image was scaled down.
        const bool clipped = style.m_TextClipping != 0 && (layout.contentSize.x > contentRect.width || layout.contentSize.y > contentRect.height);
        if (clipped)
        {
            // Half the pixel scale, used to widen the clip on each side before it is rounded to
            // whole units. At scale 1, content from 10 to 60 is clipped from floor(9.5) = 9 to
            // floor(61) = 61.
            const float h = state.m_PixelsPerPoint * state.GetClipState().GetMatrixScale() * 0.5f;
            const Vector2f o = Vector2f(contentRect.x, contentRect.y) + style.m_ContentOffset + style.m_ClipOffset;
            const float left = std::floor(o.x - h), top = std::floor(o.y - h);
            const float right = std::floor(o.x + contentRect.width + h + 0.5f), bottom = std::floor(o.y + contentRect.height + h + 0.5f);
            Rectf clip(left, top, right - left, bottom - top);
            GUIClip::ClipRect(clip, visible);
            // With no area left, this returns before the clip is changed, so the visible rect set
            // by DrawBackground stays in force.
            if (clip.width == 0.0f || clip.height == 0.0f)
                return;
            GUIClip::SetClipRect(clip);
        }
        else
            GUIClip::SetClipRect(visible);
        // The layout leaves a zero rect for a part that isn't shown, so a width of 0 means there
        // is nothing to draw.
        if (generator != nullptr && layout.textRect.width != 0.0f)
            DrawText(state, layout.textRect, *generator);
        if (layout.imageRect.width != 0.0f)
            DrawQuad(layout.imageRect, content.m_Image, nullptr, tint);
        // The narrowed clip must not carry over to what is drawn next.
        if (clipped)
            GUIClip::SetClipRect(visible);
    }

    // The text rendering interface's cursor position of the index; (0, 0) without it.
    Vector2f CursorPosition(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, int32_t index)
    {
        TextMeshGenerator* generator = MeasuringGenerator(state, style, rect, content);
        if (generator == nullptr)
            return Vector2f(0.0f, 0.0f);
        // Contains both offsets. The drawing callers take m_ClipOffset off again, while
        // GetCursorPixelPosition hands the position out as it is.
        return GetITextRendering()->GetCursorPixelPosition(*generator, style.m_Padding.Remove(rect), index) + style.m_ContentOffset +
               style.m_ClipOffset;
    }
    // The input-method composition underline from first to last, line by line.
    void DrawComposition(GUIState& state, const GUIStyle& style, const Rectf& rect, const Rectf& drawRect, const GUIContent& content,
                         const GUIStyleState& styleState, int32_t first, int32_t last)
    {
        const Rectf& visible = state.GetClipState().GetVisibleRect();
        GUIClip::SetClipRect(visible);
        Rectf contentRect = style.m_Padding.Remove(drawRect);
        if (style.m_TextClipping != 0)
        {
            GUIClip::ClipRect(contentRect, visible);
            contentRect.x += style.m_ContentOffset.x + style.m_ClipOffset.x;
            contentRect.y += style.m_ContentOffset.y + style.m_ClipOffset.y;
            GUIClip::SetClipRect(contentRect);
        }
        const float lineHeight = GUIStyleDrawing::GetLineHeight(style);
        // Not halved for a disabled GUI, because the caller gets here only while the GUI is
        // enabled.
        const ColorRGBAf color = Multiply(Multiply(styleState.m_TextColor, state.m_Color), state.m_ContentColor);
        // min and max let the range be given in either direction.
        Vector2f a = CursorPosition(state, style, rect, content, std::min(first, last)) - style.m_ClipOffset;
        const Vector2f b = CursorPosition(state, style, rect, content, std::max(first, last)) - style.m_ClipOffset;
        // 3% of the line height but at least 1. A line height of 100 gives thickness 3 and a drop
        // of 95 - 3 = 92, while 20 gives thickness 1 and a drop of 18.
        const float thickness = std::max(lineHeight * 0.03f, 1.0f);
        const float drop = lineHeight * 0.95f - thickness;
        // Underlines one full line per pass until a reaches the line of b; the 0.01 absorbs
        // rounding in the positions. Without a font the line height is 0 and a would not advance,
        // but then both positions are equal and the loop is not entered.
        while (b.y - 0.01f > a.y)
        {
            DrawQuad(Rectf(a.x, a.y + drop, contentRect.x + contentRect.width - a.x + 1.0f, thickness), 0, nullptr, color);
            // Lines after the first start at the left edge of the content.
            a = Vector2f(contentRect.x, a.y + std::ceil(lineHeight));
        }
        // The last line, or the only one. The extra unit keeps the underline visible when both
        // ends are at the same place.
        DrawQuad(Rectf(a.x, a.y + drop, b.x - a.x + 1.0f, thickness), 0, nullptr, color);
        if (style.m_TextClipping != 0)
            GUIClip::SetClipRect(visible);
    }

    // The cursor (first = last) or the selection between them, one rectangle per line part.
    void DrawCursorOrSelection(GUIState& state, const GUIStyle& style, const Rectf& rect, const Rectf& drawRect, const GUIContent& content,
                               int32_t first, int32_t last, const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor)
    {
        const Rectf& visible = state.GetClipState().GetVisibleRect();
        GUIClip::SetClipRect(visible);
        Rectf contentRect = style.m_Padding.Remove(drawRect);
        // The clip area moves with the content offsets first and is limited to the visible rect
        // after that.
        if (style.m_TextClipping != 0)
        {
            contentRect.x += style.m_ContentOffset.x + style.m_ClipOffset.x;
            contentRect.y += style.m_ContentOffset.y + style.m_ClipOffset.y;
            GUIClip::ClipRect(contentRect, visible);
            GUIClip::SetClipRect(contentRect);
        }
        const float lineHeight = GUIStyleDrawing::GetLineHeight(style);
        if (first == last)
        {
            Vector2f p = CursorPosition(state, style, rect, content, first) - style.m_ClipOffset;
            // At the end of the text the cursor can land on or beyond the control's right edge.
            // One unit back, a cursor exactly on the edge falls just inside it.
            if (first == content.m_Text.GetLength() && p.x >= drawRect.x + drawRect.width)
                p.x -= 1.0f;
            // Cursor and selection take the overall GUI colour but not m_ContentColor.
            DrawQuad(Rectf(p.x, p.y, 1.0f, lineHeight), 0, nullptr, Multiply(cursorColor, state.m_Color));
        }
        else
        {
            const ColorRGBAf color = Multiply(selectionColor, state.m_Color);
            // The selection may run backwards, with first after last, so the ends are put in
            // order.
            const Vector2f a = CursorPosition(state, style, rect, content, std::min(first, last)) - style.m_ClipOffset;
            const Vector2f b = CursorPosition(state, style, rect, content, std::max(first, last)) - style.m_ClipOffset;
            if (a.y == b.y)
                DrawQuad(Rectf(a.x, a.y, b.x - a.x + 1.0f, lineHeight), 0, nullptr, color);
            else
            {
                // A selection over several lines has up to three parts: from a to the right edge,
                // a full-width block for the lines between, and the start of the last line up to
                // b. With line height 20, a.y 0 and b.y 60, the block starts at 20 and is 40 high.
                // For two adjoining lines its height is 0.
                DrawQuad(Rectf(a.x, a.y, contentRect.x + contentRect.width - a.x, lineHeight), 0, nullptr, color);
                DrawQuad(Rectf(contentRect.x, a.y + lineHeight, contentRect.width, b.y - a.y - lineHeight), 0, nullptr, color);
                // A selection that ends right at a line start covers nothing there. Without this
                // test the extra unit would show as a thin strip.
                if (b.x != contentRect.x)
                    DrawQuad(Rectf(contentRect.x, b.y, b.x - contentRect.x + 1.0f, lineHeight), 0, nullptr, color);
            }
        }
        if (style.m_TextClipping != 0)
            GUIClip::SetClipRect(visible);
    }
}

namespace GUIStyleDrawing
{
    using namespace GUIStyleDrawingInternal;

    // A later match overrides an earlier one: hover, then keyboard focus, then pressed. States
    // without a background are passed over, so the text colour of such a state isn't used either.
    // The result refers into the style and is valid only as long as the style is.
    const GUIStyleState& PickState(const GUIState& state, const GUIStyle& style, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
    {
        const GUIStyleState& hover = on ? style.m_OnHover : style.m_Hover;
        const GUIStyleState& focused = on ? style.m_OnFocused : style.m_Focused;
        const GUIStyleState& active = on ? style.m_OnActive : style.m_Active;
        const GUIStyleState* candidate = isHover && HasBackground(hover) ? &hover : nullptr;
        // A focused control without a focused background shows its hover background, even when the
        // mouse is elsewhere.
        if (hasKeyboardFocus)
        {
            if (HasBackground(focused))
                candidate = &focused;
            else if (HasBackground(hover))
                candidate = &hover;
        }
        if (isHover && isActive && HasBackground(active))
            candidate = &active;
        // Comes last so that a disabled GUI overrides whatever was picked. m_Normal is the final
        // fallback and may itself have no background.
        if (state.m_Enabled == 0 || candidate == nullptr || !HasBackground(*candidate))
            return on && HasBackground(style.m_OnNormal) ? style.m_OnNormal : style.m_Normal;
        return *candidate;
    }

    // Pure geometry in three steps: shrink the image to fit, align image and text as one block,
    // then place each part in the block. Image position 0 puts the image left of the text, 1 above
    // it, 2 shows the image only and 3 the text only.
    ContentLayout LayoutContent(const Rectf& r, Vector2f image, Vector2f text, int32_t imagePosition, int32_t alignment, const Vector2f& offset)
    {
        // Starts with zero rects, which the drawing code reads as nothing to show. An unknown
        // image position returns it unchanged.
        ContentLayout layout{Rectf(0.0f, 0.0f, 0.0f, 0.0f), Rectf(0.0f, 0.0f, 0.0f, 0.0f), Vector2f(0.0f, 0.0f)};
        // Changes the by-value image parameter, so the code below sees the scaled size, rounded to
        // whole units.
        auto scaled = [&](float factor) {
            image = Vector2f(std::floor(image.x * factor + 0.5f), std::floor(image.y * factor + 0.5f));
        };
        Vector2f size;
        switch (imagePosition)
        {
            // The text keeps its width and the image gets the rest. In a 100 x 20 rect with 30
            // wide text, a 40 x 40 image may scale by min(70 / 40, 20 / 40) = 0.5. The clamp stops
            // it from growing, and text wider than the rect gives a negative factor that becomes
            // 0, so the image disappears.
            case 0:
                if (image.x > 0.0f)
                    scaled(std::clamp(std::min((r.width - text.x) / image.x, r.height / image.y), 0.0f, 1.0f));
                size = Vector2f(image.x + text.x, std::max(image.y, text.y));
                break;
            // The same with the axes swapped: the text keeps its height and the image shares what
            // is left.
            case 1:
                if (image.x > 0.0f)
                    scaled(std::clamp(std::min(r.width / image.x, (r.height - text.y) / image.y), 0.0f, 1.0f));
                size = Vector2f(std::max(image.x, text.x), image.y + text.y);
                break;
            case 2:
                if (image.x > 0.0f)
                    scaled(std::min({r.width / image.x, r.height / image.y, 1.0f}));
                size = image;
                break;
            case 3:
                size = text;
                break;
            default:
                return layout;
        }
        // The share of the free space that goes left of and above the block, for anchors from
        // upper left to lower right. Other alignments count as upper left.
        static const float kFactors[9][2] = {{0, 0}, {0.5f, 0}, {1, 0}, {0, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {0, 1}, {0.5f, 1}, {1, 1}};
        const float ax = alignment >= 0 && alignment < 9 ? kFactors[alignment][0] : 0.0f;
        const float ay = alignment >= 0 && alignment < 9 ? kFactors[alignment][1] : 0.0f;
        // With anchor 4 a 40 wide block in a 100 wide rect starts 0.5 x 60 = 30 in. A block 140
        // wide starts at -20 and sticks out equally on both sides.
        const Vector2f origin = Vector2f(r.x + ax * (r.width - size.x), r.y + ay * (r.height - size.y)) + offset;
        layout.contentSize = size;
        // Centred over the block and rounded to a whole x. For image only, the block is the image
        // itself, so the centring adds nothing.
        const Rectf imageAbove(std::floor(origin.x + (size.x - image.x) * 0.5f + 0.5f), origin.y, image.x, image.y);
        switch (imagePosition)
        {
            case 0:
                if (image.x != 0.0f && image.y != 0.0f)
                    layout.imageRect = Rectf(origin.x, origin.y + (size.y - image.y) * 0.5f, image.x, image.y);
                // Text beside an image starts one unit further right, a gap that contentSize
                // doesn't include.
                if (text.x != 0.0f || text.y != 0.0f)
                    layout.textRect = Rectf(image.x > 0.0f ? origin.x + image.x + 1.0f : origin.x, origin.y + (size.y - text.y) * 0.5f, text.x, text.y);
                break;
            case 1:
                if (image.x != 0.0f && image.y != 0.0f)
                    layout.imageRect = imageAbove;
                if (text.x != 0.0f || text.y != 0.0f)
                    layout.textRect = Rectf(origin.x + (size.x - text.x) * 0.5f, origin.y + image.y, text.x, text.y);
                break;
            case 2:
                if (image.x != 0.0f && image.y != 0.0f)
                    layout.imageRect = imageAbove;
                break;
            case 3:
                if (text.x != 0.0f || text.y != 0.0f)
                    layout.textRect = Rectf(origin.x, origin.y, text.x, text.y);
                break;
        }
        return layout;
    }

    void Draw(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, bool isHover, bool isActive, bool on,
              bool hasKeyboardFocus)
    {
        const Rectf drawRect = DrawRectOf(style, rect);
        // Hover can be switched off for the whole GUI through the shared state, whatever the
        // caller passes.
        const bool hover = isHover && state.m_Shared->m_HoverAllowed;
        const GUIStyleState& styleState = PickState(state, style, hover, isActive, on, hasKeyboardFocus);
        DrawBackground(state, style, drawRect, styleState);
        DrawContent(state, style, drawRect, content, styleState);
    }

    // Works out hover, pressed and focus from the control ID and the current event, then leaves
    // the drawing to Draw. The mouse is tested against the rect as given, before a fixed size is
    // applied.
    void Draw2(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, int32_t controlID, bool on)
    {
        const int32_t hot = state.m_Shared->m_HotControl;
        const InputEvent& event = state.GetCurrentEvent();
        // A control scrolled partly out of its clip must not react to the mouse over its hidden
        // part.
        const bool mouseInside = Contains(rect, event.m_MousePosition[0], event.m_MousePosition[1]) && state.GetClipState().IsMouseInClip();
        bool isHover = false;
        if (mouseInside)
        {
            // Set whenever the mouse is over the control, even while another control is hot.
            state.m_MouseUsed = 1;
            // While one control is hot, the others don't light up as the mouse passes over them.
            isHover = controlID == hot || hot == 0;
        }
        // A hot control looks released while the mouse is outside it and pressed again when the
        // mouse returns.
        const bool isActive = controlID == hot && mouseInside && state.m_Enabled != 0;
        const bool hasKeyboardFocus = controlID == state.m_KeyboardControl && state.m_Enabled != 0 && state.m_ShowKeyboardControl != 0;
        Draw(state, style, rect, content, isHover, isActive, on, hasKeyboardFocus);
        if (content.m_Tooltip.GetLength() > 0)
        {
            // A hot control keeps its tooltip even after the mouse has been dragged off it.
            if (controlID == hot || mouseInside)
                state.SetMouseTooltip(&content.m_Tooltip);
            if (hasKeyboardFocus)
                state.SetKeyboardTooltip(&content.m_Tooltip);
        }
    }

    // Draws the cursor alone under whatever clip is in force, and leaves the question of keyboard
    // focus to the caller.
    void DrawCursor(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, int32_t position,
                    const ColorRGBAf& cursorColor)
    {
        if (state.m_Enabled == 0)
            return;
        const Vector2f p = CursorPosition(state, style, rect, content, position) - style.m_ClipOffset;
        DrawQuad(Rectf(p.x, p.y, 1.0f, GetLineHeight(style)), 0, nullptr, Multiply(cursorColor, state.m_Color));
    }

    // Unlike Draw, it takes the hover flag as given, without asking whether hover is allowed.
    void DrawWithTextSelection(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, bool isHover,
                               bool isActive, bool on, bool hasKeyboardFocus, bool drawSelectionAsComposition, int32_t first, int32_t last,
                               const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor)
    {
        const Rectf drawRect = DrawRectOf(style, rect);
        const GUIStyleState& styleState = PickState(state, style, isHover, isActive, on, hasKeyboardFocus);
        DrawBackground(state, style, drawRect, styleState);
        if (hasKeyboardFocus && state.m_Enabled != 0)
        {
            if (drawSelectionAsComposition)
            {
                DrawComposition(state, style, rect, drawRect, content, styleState, first, last);
                // Collapses the range after the underline is drawn, so that a cursor at last
                // follows instead of a selection highlight.
                first = last;
            }
            DrawCursorOrSelection(state, style, rect, drawRect, content, first, last, cursorColor, selectionColor);
        }
        // Drawn last so that the selection lies behind the text.
        DrawContent(state, style, drawRect, content, styleState);
    }

    Vector2f GetCursorPixelPosition(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, int32_t index)
    {
        return CursorPosition(state, style, rect, content, index);
    }

    // The reverse of GetCursorPixelPosition, so both offsets are taken off the point before the
    // interface looks for the index.
    int32_t GetCursorStringIndex(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, const Vector2f& point)
    {
        TextMeshGenerator* generator = MeasuringGenerator(state, style, rect, content);
        if (generator == nullptr)
            return 0;
        return GetITextRendering()->GetCursorStringIndex(*generator, style.m_Padding.Remove(rect), point - style.m_ContentOffset - style.m_ClipOffset);
    }

    core::string GetSelectedRenderedText(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, int32_t first,
                                         int32_t last)
    {
        TextMeshGenerator* generator = MeasuringGenerator(state, style, rect, content);
        if (generator == nullptr)
            return core::string();
        return GetITextRendering()->GetSelectedText(*generator, first, last);
    }

    Vector2f CalcSize(GUIState& state, const GUIStyle& style, const GUIContent& content)
    {
        // A maximum of 0 means no limit on that axis.
        return CalcSizeWithConstraints(state, style, content, Vector2f(0.0f, 0.0f));
    }

    // The maximum is met by shrinking the image, with its aspect ratio kept; the text size stays
    // as measured. The limits apply to the content before padding.
    Vector2f CalcSizeWithConstraints(GUIState& state, const GUIStyle& style, const GUIContent& content, const Vector2f& maximum)
    {
        // With both sizes fixed the content doesn't matter, so nothing is measured.
        if (style.m_FixedWidth != 0.0f && style.m_FixedHeight != 0.0f)
            return Vector2f(style.m_FixedWidth, style.m_FixedHeight);
        const Vector2f text =
            style.m_ImagePosition != 2 ? TextSizeOf(MeasuringGenerator(state, style, Rectf(0, 0, 0, 0), content)) : Vector2f(0.0f, 0.0f);
        const float tw = text.x, th = text.y;
        const Vector2f image = ImageSize(style, content);
        const float iw = image.x, ih = image.y, mw = maximum.x, mh = maximum.y;
        float iw2 = iw, ih2 = ih;
        Vector2f size;
        switch (style.m_ImagePosition)
        {
            case 0:
                if (iw > 0.0f)
                {
                    if (mh > 0.0f && mh < ih)
                    {
                        // Both limits are exceeded, and the width ratio is the smaller or equal
                        // one, so the width decides. A 40 x 20 image beside 10 wide text with
                        // limits 30 and 15 has both ratios at 0.75 and becomes 20 x 10.
                        if (mw > 0.0f && tw + iw > mw && mh / ih >= mw / iw)
                        {
                            iw2 = mw - tw;
                            ih2 = ih * iw2 / iw;
                        }
                        else
                        {
                            // The height decides: a 40 x 20 image with a maximum height of 10
                            // becomes 20 x 10.
                            iw2 = mh / ih * iw;
                            ih2 = mh;
                        }
                    }
                    else if (mw > 0.0f && tw + iw > mw)
                    {
                        iw2 = mw - tw;
                        ih2 = ih * iw2 / iw;
                    }
                }
                size = Vector2f(tw + iw2, std::max(th, ih2));
                break;
            case 1:
                // Text and image share the height here. With 10 high text and a maximum height of
                // 20, a 40 x 20 image gets 10 of height and so 20 of width.
                if (ih > 0.0f && mh > 0.0f && th + ih > mh)
                {
                    if (mw > 0.0f && iw > mw && mh / ih >= mw / iw)
                    {
                        iw2 = mw;
                        ih2 = ih * mw / iw;
                    }
                    else
                    {
                        ih2 = mh - th;
                        iw2 = iw * ih2 / ih;
                    }
                }
                size = Vector2f(std::max(tw, iw2), th + ih2);
                break;
            case 2:
                size = Vector2f(iw, ih);
                break;
            case 3:
                size = Vector2f(tw, th);
                break;
            default:
                size = Vector2f(0.0f, 0.0f);
                break;
        }
        // An empty control still gets the height of one line, so a text field doesn't collapse
        // when its text is cleared. The image ID is tested here, not whether the texture resolves.
        if (style.m_ImagePosition != 2 && content.m_Image == 0 && content.m_Text.GetLength() == 0)
            size = Vector2f(tw, GetLineHeight(style));
        // A fixed size already covers the whole control, so padding is added only on an axis that
        // isn't fixed.
        return Vector2f(style.m_FixedWidth != 0.0f ? style.m_FixedWidth : size.x + style.m_Padding.m_Left + style.m_Padding.m_Right,
                        style.m_FixedHeight != 0.0f ? style.m_FixedHeight : size.y + style.m_Padding.m_Top + style.m_Padding.m_Bottom);
    }

    float CalcHeight(GUIState& state, const GUIStyle& style, const GUIContent& content, float width)
    {
        if (style.m_FixedHeight != 0.0f)
            return style.m_FixedHeight;
        // The height matters only for wrapping beside an image, where 1000 leaves room for it at
        // full size. In a width of 100 without padding, a 40 x 20 image keeps its 40 and the text
        // wraps at 60.
        const float th = TextSizeOf(MeasuringGenerator(state, style, Rectf(0, 0, width, 1000), content)).y;
        const float ih = ImageSize(style, content).y;
        float height = 0.0f;
        switch (style.m_ImagePosition)
        {
            case 0: height = std::max(th, ih); break;
            case 1: height = ih + th; break;
            case 2: height = ih; break;
            case 3: height = th; break;
            default: break;
        }
        return height + style.m_Padding.m_Top + style.m_Padding.m_Bottom;
    }

    // x is the narrowest width the content should get and y the width it would like. They differ
    // only for wrapping text.
    Vector2f CalcMinMaxWidth(GUIState& state, const GUIStyle& style, const GUIContent& content)
    {
        if (style.m_FixedWidth != 0.0f)
            return Vector2f(style.m_FixedWidth, style.m_FixedWidth);
        float minimum = 0.0f, maximum = 0.0f;
        if (ITextRendering* text = GetITextRendering())
        {
            // Measured with a wrap width of 0 even for wrapping styles, because the maximum is the
            // width of the unwrapped text.
            const int32_t font = FontOf(style);
            TextMeshGenerator* generator =
                font != 0 && content.m_Text.GetLength() > 0
                    ? text->GetTextMeshGenerator(content.m_Text.GetText(), content.m_Text.GetLength(), font, style.m_Alignment,
                                                 TextAlignment::FromAnchor, style.m_RichText, true, ColorRGBA32(255, 255, 255, 255), style.m_FontSize,
                                                 0.0f, kTabSize, kLineSpacing, state.m_PixelsPerPoint, style.m_FontStyle, kGeneratorMaxAge)
                    : nullptr;
            maximum = TextSizeOf(generator).x;
            // Wrapping text can be squeezed to 32 but isn't widened to it: text 100 wide gives 32
            // to 100, while text 20 wide gives 20 for both.
            minimum = style.m_WordWrap && maximum >= 32.0f ? 32.0f : maximum;
        }
        const float iw = ImageSize(style, content).x;
        // With wrapping text 100 wide and a 40 wide image, side by side gives 72 to 140 and the
        // image above gives 40 to 100. Text-only styles don't get here, since ImageSize returns 0
        // for them.
        if (iw > 0.0f)
        {
            if (style.m_ImagePosition == 2)
                minimum = maximum = iw;
            else if (style.m_ImagePosition == 1)
            {
                minimum = std::max(minimum, iw);
                maximum = std::max(maximum, iw);
            }
            else if (style.m_ImagePosition == 0)
            {
                minimum += iw;
                maximum += iw;
            }
        }
        const float padding = static_cast<float>(style.m_Padding.m_Left + style.m_Padding.m_Right);
        return Vector2f(minimum + padding, maximum + padding);
    }

    // Scales the font's line spacing from the font's own size to the style's: spacing 18 at size
    // 16 becomes 36 for a style size of 32.
    float GetLineHeight(const GUIStyle& style)
    {
        const int32_t font = FontOf(style);
        ITextRendering* text = GetITextRendering();
        int32_t fontSize = 0;
        float spacing = 0.0f;
        if (font == 0 || text == nullptr || !text->GetFontMetrics(font, fontSize, spacing))
            return 0.0f;
        // A font that reports size 0 gives nothing to scale from, and the division below would be
        // by 0.
        if (fontSize == 0)
            return spacing;
        // Sizes above 500 count as 500, so the line height stops growing there.
        return spacing * float(std::min(FontSizeOf(style, font), 500)) / float(fontSize);
    }

    // The ID is stored unchecked, since FontOf tests it at each use. Passing 0 goes back to the
    // built-in font for styles without a live font of their own.
    void SetDefaultFont(int32_t fontInstanceID)
    {
        s_DefaultFont = fontInstanceID;
    }

    int32_t GetDefaultFont()
    {
        return s_DefaultFont;
    }
}
