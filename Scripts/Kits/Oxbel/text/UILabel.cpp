/*
 * Holds a label's text, font and style settings and decides when the text must be laid out again.
 * Setters ignore an unchanged value, store a new one and raise the changed and shouldBeProcessed
 * flags; some also notify the widget base or process at once. Geometry getters process stale text
 * before they answer, so a caller can set several properties and then read the size. The font is
 * either a bitmap font or a dynamic one, and setting one kind clears the other.
 */
#include "Scripts/Kits/Oxbel/text/UILabel.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Kits/Oxbel/assets/AtlasSprites.h"
#include "Scripts/Kits/Oxbel/assets/DynamicFontCalls.h"
#include "Scripts/Kits/Oxbel/text/OxbelText.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"

#include <algorithm>

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
// Compares by content. Null and empty count as different here, which is why SetText deals with
// empty values before calling this.
bool SameLabelText(Tarnix::String* a, Tarnix::String* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    return a->EqualsUtf16(b->GetChars(), b->GetLength());
}

// Exact comparison, alpha included; a NaN component never matches, so such a colour always counts
// as a change.
bool Same(TE::Color a, TE::Color b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
} // namespace

void UILabel::Ctor()
{
    crispness = int32_t(LabelCrispness::Default);
    Collector::StoreReference(&text, Tarnix::String::Empty());
    fontSize = 16;
    supportEncoding = true;
    effectColor = {0, 0, 0, 1};
    symbolStyle = int32_t(SymbolMode::Plain);
    effectDistance = {1, 1};
    gradientTop = {1, 1, 1, 1};
    gradientBottom = {0.7f, 0.7f, 0.7f, 1};
    // True from the start, so OnStart turns only labels stored with false into single-line ones.
    legacyMultiline = true;
    density = 1.0f;
    shouldBeProcessed = true;
    scale = 1.0f;
    UIWidget::Ctor();
}

void UILabel::Cctor()
{
    Collector::StoreReference(&list, NewObjectList<UILabel>());
    Collector::StoreReference(&tempVerts, Tarnix::List<TE::Vector3>::New());
    Collector::StoreReference(&tempIndices, Tarnix::List<int32_t>::New());
}

// Raises the label's own flags and nothing more. MarkAsChanged adds the base widget's
// notification, so choose between them by whether the widget must hear of the change too.
void UILabel::RaiseChanged()
{
    changed = true;
    shouldBeProcessed = true;
}

void UILabel::MarkAsChanged()
{
    RaiseChanged();
    UIWidget::MarkAsChanged();
}

// Null and empty mean the same: both store the shared empty string, and neither does anything if
// the text was already null or empty. The collider is resized last because the size can depend on
// the processed text.
void UILabel::SetText(Tarnix::String* value)
{
    if (value == nullptr || value->GetLength() == 0)
    {
        if (text == nullptr || text->GetLength() == 0)
            return;
        Collector::StoreReference(&text, Tarnix::String::Empty());
    }
    else
    {
        if (SameLabelText(text, value))
            return;
        Collector::StoreReference(&text, value);
    }
    MarkAsChanged();
    ProcessAndRequest();
    if (autoResizeBoxCollider)
        ResizeCollider();
}

void UILabel::SetBitmapFont(TE::Object* value)
{
    if (value == fontRef)
        return;
    // The label leaves its panel while the old font is still set, because GetMaterial and
    // GetMainTexture answer from the new one as soon as the references change.
    RemoveFromPanel();
    Collector::StoreReference(&dynamicFontRef, static_cast<TE::Object*>(nullptr));
    Collector::StoreReference(&fontRef, value);
    MarkAsChanged();
}

// The label's own dynamic font wins; otherwise a bitmap font may supply one. A non-null result
// therefore does not mean that dynamicFontRef is set.
TE::Object* UILabel::GetDynamicFont()
{
    if (IsLive(dynamicFontRef))
        return dynamicFontRef;
    if (FontRef font = GetBitmapFont())
        return font.GetDynamicFont();
    return nullptr;
}

void UILabel::SetDynamicFont(TE::Object* value)
{
    if (value == dynamicFontRef)
        return;
    // The active font is dropped before the references change and set again afterwards, so that
    // ProcessAndRequest already sees the new one.
    SetActiveFont(nullptr);
    RemoveFromPanel();
    RaiseChanged();
    Collector::StoreReference(&dynamicFontRef, value);
    Collector::StoreReference(&fontRef, static_cast<TE::Object*>(nullptr));
    SetActiveFont(value);
    ProcessAndRequest();
    // The base version is called directly, so the stale flags are not raised again after the
    // processing above.
    if (activeFont != nullptr)
        UIWidget::MarkAsChanged();
}

