// The label's processing: its settings copied into the layout engine, the text fitted into the
// widget by the overflow rule (wrapped, clamped, shrunk in steps of 2, or the widget resized),
// the natural and pixel-perfect sizes, dynamic-font tracking, the value setters and the old
// data's upgrade; and its rows in the atlas-user table.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/assets/DynamicFontCalls.h"
#include "Scripts/Kits/Oxbel/core/AtlasUsers.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/core/OxbelTexts.h"
#include "Scripts/Kits/Oxbel/text/OxbelText.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIDrawCall.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwctype>
#include <string>
#include <unordered_set>

namespace Oxbel
{
using TE::Mathf;
using Tarnix::Collector;

namespace
{
// Stands for no limit in box and fit sizes. It is small enough to pass through a float exactly, as
// RegionSize requires.
constexpr int32_t kUnbounded = 1000000;

int32_t RoundToInt(float value)
{
    return Mathf::RoundToInt(value);
}

// Rounds an odd size up, 7 to 8, so that half of it, as a centred pivot uses, is a whole number.
// INT32_MAX is odd but is returned as it is, since adding 1 would overflow.
int32_t UpToEven(int32_t value)
{
    return (value & 1) != 0 && value < INT32_MAX ? value + 1 : value;
}

// A font of no nominal size lays out at scale 1, with one warning per font.
float SizeRatio(FontRef font, int32_t fontSize)
{
    // The ratio turns a font's own size into the label's: fontSize 24 on a font of nominal 16
    // gives 1.5. A nominal size of 0 or less would divide by zero or flip the text, so it falls
    // through to 1.
    const int32_t nominal = font.GetDefaultSize();
    if (nominal > 0)
        return float(fontSize) / float(nominal);
    static std::unordered_set<int32_t> s_Warned;
    TE::Object* object = font.GetObject();
    if (s_Warned.insert(object->GetInstanceID()).second)
    {
        const std::string message = std::string(Texts::kFontWithoutSize) + Tarnix::Utf8Of(object->GetName()) + Texts::kFontWithoutSizeEnd;
        TE::Debug::LogWarning(Tarnix::String::New(message.c_str()), object);
    }
    return 1.0f;
}

float UnitsPerPixelOf(UILabel* label)
{
    UIRoot* root = label->GetRoot();
    return IsLive(root) ? root->GetUnitsPerPixel() : 1.0f;
}

// The part of a widget side that drawRegion leaves for the text: 101 at 0.75 is 75.75, rounded to
// 76. A full region skips the multiplication and rounding.
float RegionSize(int32_t size, float fraction)
{
    return fraction == 1.0f ? float(size) : Mathf::Round(float(size) * fraction);
}

int32_t ToInt(float value)
{
    // The comparisons are negated so that NaN, which fails both, lands here and becomes 0. Values
    // too large become INT32_MAX and those too far below zero become 0, because converting a float
    // out of range to int is undefined.
    if (!(value > float(INT32_MIN)) || !(value < float(INT32_MAX)))
        return value > 0.0f ? INT32_MAX : 0;
    return int32_t(value);
}
} // namespace

// Returns the stored string itself when there is nothing to change, null included, and a new
// string for a case change. The stored text is not altered.
Tarnix::String* UILabel::ModifiedText()
{
    if (text == nullptr || text->GetLength() == 0)
        return text;
    switch (LabelModifier(modifier))
    {
        case LabelModifier::ToUppercase:
        case LabelModifier::ToLowercase:
        {
            std::u16string changedText(text->GetChars(), size_t(text->GetLength()));
            const bool upper = modifier == int32_t(LabelModifier::ToUppercase);
            // Case is changed one UTF-16 unit at a time, so the length and every character index
            // stay the same. The mapping follows the process's C locale.
            for (char16_t& ch : changedText)
                ch = char16_t(upper ? std::towupper(ch) : std::towlower(ch));
            return Tarnix::String::NewUtf16(changedText.data(), int32_t(changedText.size()));
        }
        case LabelModifier::Custom: return customModifier != nullptr ? customModifier->Invoke(text) : text;
        default: return text;
    }
}

// A dynamic font is drawn at the requested size, so it needs the processing scale alone. A bitmap
// font also needs its size ratio: scale 0.5 with fontSize 24 on nominal 16 gives 0.75.
// UpdateLayoutSettings computes the same product, so change the two together.
float UILabel::FontScaleFor(float processingScale)
{
    FontRef font = GetBitmapFont();
    if (GetDynamicFont() == nullptr && font)
    {
        FontRef final = font.GetFinalFont();
        return processingScale * SizeRatio(final ? final : font, fontSize);
    }
    return processingScale;
}

// Copies this label's settings into the shared layout engine, replacing whatever the last label
// left there. The fonts stay set afterwards, and the caller clears them when done. It may process
// the text again on the way if the pixel density has changed.
void UILabel::UpdateLayoutSettings()
{
    using T = OxbelText;
    // Kept as a lambda because it runs twice: the ProcessText call below overwrites these same
    // fields, with unbounded sizes in the resize modes. The fit size is the share left by
    // drawRegion, so a width of 200 with a region from 0.1 to 0.9 gives 160.
    auto writeRegion = [&] {
        T::fontSize = printedFontSize;
        T::fontStyle = fontStyle;
        T::boxWidth = width;
        T::boxHeight = height;
        T::fitWidth = RoundToInt(float(width) * (drawRegion.z - drawRegion.x));
        T::fitHeight = RoundToInt(float(height) * (drawRegion.w - drawRegion.y));
    };
    writeRegion();
    T::useGradient = applyGradient && !GetBitmapFontIsPacked();
    T::topColor = gradientTop;
    T::bottomColor = gradientBottom;
    T::parseMarkup = supportEncoding;
    T::premultipliedAlpha = premultiply;
    T::symbolMode = SymbolMode(symbolStyle);
    T::lineLimit = maxLineCount;
    T::charSpacing = GetEffectiveSpacingX();
    T::lineSpacing = GetEffectiveSpacingY();
    TE::Object* dynamic = GetDynamicFont();
    FontRef font = GetBitmapFont();
    // A live dynamic font wins over a bitmap font. Each branch sets one font and clears the other,
    // so the engine does not see two at once.
    if (IsLive(dynamic))
    {
        T::SetBitmapFont(FontRef{});
        T::SetDynamicFont(dynamic);
        T::fontScale = scale;
        T::densityScale = GetKeepCrisp() ? UnitsPerPixelOf(this) : 1.0f;
    }
    else if (font)
    {
        FontRef final = font.GetFinalFont();
        T::SetBitmapFont(final ? final : font);
        T::SetDynamicFont(nullptr);
        T::fontScale = scale * SizeRatio(final ? final : font, fontSize);
        T::densityScale = 1.0f;
    }
    else
    {
        T::SetBitmapFont(FontRef{});
        T::SetDynamicFont(nullptr);
        T::fontScale = scale;
        T::densityScale = 1.0f;
    }
    // density is what the text was last processed at. When the root's units per pixel have changed
    // since, the text is fitted again. Passing false for full matters: that call neither comes
    // back into this method nor clears the fonts just set above.
    if (density != T::densityScale)
    {
        ProcessText(false, false);
        writeRegion();
    }
    if (alignment == int32_t(LineAlignment::Automatic))
    {
        const int32_t p = pivot;
        // Pivots are numbered in rows of three, so 0, 3 and 6 are the left column, 2, 5 and 8 the
        // right, and the rest the centre.
        if (p == 0 || p == 3 || p == 6)
            T::alignment = LineAlignment::Left;
        else if (p == 2 || p == 5 || p == 8)
            T::alignment = LineAlignment::Right;
        else
            T::alignment = LineAlignment::Center;
    }
    else
        T::alignment = LineAlignment(alignment);
    // Runs after all the settings are written, so that it works from the complete set.
    T::Refresh();
}

// Fits the text and leaves the result in processedText, calculatedSize, scale and printedFontSize.
// legacyMode reads the old limits and takes the font size from the transform's scale. full means
// that this call also loads the engine's settings and clears its fonts; without it the caller must
// have loaded them already.
void UILabel::ProcessText(bool legacyMode, bool full)
{
    using T = OxbelText;
    if (!GetIsValid())
        return;
    changed = true;
    // Lowered before the work, so the early exits below also count as processed. An invalid label
    // has returned above and stays stale until it becomes valid.
    shouldBeProcessed = false;
    const float rx = drawRegion.z - drawRegion.x, ry = drawRegion.w - drawRegion.y;
    T::boxWidth = legacyMode ? (legacyMaxLineWidth != 0 ? legacyMaxLineWidth : kUnbounded) : width;
    T::boxHeight = legacyMode ? (legacyMaxLineHeight != 0 ? legacyMaxLineHeight : kUnbounded) : height;
    T::fitWidth = ToInt(RegionSize(T::boxWidth, rx));
    T::fitHeight = ToInt(RegionSize(T::boxHeight, ry));
    TE::Transform* transform = GetCachedTransform();
    // Legacy labels kept their font size in the local scale, so a scale of 24 means size 24. The
    // value is widened to 64 bits because the absolute value of INT32_MIN does not fit in 32.
    const int64_t printed = legacyMode ? int64_t(RoundToInt(transform->GetLocalScale().x)) : int64_t(GetDefaultFontSize());
    printedFontSize = int32_t(std::min<int64_t>(std::llabs(printed), INT32_MAX));
    scale = 1.0f;
    // No room for even one unit of width: the text becomes empty and calculatedSize keeps its
    // former value. No font has been handed to the engine yet, so there is nothing to clear.
    if (T::fitWidth < 1 || T::fitHeight < 0)
    {
        Collector::StoreReference(&processedText, Tarnix::String::Empty());
        return;
    }
    const bool dynamic = GetDynamicFont() != nullptr;
    // Set before UpdateLayoutSettings, which compares it with the current density and would
    // otherwise start a second processing from inside this one.
    density = dynamic && GetKeepCrisp() ? UnitsPerPixelOf(this) : 1.0f;
    if (full)
        UpdateLayoutSettings();
    const LabelOverflow method = LabelOverflow(overflowMethod);
    // These limits replace the widget's own size, so they must follow UpdateLayoutSettings, which
    // writes that size into the same fields. An overflowWidth or overflowHeight below 1 means no
    // limit.
    if (method == LabelOverflow::ResizeHeight)
        T::boxHeight = T::fitHeight = kUnbounded;
    else if (method == LabelOverflow::ResizeFreely)
    {
        T::boxWidth = T::fitWidth = overflowWidth >= 1 ? overflowWidth : kUnbounded;
        T::boxHeight = T::fitHeight = overflowHeight >= 1 ? overflowHeight : kUnbounded;
    }
    if (printedFontSize < 1)
    {
        transform->SetLocalScale(TE::Vector3{1, 1, 1});
        Collector::StoreReference(&processedText, Tarnix::String::Empty());
        scale = 1.0f;
    }
    else
    {
        Tarnix::String* source = ModifiedText();
        const bool ellipsis = method == LabelOverflow::ClampContent && overflowEllipsis;
        const bool crisp = GetKeepCrisp();
        const bool bitmap = !dynamic && GetBitmapFont();
        const int32_t nominal = printedFontSize;
        // Tries sizes downward in steps of 2 until the text fits: nominal 20 tries 20, 18, 16 and
        // so on to 2, and nominal 5 tries 5, 3, 1. Modes that may not shrink leave on the first
        // turn.
        for (int32_t size = nominal;;)
        {
            // A crisp label asks for glyphs of the smaller size. Otherwise the glyphs keep their
            // nominal size and are scaled, so 18 out of 20 gives a scale of 0.9.
            if (crisp)
            {
                printedFontSize = size;
                T::fontSize = size;
            }
            else
            {
                scale = float(size) / float(nominal);
                T::fontScale = bitmap ? FontScaleFor(scale) : scale;
            }
            T::Refresh(false);
            Tarnix::String* result = nullptr;
            const bool fits = T::BreakLines(source, result, false, false, ellipsis);
            // Stored on every try, so if even the smallest size does not fit, that last attempt is
            // what the label shows.
            Collector::StoreReference(&processedText, result);
            bool shrinkMore = !fits && method == LabelOverflow::ShrinkContent;
            if (!shrinkMore)
            {
                if (method == LabelOverflow::ResizeFreely)
                {
                    calculatedSize = T::MeasureText(processedText);
                    // A freely resizing label normally grows instead of shrinking. It shrinks only
                    // when overflowWidth caps it and the text breaks that cap.
                    shrinkMore = !fits && overflowWidth > 0;
                }
                else if (method == LabelOverflow::ResizeHeight)
                    calculatedSize = T::MeasureText(processedText);
            }
            if (shrinkMore && size > 2)
            {
                size -= 2;
                continue;
            }
            // Measured here also when shrinking found no fit: the size is this text's own.
            if (method == LabelOverflow::ShrinkContent || method == LabelOverflow::ClampContent || shrinkMore)
                calculatedSize = T::MeasureText(processedText);
            // The widget takes the size of its text, but not when shrinking ran out of sizes
            // without a fit.
            if (!shrinkMore && (method == LabelOverflow::ResizeFreely || method == LabelOverflow::ResizeHeight))
            {
                int32_t h = std::max(GetMinHeight(), RoundToInt(calculatedSize.y));
                // The text fills only the drawRegion share, so the widget must be larger by that
                // share: 60 units of text at 0.75 need a height of 80. An empty region is left out
                // to avoid dividing by zero.
                if (ry != 1.0f && ry != 0.0f)
                    h = RoundToInt(float(h) / ry);
                h = UpToEven(h);
                int32_t w = width;
                if (method == LabelOverflow::ResizeFreely)
                {
                    w = std::max(GetMinWidth(), RoundToInt(calculatedSize.x));
                    if (rx != 1.0f && rx != 0.0f)
                        w = RoundToInt(float(w) / rx);
                    w = UpToEven(w);
                }
                // Width and height are written straight to the fields, and onChange is called only
                // on a real change, so a label already at its size does not notify its listeners
                // on each processing.
                if (w != width || h != height)
                {
                    width = w;
                    height = h;
                    if (onChange != nullptr)
                        onChange->Invoke();
                }
            }
            // The old scale has become a size by now, so the transform goes back to 1. It must not
            // be reset sooner, because printedFontSize was read from it above.
            if (legacyMode)
            {
                SetWidth(RoundToInt(calculatedSize.x));
                SetHeight(RoundToInt(calculatedSize.y));
                transform->SetLocalScale(TE::Vector3{1, 1, 1});
            }
            break;
        }
    }
    // Matches the UpdateLayoutSettings call made under the same flag. With full false the fonts
    // belong to the caller, who is still using them.
    if (full)
    {
        T::SetBitmapFont(FontRef{});
        T::SetDynamicFont(nullptr);
    }
}

void UILabel::ProcessAndRequest()
{
    if (GetAmbiguousFont() != nullptr)
        ProcessText(false, true);
}

// Width and height can change without the flag being raised, so they are compared with the size
// last seen here. That size is recorded before processing; when a resize mode then changes the
// widget, the next call sees the difference and processes once more.
Tarnix::String* UILabel::GetProcessedText()
{
    if (width != lastWidth || height != lastHeight)
    {
        lastWidth = width;
        lastHeight = height;
        shouldBeProcessed = true;
    }
    ProcessIfStale();
    return processedText;
}

// Looks only at the stale flag and does not compare sizes as GetProcessedText does.
TE::Vector2 UILabel::GetPrintedSize()
{
    ProcessIfStale();
    return calculatedSize;
}

// Rounds the position, resets the scale, then grows the widget until its text fits at full size.
// It does not make the widget smaller than it was.
void UILabel::MakePixelPerfect()
{
    if (GetAmbiguousFont() == nullptr)
    {
        UIWidget::MakePixelPerfect();
        return;
    }
    TE::Transform* transform = GetCachedTransform();
    const TE::Vector3 p = transform->GetLocalPosition();
    transform->SetLocalPosition(TE::Vector3{Mathf::Round(p.x), Mathf::Round(p.y), Mathf::Round(p.z)});
    transform->SetLocalScale(TE::Vector3{1, 1, 1});
    if (overflowMethod == int32_t(LabelOverflow::ResizeFreely))
    {
        AssumeNaturalSize();
        return;
    }
    const int32_t keptWidth = width, keptHeight = height;
    const int32_t method = overflowMethod;
    // A widget that resizes its height keeps its width, so that the text is measured wrapped at
    // that width. The other modes measure against a box of 100000.
    if (method != int32_t(LabelOverflow::ResizeHeight))
        width = 100000;
    height = 100000;
    // ShrinkContent is borrowed for the measurement because it does not resize the widget, and in
    // so large a box it has no need to shrink. The real method is put back straight after.
    overflowMethod = int32_t(LabelOverflow::ShrinkContent);
    ProcessText(false, true);
    overflowMethod = method;
    // A measured width of 131 becomes 132; with a former width of 100 the result is 132, with 200
    // it stays 200. The least measured size is 2.
    width = std::max(keptWidth, UpToEven(std::max(RoundToInt(calculatedSize.x), 2)));
    height = std::max(keptHeight, UpToEven(std::max(RoundToInt(calculatedSize.y), 2)));
    MarkAsChanged();
}

// Unlike MakePixelPerfect, this may make the widget smaller: the former size is dropped, the text
// is processed in a box of 100000 and the measured size, rounded up to even, is taken.
void UILabel::AssumeNaturalSize()
{
    if (GetAmbiguousFont() == nullptr)
        return;
    width = 100000;
    height = 100000;
    ProcessText(false, true);
    width = UpToEven(RoundToInt(calculatedSize.x));
    height = UpToEven(RoundToInt(calculatedSize.y));
    MarkAsChanged();
}

// Works in two steps: first each label using the font asks for its characters again and is marked
// changed, then the draw calls those labels are in are refilled. Many labels can share a draw
// call, and collecting them first means each is refilled once.
void UILabel::OnFontChanged(TE::Object* font)
{
    // The list and its size are read again on every turn, as the calls inside may change them.
    for (int32_t i = 0; list != nullptr && i < list->size; ++i)
    {
        auto* label = ItemOf<UILabel>(list, i);
        if (!IsLive(label) || label->GetDynamicFont() != font)
            continue;
        RequestDynamicCharacters(font, label->text, label->printedFontSize, label->fontStyle);
        // (The request may call out: the label is looked at again.)
        if (!IsLive(label))
            continue;
        label->MarkAsChanged();
        if (!IsLive(label->panel))
            label->CreatePanel();
        if (tempDrawCalls == nullptr)
            Collector::StoreReference(&tempDrawCalls, NewObjectList<UIDrawCall>());
        if (IsLive(label->drawCall) && !tempDrawCalls->Contains(AsItem(label->drawCall)))
            tempDrawCalls->Add(AsItem(label->drawCall));
    }
    if (tempDrawCalls == nullptr)
        return;
    for (int32_t i = 0; i < tempDrawCalls->size; ++i)
    {
        auto* drawCall = ItemOf<UIDrawCall>(tempDrawCalls, i);
        if (IsLive(drawCall) && IsLive(drawCall->panel))
            drawCall->panel->RefillDrawCall(drawCall);
    }
    // The list is static and reused, so it is emptied to let go of the draw calls and start clean
    // next time.
    tempDrawCalls->Clear();
}

// Reads the value through a link that the progress code fills in. A missing link, or one that
// reports no current value, leaves the text as it was.
void UILabel::SetCurrentProgress()
{
    KitLinks& links = GetKitLinks();
    if (links.currentProgressValue == nullptr)
        return;
    float value = 0.0f;
    if (!links.currentProgressValue(value))
        return;
    char formatted[32];
    std::snprintf(formatted, sizeof formatted, Texts::kProgressFormat, double(value));
    SetText(Tarnix::String::New(formatted));
}

void UILabel::SetCurrentPercent()
{
    KitLinks& links = GetKitLinks();
    if (links.currentProgressValue == nullptr)
        return;
    float value = 0.0f;
    if (!links.currentProgressValue(value))
        return;
    // The fraction becomes a whole percentage: 0.456 gives 46 before the suffix.
    const std::string formatted = std::to_string(RoundToInt(value * 100.0f)) + Texts::kPercentSuffix;
    SetText(Tarnix::String::New(formatted.c_str()));
}

void UILabel::SetCurrentSelection()
{
    KitLinks& links = GetKitLinks();
    if (links.currentPopupValue == nullptr)
        return;
    bool localize = false;
    Tarnix::String* value = links.currentPopupValue(localize);
    if (value == nullptr)
        return;
    // The provider sets the flag when its value should be translated. Without a localize link the
    // raw value is shown.
    if (localize && links.localize != nullptr)
        value = links.localize(value);
    SetText(value);
}

// Converts an old label, whose size lived in its scale and legacy limits, to a width, a height and
// an overflow method. Processing in legacy mode has to come first, while those old values are
// still there.
void UILabel::UpgradeFromScale()
{
    ProcessText(true, true);
    if (legacyShrinkToFit)
    {
        SetOverflowMethod(int32_t(LabelOverflow::ShrinkContent));
        maxLineCount = 0;
    }
    // No old width limit means free resizing. With one, a limited line count gives ResizeHeight
    // and an unlimited one ShrinkContent; legacyShrinkToFit has just set the count to 0, so such a
    // label with a width limit ends on ShrinkContent.
    int32_t method = int32_t(LabelOverflow::ResizeFreely);
    if (legacyMaxLineWidth != 0)
    {
        SetWidth(legacyMaxLineWidth);
        method = maxLineCount > 0 ? int32_t(LabelOverflow::ResizeHeight) : int32_t(LabelOverflow::ShrinkContent);
    }
    SetOverflowMethod(method);
    if (legacyMaxLineHeight != 0)
        SetHeight(legacyMaxLineHeight);
    if (GetBitmapFont())
    {
        const int32_t d = GetDefaultFontSize();
        if (height < d)
            SetHeight(d);
        SetFontSize(d);
    }
    // Cleared so that later processing or another upgrade does not apply the old limits again.
    legacyMaxLineWidth = 0;
    legacyMaxLineHeight = 0;
    legacyShrinkToFit = false;
    OxbelTools::UpdateWidgetCollider(GetCachedGameObject(), true);
}

namespace
{
// Labels on active objects whose font's atlas is related take their font afresh.
void RefreshLabels(TE::Object* atlas)
{
    Tarnix::ArrayOf<UILabel*>* labels = OxbelTools::FindActive<UILabel>();
    for (int32_t i = 0; labels != nullptr && i < labels->GetLength(); ++i)
    {
        UILabel* label = labels->Data()[i];
        if (!IsLive(label))
            continue;
        TE::Object* own = label->GetAtlas();
        if (own == nullptr || !OxbelTools::AreRelated(atlas, own))
            continue;
        // The font is remembered before it is cleared. Going through null makes the second call
        // set a different value from the one held, and the label is checked again in between
        // because the setter may call out.
        TE::Object* font = label->fontRef;
        label->SetBitmapFont(nullptr);
        if (IsLive(label))
            label->SetBitmapFont(font);
    }
}

void ReplaceLabelAtlas(TE::Object* before, TE::Object* after)
{
    Tarnix::ArrayOf<UILabel*>* labels = OxbelTools::FindActive<UILabel>();
    for (int32_t i = 0; labels != nullptr && i < labels->GetLength(); ++i)
    {
        UILabel* label = labels->Data()[i];
        // Matches the very same atlas object, where RefreshLabels accepts any related one, and
        // passes over labels without a bitmap font.
        if (IsLive(label) && label->GetBitmapFont() && label->GetAtlas() == before)
            label->SetAtlas(after);
    }
}

// Active labels of a font that changed take it afresh.
void RefreshFontLabelsOf(TE::Object* font)
{
    Tarnix::ArrayOf<UILabel*>* labels = OxbelTools::FindActive<UILabel>();
    for (int32_t i = 0; labels != nullptr && i < labels->GetLength(); ++i)
    {
        UILabel* label = labels->Data()[i];
        if (!IsLive(label))
            continue;
        FontRef own = label->GetBitmapFont();
        // Takes labels that use the font directly and those whose own font refers to it.
        if (!own || !(own.Is(font) || own.References(font)))
            continue;
        TE::Object* stored = label->fontRef;
        label->SetBitmapFont(nullptr);
        if (IsLive(label))
            label->SetBitmapFont(stored);
    }
}
} // namespace

// Registers these functions in shared tables, through which atlas and font changes reach the
// labels.
void InstallLabelAtlasUsers()
{
    GetAtlasUserRow(AtlasUser::Labels) = {&RefreshLabels, &ReplaceLabelAtlas};
    GetFontLabelLink().refreshLabels = &RefreshFontLabelsOf;
}
} // namespace Oxbel
