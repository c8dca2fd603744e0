// What the field's label shows: the value (masked for passwords) or the default text, the input
// method's composition at the caret, one line scrolled so the caret stays in view, and the caret
// and highlight overlays drawn from a blank texture.
#include "Scripts/Kits/Oxbel/interaction/UIInput.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/GraphicsFormats.h"
#include "Scripts/Engine/Core/Input.h"
#include "Scripts/Engine/Core/Plane.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Kits/Oxbel/assets/BitmapFont.h"
#include "Scripts/Kits/Oxbel/assets/IOxbelFont.h"
#include "Scripts/Kits/Oxbel/core/UnscaledClock.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/text/OxbelText.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIGeometry.h"
#include "Scripts/Kits/Oxbel/widgets/UITexture.h"

#include <algorithm>
#include <new>

namespace Oxbel
{
using Tarnix::Collector;

namespace
{

// UpdateLabel decides the text to show, scrolls it, writes it to the label and then lays the caret
// and highlight over it. Selection indices refer to the full text, while the label holds only what
// follows the first drawStart characters; UpdateLabel subtracts that offset for the overlays and
// GetCharUnderMouse adds it back to a hit. Overlay reuses or creates the two widgets, and Cleanup
// hides them and destroys their shared texture, which the next selected update builds again.
std::u16string UnitsIn(Tarnix::String* text)
{
    return text != nullptr ? std::u16string(text->GetChars(), size_t(text->GetLength())) : std::u16string();
}

Tarnix::String* FromUnits(const std::u16string& units)
{
    Tarnix::String* text = Tarnix::String::NewUtf16(units.data(), int32_t(units.size()));
    if (text == nullptr)
        throw std::bad_alloc();
    return text;
}

void AlignLabel(UILabel* label, int32_t alignment)
{
    if (label->alignment != alignment)
        label->SetAlignment(alignment);
}

char16_t MaskFor(UILabel* label)
{
    BitmapFont* data = label->GetBitmapFont().GetFontData();
    // The fallback is used only when a valid bitmap font is known to lack the asterisk's glyph,
    // code 42; without font data the asterisk stands. The label must be live.
    if (data != nullptr && data->GetIsValid() && data->GetGlyph(42) == nullptr)
        return UIInput::kMaskFallback;
    return UIInput::kMask;
}
} // namespace

void UIInput::UpdateLabel()
{
    if (!IsLive(label))
        return;
    if (needsInit)
        Init();
    const bool selected = GetIsSelected();
    Tarnix::String* value = GetValue();
    Tarnix::String* composition = selected ? TE::Input::GetCompositionString() : nullptr;
    // An open composition counts as content, so the default text gives way as soon as composing
    // begins, before the value has changed.
    const bool empty = value->GetLength() == 0 && (composition == nullptr || composition->GetLength() == 0);
    label->SetColor(empty && !selected ? defaultColorValue : activeTextColor);
    if (!IsLive(label))
        return;
    std::u16string shown;
    if (empty)
    {
        if (!selected)
            shown = UnitsIn(defaultTextValue);
        AlignLabel(label, savedAlignment);
    }
    else
    {
        // One mask character stands for each character of the value, so caret and selection
        // indices fit the masked text unchanged.
        if (inputType == int32_t(InputType::Password))
            shown.assign(size_t(value->GetLength()), MaskFor(label));
        else
            shown = UnitsIn(value);
        const int32_t p = selected ? std::min(int32_t(shown.size()), std::max(0, GetCursorPosition())) : 0;
        // The composition is only shown at the caret; the stored value doesn't contain it.
        if (selected)
            shown.insert(size_t(p), UnitsIn(composition));
        if (selected && label->overflowMethod == int32_t(LabelOverflow::ClampContent) && label->maxLineCount == 1)
        {
            const int32_t offset = label->CalculateOffsetToFit(FromUnits(shown));
            // An offset of 0 means the whole text fits, so scrolling ends and the field's own
            // alignment returns.
            if (offset == 0)
            {
                drawStart = 0;
                AlignLabel(label, savedAlignment);
            }
            else if (p < drawStart)
            {
                // The caret lies left of the visible part, so the view starts at the caret: with
                // drawStart 4 and the caret at 2, drawStart becomes 2.
                drawStart = p;
                AlignLabel(label, int32_t(LineAlignment::Left));
            }
            else if (offset < drawStart)
            {
                // The text has become short enough to need less scrolling, so the start moves back
                // and uncovers earlier characters.
                drawStart = offset;
                AlignLabel(label, int32_t(LineAlignment::Left));
            }
            else
            {
                // Measures just the text up to the caret. If fitting it needs a larger offset, say
                // 5 against a drawStart of 3, the caret is past the right edge; the start moves to
                // 5 and right alignment keeps the caret in view.
                const int32_t before = label->CalculateOffsetToFit(FromUnits(shown.substr(0, size_t(p))));
                if (before > drawStart)
                {
                    drawStart = before;
                    AlignLabel(label, int32_t(LineAlignment::Right));
                }
            }
            // The minimum matters because substr throws when its start is beyond the end of the
            // text.
            if (drawStart != 0)
                shown = shown.substr(size_t(std::min(drawStart, int32_t(shown.size()))));
        }
        else
        {
            drawStart = 0;
            AlignLabel(label, savedAlignment);
        }
    }
    label->SetText(FromUnits(shown));
    if (!IsLive(this) || !IsLive(label))
        return;
    if (!selected || (HasTouchKeyboard() && !GetInputShouldBeHidden()))
    {
        Cleanup();
        return;
    }
    // Converts to the label's shortened text: with drawStart 4, a selection of 6..9 is drawn at
    // 2..5.
    const int32_t start = GetSelectionStart() - drawStart, end = GetSelectionEnd() - drawStart;
    if (!IsLive(blankTexture))
    {
        TE::Texture2D* blank = TE::Texture2D::New(2, 2, TE::TextureFormat::RGBA32, false);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 2; ++x)
                blank->SetPixel(x, y, TE::Color{1, 1, 1, 1});
        blank->Apply();
        Collector::StoreReference(&blankTexture, blank);
    }
    if (start != end)
        Collector::StoreReference(&highlight, Overlay(highlight, kHighlightName));
    Collector::StoreReference(&caret, Overlay(caret, kCaretName));
    if (!IsLive(caret) || !IsLive(label))
        return;
    if (start == end)
    {
        label->PrintOverlay(start, start, caret->geometry, nullptr, caretColor, selectionColor);
        if (IsLive(highlight))
            highlight->SetEnabled(false);
    }
    else if (IsLive(highlight))
    {
        label->PrintOverlay(start, end, caret->geometry, highlight->geometry, caretColor, selectionColor);
        // A range that produced no vertices leaves nothing to draw, so the highlight stays hidden.
        highlight->SetEnabled(highlight->geometry->GetHasVertices());
    }
    nextBlink = UnscaledClock::GetTime() + UIInput::kBlinkSeconds;
    lastAlpha = label->effectiveAlpha;
}