// A destroyed font counts as none: the result is a live bitmap font, else a live dynamic one, else
// null.
TE::Object* UILabel::GetAmbiguousFont()
{
    return IsLive(fontRef) ? fontRef : (IsLive(dynamicFontRef) ? dynamicFontRef : nullptr);
}

// Sorts the object by kind; one that is neither a bitmap nor a dynamic font reaches SetDynamicFont
// as null.
void UILabel::SetAmbiguousFont(TE::Object* value)
{
    if (FontRef::Of(value))
        SetBitmapFont(value);
    else
        SetDynamicFont(IsDynamicFont(value) ? value : nullptr);
}

TE::Object* UILabel::GetAtlas()
{
    FontRef font = GetBitmapFont();
    return font ? font.GetAtlas() : nullptr;
}

void UILabel::SetAtlas(TE::Object* value)
{
    if (FontRef font = GetBitmapFont())
        font.SetAtlas(value);
}

bool UILabel::GetIsValid()
{
    return IsLive(fontRef) || IsLive(dynamicFontRef);
}

void UILabel::SetFontSize(int32_t value)
{
    // Clamped before the comparison, so asking for 300 on a label already at 256 changes nothing.
    value = std::clamp(value, 0, 256);
    if (fontSize == value)
        return;
    fontSize = value;
    RaiseChanged();
    ProcessAndRequest();
}

// A dynamic font can be rendered at the label's own size, while a bitmap font answers with its
// nominal size. Without a font the result is 16, the size a new label starts with.
int32_t UILabel::GetDefaultFontSize()
{
    if (GetDynamicFont() != nullptr)
        return fontSize;
    // (A font of no nominal size lays out at the label's size, scale 1.)
    if (FontRef font = GetBitmapFont())
        return font.GetDefaultSize() > 0 ? font.GetDefaultSize() : fontSize;
    return 16;
}

// With a dynamic font the printed size is scaled, otherwise the requested one: a size of 20 at
// scale 0.5 gives 10.
int32_t UILabel::GetFinalFontSize()
{
    const int32_t size = GetDynamicFont() != nullptr ? printedFontSize : fontSize;
    return TE::Mathf::RoundToInt(scale * float(size));
}

void UILabel::SetFontStyle(int32_t value)
{
    if (fontStyle == value)
        return;
    fontStyle = value;
    RaiseChanged();
    ProcessAndRequest();
}

void UILabel::SetAlignment(int32_t value)
{
    if (alignment == value)
        return;
    alignment = value;
    RaiseChanged();
    ProcessAndRequest();
}

// Two setter families follow. Those made by this macro only raise the label's flags, so the new
// value takes effect when the text is next processed; the second macro calls MarkAsChanged and so
// notifies the base widget as well.
#define OXBEL_LABEL_FLAG_SETTER(Name, field, Type)                                                                                           \
    void UILabel::Name(Type value)                                                                                                           \
    {                                                                                                                                        \
        if (field == value)                                                                                                                  \
            return;                                                                                                                          \
        field = value;                                                                                                                       \
        RaiseChanged();                                                                                                                      \
    }
OXBEL_LABEL_FLAG_SETTER(SetSupportEncoding, supportEncoding, bool)
OXBEL_LABEL_FLAG_SETTER(SetSymbolStyle, symbolStyle, int32_t)
OXBEL_LABEL_FLAG_SETTER(SetEffectStyle, effectStyle, int32_t)
OXBEL_LABEL_FLAG_SETTER(SetOverflowMethod, overflowMethod, int32_t)
OXBEL_LABEL_FLAG_SETTER(SetUseFloatSpacing, useFloatSpacing, bool)
#undef OXBEL_LABEL_FLAG_SETTER

#define OXBEL_LABEL_MARK_SETTER(Name, field, Type)                                                                                           \
    void UILabel::Name(Type value)                                                                                                           \
    {                                                                                                                                        \
        if (field == value)                                                                                                                  \
            return;                                                                                                                          \
        field = value;                                                                                                                       \
        MarkAsChanged();                                                                                                                     \
    }
OXBEL_LABEL_MARK_SETTER(SetApplyGradient, applyGradient, bool)
OXBEL_LABEL_MARK_SETTER(SetSpacingX, spacingX, int32_t)
OXBEL_LABEL_MARK_SETTER(SetSpacingY, spacingY, int32_t)
OXBEL_LABEL_MARK_SETTER(SetOverflowEllipsis, overflowEllipsis, bool)
#undef OXBEL_LABEL_MARK_SETTER

void UILabel::SetEffectColor(TE::Color value)
{
    if (Same(effectColor, value))
        return;
    effectColor = value;
    // Without an effect the colour is not drawn, so it is stored without making the text stale.
    if (effectStyle != int32_t(LabelEffect::None))
        RaiseChanged();
}

void UILabel::SetEffectDistance(TE::Vector2 value)
{
    if (effectDistance == value)
        return;
    effectDistance = value;
    RaiseChanged();
}

void UILabel::SetMaxLineCount(int32_t value)
{
    if (maxLineCount == value)
        return;
    maxLineCount = std::max(value, 0);
    RaiseChanged();
    // Shrinking content depends on the number of lines allowed, so the label is fitted again at
    // once.
    if (overflowMethod == int32_t(LabelOverflow::ShrinkContent))
        MakePixelPerfect();
}

// Any limit other than 1 counts as multi-line. Passing true to a label limited to 3 lines keeps
// the 3; from 1 it goes to 0, which means no limit.
void UILabel::SetMultiLine(bool value)
{
    if ((maxLineCount != 1) == value)
        return;
    maxLineCount = value ? 0 : 1;
    RaiseChanged();
}

void UILabel::SetGradientTop(TE::Color value)
{
    if (Same(gradientTop, value))
        return;
    gradientTop = value;
    // The colour matters only while the gradient is applied; SetApplyGradient marks the label
    // itself when it is switched on later.
    if (applyGradient)
        MarkAsChanged();
}

void UILabel::SetGradientBottom(TE::Color value)
{
    if (Same(gradientBottom, value))
        return;
    gradientBottom = value;
    if (applyGradient)
        MarkAsChanged();
}

void UILabel::SetFloatSpacingX(float value)
{
    // Differences within float rounding are dropped, so a recomputed but equal spacing does not
    // cause new layout work.
    if (TE::Mathf::Approximately(floatSpacingX, value))
        return;
    floatSpacingX = value;
    MarkAsChanged();
}

void UILabel::SetFloatSpacingY(float value)
{
    if (TE::Mathf::Approximately(floatSpacingY, value))
        return;
    floatSpacingY = value;
    MarkAsChanged();
}

void UILabel::SetOverflowWidth(int32_t value)
{
    // Negative widths become 0 before the comparison, so -5 on a label at 0 is no change.
    value = std::max(value, 0);
    if (overflowWidth == value)
        return;
    overflowWidth = value;
    MarkAsChanged();
}

void UILabel::SetOverflowHeight(int32_t value)
{
    value = std::max(value, 0);
    if (overflowHeight == value)
        return;
    overflowHeight = value;
    MarkAsChanged();
}

void UILabel::SetModifier(int32_t value)
{
    if (modifier == value)
        return;
    modifier = value;
    MarkAsChanged();
    ProcessAndRequest();
}

bool UILabel::GetKeepCrisp()
{
    return GetDynamicFont() != nullptr && crispness == int32_t(LabelCrispness::Always);
}

// Passing false clears only the processing flag; a changed flag raised earlier stays up.
void UILabel::SetShouldBeProcessed(bool value)
{
    shouldBeProcessed = value;
    if (value)
        changed = true;
}

// The glyph itself plus its effect copies: one for a shadow, four or eight for an outline. Ten
// glyphs with Outline therefore need room for 50.
int32_t UILabel::GetCopiesPerGlyph()
{
    switch (LabelEffect(effectStyle))
    {
        case LabelEffect::Shadow: return 2;
        case LabelEffect::Outline: return 5;
        case LabelEffect::Outline8: return 9;
        default: return 1;
    }
}

bool UILabel::GetBitmapFontUsesPremultipliedAlpha()
{
    FontRef font = GetBitmapFont();
    return font && font.GetPremultipliedAlphaShader();
}

bool UILabel::GetBitmapFontIsPacked()
{
    FontRef font = GetBitmapFont();
    return font && font.GetPackedFontShader();
}

// A material set on the label overrides the font's. Once a bitmap font is present its answer is
// final, even when that is null.
TE::Material* UILabel::GetMaterial()
{
    if (IsLive(material))
        return material;
    if (FontRef font = GetBitmapFont())
        return font.GetMaterial();
    return IsLive(dynamicFontRef) ? DynamicFontMaterial(dynamicFontRef) : nullptr;
}

// Asks the fonts only; a material set on the label is not consulted here, unlike in GetMaterial.
TE::Texture* UILabel::GetMainTexture()
{
    if (FontRef font = GetBitmapFont())
        return font.GetTexture();
    if (IsLive(dynamicFontRef))
    {
        TE::Material* own = DynamicFontMaterial(dynamicFontRef);
        return IsLive(own) ? own->GetMainTexture() : nullptr;
    }
    return nullptr;
}