UITexture* UIInput::Overlay(UITexture* existing, const char* name)
{
    if (IsLive(existing))
    {
        // A reused widget needs the texture assigned again, since Cleanup may have destroyed the
        // one it had. Enabling it also brings back a caret that the blink had hidden.
        existing->SetPivot(label->GetPivot());
        existing->SetMainTexture(blankTexture);
        existing->MarkAsChanged();
        existing->SetEnabled(true);
        return existing;
    }
    UITexture* made = OxbelTools::AddWidget<UITexture>(label->GetGameObject());
    if (!IsLive(made))
        return nullptr;
    made->GetGameObject()->SetName(Tarnix::String::New(name));
    made->SetMainTexture(blankTexture);
    // PrintOverlay writes the vertices into this widget's geometry, so the widget must not fill it
    // with its own quad.
    made->fillGeometry = false;
    made->SetPivot(label->GetPivot());
    made->SetAnchor(label->GetTransform());
    return made;
}

void UIInput::Cleanup()
{
    if (IsLive(highlight))
        highlight->SetEnabled(false);
    if (IsLive(caret))
        caret->SetEnabled(false);
    if (IsLive(blankTexture))
        OxbelTools::Destroy(blankTexture);
    // The widgets are kept for reuse, but the texture is gone, and clearing the reference makes
    // UpdateLabel build another.
    Collector::StoreReference(&blankTexture, static_cast<TE::Texture2D*>(nullptr));
}

int32_t UIInput::GetCharUnderMouse()
{
    if (!IsLive(label))
        return 0;
    Tarnix::ArrayOf<TE::Vector3>* corners = label->GetWorldCorners();
    if (corners == nullptr || corners->GetLength() < 3)
        return 0;
    // Three corners fix the label's plane, so the pointer's ray also works on a rotated label. A
    // ray that misses the plane gives index 0.
    const TE::Plane plane = TE::Plane::FromPoints((*corners)[0], (*corners)[1], (*corners)[2]);
    const TE::Ray ray = UICamera::GetCurrentRay();
    float distance = 0.0f;
    if (!plane.Raycast(ray, distance))
        return 0;
    const TE::Vector3 hit = ray.GetPoint(distance);
    // The label counts from its first visible character: with drawStart 4, a hit on its index 3 is
    // index 7 of the value.
    return drawStart + label->GetCharacterAtPosition(hit, false);
}
} // namespace Oxbel