void UILabel::SetMainTexture(TE::Texture* value)
{
    UIWidget::SetMainTexture(value);
}

bool UILabel::GetIsAnchoredHorizontally()
{
    return UIWidget::GetIsAnchoredHorizontally() || overflowMethod == int32_t(LabelOverflow::ResizeFreely);
}

// A size that follows the text counts as anchored, since it is not free to be set by hand.
// ResizeFreely governs both axes, ResizeHeight only this one.
bool UILabel::GetIsAnchoredVertically()
{
    return UIWidget::GetIsAnchoredVertically() || overflowMethod == int32_t(LabelOverflow::ResizeFreely) ||
           overflowMethod == int32_t(LabelOverflow::ResizeHeight);
}

// Each geometry override below calls this before its base version, because processing can change
// the width and height they read.
void UILabel::ProcessIfStale()
{
    if (shouldBeProcessed)
        ProcessText(false, true);
}

Tarnix::ArrayOf<TE::Vector3>* UILabel::GetLocalCorners()
{
    ProcessIfStale();
    return UIWidget::GetLocalCorners();
}

Tarnix::ArrayOf<TE::Vector3>* UILabel::GetWorldCorners()
{
    ProcessIfStale();
    return UIWidget::GetWorldCorners();
}

TE::Vector4 UILabel::GetDrawingDimensions()
{
    ProcessIfStale();
    return UIWidget::GetDrawingDimensions();
}

TE::Vector2 UILabel::GetLocalSize()
{
    ProcessIfStale();
    return UIWidget::GetLocalSize();
}

Tarnix::ArrayOf<TE::Vector3>* UILabel::GetSides(TE::Transform* relativeTo)
{
    ProcessIfStale();
    return UIWidget::GetSides(relativeTo);
}

// Joins the static list of labels that OnDisable leaves again; the two must stay paired, or the
// list would keep disabled labels.
void UILabel::OnInit()
{
    UIWidget::OnInit();
    list->Add(AsItem(this));
    SetActiveFont(GetDynamicFont());
}

void UILabel::OnEnable()
{
    // Goes straight to UIRectBase, while the other overrides here call UIWidget.
    UIRectBase::OnEnable();
    if (!textureHookInstalled)
    {
        // Set before the call table is checked, so a platform without this call is not asked
        // again.
        textureHookInstalled = true;
        if (GetDynamicFontCalls().addTextureRebuilt != nullptr)
            GetDynamicFontCalls().addTextureRebuilt(&UILabel::OnFontChanged);
    }
}

void UILabel::OnStart()
{
    UIWidget::OnStart();
    // Old stored settings are converted once: a width of 99.6 becomes 100 and the source is
    // zeroed, so a later start does not overwrite the newer field. The multi-line flag below is
    // used up in the same way.
    if (legacyLineWidth > 0.0f)
    {
        legacyMaxLineWidth = TE::Mathf::RoundToInt(legacyLineWidth);
        legacyLineWidth = 0.0f;
    }
    if (!legacyMultiline)
    {
        maxLineCount = 1;
        legacyMultiline = true;
    }
    // The premultiply flag is taken from the material in use before the text is processed for the
    // first time here.
    TE::Material* own = GetMaterial();
    premultiply = AtlasSprites::IsPremultiplied(own);
    ProcessAndRequest();
}

void UILabel::OnDisable()
{
    SetActiveFont(nullptr);
    list->Remove(AsItem(this));
    UIWidget::OnDisable();
}

// Anchors that fix the height, or the whole rectangle, leave the text no say in that size, so the
// mode changes to ShrinkContent. This happens before the base applies the anchors, and the former
// mode is not restored if they are removed later.
void UILabel::OnAnchor()
{
    if (overflowMethod == int32_t(LabelOverflow::ResizeHeight))
    {
        if (anchorTop->target != nullptr && anchorBottom->target != nullptr)
            overflowMethod = int32_t(LabelOverflow::ShrinkContent);
    }
    else if (overflowMethod == int32_t(LabelOverflow::ResizeFreely) && GetIsFullyAnchored())
        overflowMethod = int32_t(LabelOverflow::ShrinkContent);
    UIWidget::OnAnchor();
}

void UILabel::OnApplicationPause(bool paused)
{
    // Only on resuming, and only for a live dynamic font set on the label itself.
    if (!paused && IsLive(dynamicFontRef))
        Invalidate(false);
}

void UILabel::SetActiveFont(TE::Object* font)
{
    if (activeFont != font)
        Collector::StoreReference(&activeFont, font);
}
} // namespace Oxbel
