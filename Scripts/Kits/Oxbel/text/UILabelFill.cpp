// The label's geometry and character queries: its glyphs filled with their shadow and outline
// copies and placed by the pivot, the characters, words and links under a point, the caret's
// moves by key, its overlay, and the fitting and wrapping the input field asks for; and the
// label's registration.
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/assets/DynamicFontCalls.h"
#include "Scripts/Kits/Oxbel/core/OxbelTexts.h"
#include "Scripts/Kits/Oxbel/text/OxbelText.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIGeometry.h"

#include <string>
#include <string_view>
#include <unordered_set>

namespace Oxbel
{
using TE::Mathf;
using T = OxbelText;

// Defined in UILabelProcess.cpp and called once at the end of RegisterUILabel, hence the bare
// declaration here.
void InstallLabelAtlasUsers();

namespace
{
// The layout engine's settings are static and shared by every label, so each method here that
// calls UpdateLayoutSettings ends with this on every path out. A new early return after
// UpdateLayoutSettings needs it too, or the label's font stays set in the engine.
void ClearEngineFonts()
{
    T::SetBitmapFont(FontRef{});
    T::SetDynamicFont(nullptr);
}

// The view borrows the string's own characters and copies nothing, so it must not outlive the
// string. Null gives an empty view, which lets the callers test bounds without a separate null
// check.
std::u16string_view LabelText(Tarnix::String* text)
{
    return text != nullptr ? std::u16string_view(text->GetChars(), size_t(text->GetLength())) : std::u16string_view();
}

// Copies the half-open range [from, to). The subtraction is unsigned, so callers make sure that
// from is not past to; equal ends give an empty string.
Tarnix::String* Slice(std::u16string_view text, size_t from, size_t to)
{
    return Tarnix::String::NewUtf16(text.data() + from, int32_t(to - from));
}

// A label whose dynamic font nothing can draw says so once.
void WarnUndrawable(UILabel* label)
{
    static std::unordered_set<int32_t> s_Warned;
    // The set is keyed by instance id, so it holds no pointer to a label that may be destroyed. A
    // failed insert means this label has already warned.
    if (!s_Warned.insert(label->GetInstanceID()).second)
        return;
    const std::string message = std::string(Texts::kNoDynamicFonts) + Tarnix::Utf8Of(label->GetName());
    TE::Debug::LogWarning(Tarnix::String::New(message.c_str()), label);
}
} // namespace

// Moves vertices from start onward out of the layout's space, where text runs right and down from
// the origin, into the widget's space around its pivot. It reads calculatedSize, so the text must
// have been processed first; the callers get that by calling GetProcessedText beforehand.
TE::Vector2 UILabel::ApplyOffset(Tarnix::List<TE::Vector3>* verts, int32_t start)
{
    const TE::Vector2 po = GetPivotOffset();
    const float w = float(width), h = float(height);
    const float fx = Mathf::Round(Mathf::LerpUnclamped(0.0f, -w, po.x));
    // The two terms add up to calculatedSize.y * (1 - po.y). With h 40, a text 20 high and po.y
    // 0.5 they are 20 and -10, so the text moves up 10 and spans 10 to -10, centred on the pivot.
    // Rounding keeps the shift in whole units.
    const float fy = Mathf::Round(Mathf::LerpUnclamped(h, 0.0f, po.y) + Mathf::LerpUnclamped(calculatedSize.y - h, 0.0f, po.y));
    for (int32_t i = start, n = verts->Count(); i < n; ++i)
    {
        TE::Vector3& v = (*verts)[i];
        v.x += fx;
        v.y += fy;
    }
    return {fx, fy};
}

// Turns the vertices in [start, end) into the effect copy, after appending an untouched duplicate
// of each at the end of the lists. The shadow thus comes before the glyphs in drawing order and
// lies behind them. The bound end is fixed by the caller, so the appended duplicates are not
// visited in the same pass.
void UILabel::ApplyShadow(Tarnix::List<TE::Vector3>* verts, Tarnix::List<TE::Vector2>* uvs, Tarnix::List<TE::Color>* cols, int32_t start, int32_t end,
                          float x, float y)
{
    TE::Color c = effectColor;
    // The effect fades with the widget. Alpha has to be final before ApplyPMA, which works the
    // alpha into the colour channels.
    c.a *= effectiveAlpha;
    if (GetBitmapFontUsesPremultipliedAlpha())
        c = OxbelTools::ApplyPMA(c);
    for (int32_t i = start; i < end; ++i)
    {
        verts->Add((*verts)[i]);
        uvs->Add((*uvs)[i]);
        cols->Add((*cols)[i]);
        // The references are taken only after the three Add calls, because growing a list may move
        // its storage and leave an earlier reference dangling.
        TE::Vector3& v = (*verts)[i];
        v.x += x;
        v.y += y;
        TE::Color& colour = (*cols)[i];
        // A translucent glyph gets an equally weakened shadow: c.a 0.8 over a glyph vertex at
        // alpha 0.5 gives 0.4, while an opaque vertex takes 0.8 as it is.
        const float alpha = colour.a == 1.0f ? c.a : c.a * colour.a;
        colour = {c.r, c.g, c.b, alpha};
    }
}

// Appends to lists that may already hold vertices. The glyphs are printed once, shifted by the
// pivot, then duplicated for the effect, so the copies inherit the placement and need only their
// own small offset.
void UILabel::OnFill(Tarnix::List<TE::Vector3>* verts, Tarnix::List<TE::Vector2>* uvs, Tarnix::List<TE::Color>* cols)
{
    if (!GetIsValid())
        return;
    if (!GetBitmapFont() && !IsDynamicFont(dynamicFontRef))
    {
        WarnUndrawable(this);
        return;
    }
    // The first effect pass begins here, which leaves vertices that were already in the lists out
    // of the shadow and outline copies.
    const int32_t offset = verts->Count();
    // Only the red, green and blue of the widget's colour are used; its alpha is replaced by
    // effectiveAlpha, and that must happen before the premultiplication.
    TE::Color colour = color;
    colour.a = effectiveAlpha;
    if (GetBitmapFontUsesPremultipliedAlpha())
        colour = OxbelTools::ApplyPMA(colour);
    // Processing comes before UpdateLayoutSettings: a stale text runs ProcessText, which changes
    // the engine's box sizes and clears its fonts at the end. In the other order PrintGlyphs would
    // run with no font set.
    Tarnix::String* shown = GetProcessedText();
    const int32_t start = verts->Count();
    UpdateLayoutSettings();
    // UpdateLayoutSettings does not write baseColor, so it is set here for each fill.
    T::baseColor = colour;
    T::PrintGlyphs(shown, verts, uvs, cols);
    ClearEngineFonts();
    ApplyOffset(verts, start);
    // A packed bitmap font stops here, so it gets no effect copies, no marker replacement below
    // and no onPostFill call.
    if (GetBitmapFontIsPacked())
        return;
    int32_t end = verts->Count();
    int32_t passStart = offset;
    // Each pass colours the newest plain copy and leaves a fresh plain copy after it. For one
    // glyph of 4 vertices in empty lists, the first pass works on [0, 4) and grows the lists to 8,
    // the second works on [4, 8) and grows them to 12. Shadow ends with 2 copies, Outline with 5
    // and Outline8 with 9, the last one always the plain glyphs.
    auto pass = [&](float x, float y) {
        ApplyShadow(verts, uvs, cols, passStart, end, x, y);
        passStart = end;
        end = verts->Count();
    };
    const float dx = effectDistance.x, dy = effectDistance.y;
    const LabelEffect effect = LabelEffect(effectStyle);
    if (effect == LabelEffect::Shadow)
        pass(dx, -dy);
    else if (effect == LabelEffect::Outline || effect == LabelEffect::Outline8)
    {
        // The four diagonal offsets come first and Outline8 adds the four straight ones. The order
        // decides which copy lies on top of which, but the plain glyphs stay last in either case.
        pass(dx, -dy);
        pass(-dx, dy);
        pass(dx, dy);
        pass(-dx, -dy);
        if (effect == LabelEffect::Outline8)
        {
            pass(-dx, 0);
            pass(dx, 0);
            pass(0, dy);
            pass(0, -dy);
        }
    }
    // A red of -1 marks vertices that must show in plain white. This waits until the passes are
    // done: they overwrite the marker in the effect copies with the effect colour, so of this
    // label's vertices the final plain copy still carries it.
    if (T::symbolMode == SymbolMode::Unoutlined)
        for (int32_t i = 0, n = cols->Count(); i < n; ++i)
            if ((*cols)[i].r == -1.0f)
                (*cols)[i] = {1, 1, 1, 1};
    // After the passes passStart is the index where the plain glyphs begin, so the listener can
    // tell them from the effect copies before it. With no effect it equals offset.
    if (onPostFill != nullptr)
        onPostFill->Invoke(this, passStart, verts, uvs, cols);
}

// The point is brought into the label's own space and its z dropped, so a point off the label's
// plane is taken as projected along the local z axis.
int32_t UILabel::GetCharacterAtPosition(TE::Vector3 worldPosition, bool precise)
{
    const TE::Vector3 local = GetCachedTransform()->InverseTransformPoint(worldPosition);
    return GetCharacterAtPosition(TE::Vector2{local.x, local.y}, precise);
}

// Answers 0 for an invalid label, an empty text and a text that maps to no points, so a caller
// cannot tell those cases from a hit on the first character.
int32_t UILabel::GetCharacterAtPosition(TE::Vector2 localPosition, bool precise)
{
    if (!GetIsValid())
        return 0;
    Tarnix::String* shown = GetProcessedText();
    if (shown == nullptr || shown->GetLength() == 0)
        return 0;
    UpdateLayoutSettings();
    // The same flag picks the mapper here and the finder below. Keep them paired, since each
    // finder reads the points its own mapper wrote.
    if (precise)
        T::MapCharactersExact(shown, tempVerts, tempIndices);
    else
        T::MapCharactersCoarse(shown, tempVerts, tempIndices);
    int32_t result = 0;
    if (tempVerts->Count() > 0)
    {
        // The mapped points get the same pivot shift as the drawn glyphs, which puts them in the
        // same space as localPosition.
        ApplyOffset(tempVerts, 0);
        result = precise ? T::FindCharacterExact(tempVerts, tempIndices, localPosition.x, localPosition.y)
                         : T::FindCharacterNearest(tempVerts, tempIndices, localPosition.x, localPosition.y);
    }
    // The two lists are static and shared by all labels' queries. They are emptied after use so
    // that the next query starts from nothing.
    tempVerts->Clear();
    tempIndices->Clear();
    ClearEngineFonts();
    return result;
}

Tarnix::String* UILabel::GetWordAtPosition(TE::Vector3 worldPosition)
{
    return GetWordAtCharacterIndex(GetCharacterAtPosition(worldPosition, true));
}

Tarnix::String* UILabel::GetWordAtPosition(TE::Vector2 localPosition)
{
    return GetWordAtCharacterIndex(GetCharacterAtPosition(localPosition, true));
}

// The index counts characters of the modified text, before any wrapping. Null means an index out
// of range or one that stands on no word.
Tarnix::String* UILabel::GetWordAtCharacterIndex(int32_t index)
{
    const std::u16string_view s = LabelText(ModifiedText());
    if (index < 0 || size_t(index) >= s.size())
        return nullptr;
    size_t from = 0;
    // The scan starts at the index itself and walks back; testing before the decrement keeps the
    // unsigned counter from wrapping at 0. In "go home" index 4 walks back to the space at 2, so
    // from becomes 3, and with no word end after it to is the length 7, giving "home".
    for (size_t i = size_t(index) + 1; i-- > 0;)
        if (s[i] == u' ' || s[i] == u'\n')
        {
            from = i + 1;
            break;
        }
    size_t to = s.find_first_of(Texts::kWordEnds, size_t(index));
    if (to == std::u16string_view::npos)
        to = s.size();
    // When the index is itself on a space or line break, from is index + 1. A word end found at
    // the index then leaves to below from, and the answer is null instead of a negative length.
    if (to <= from)
        return nullptr;
    return T::StripSymbols(Slice(s, from, to));
}

Tarnix::String* UILabel::GetUrlAtPosition(TE::Vector3 worldPosition)
{
    return GetUrlAtCharacterIndex(GetCharacterAtPosition(worldPosition, true));
}

Tarnix::String* UILabel::GetUrlAtPosition(TE::Vector2 localPosition)
{
    return GetUrlAtCharacterIndex(GetCharacterAtPosition(localPosition, true));
}

// Finds the link opener that governs the index, then the target between the opener and its closing
// mark. An empty target gives an empty string, while null means that the index is not in a link.
Tarnix::String* UILabel::GetUrlAtCharacterIndex(int32_t index)
{
    const std::u16string_view s = LabelText(ModifiedText());
    // The sum is done in signed 64 bits because a text shorter than 6 would wrap round in size_t
    // and let any index through. An index within the last 6 characters gives null.
    if (index < 0 || int64_t(index) >= int64_t(s.size()) - 6)
        return nullptr;
    const std::u16string_view opener = Texts::kLinkTargetOpener;
    size_t tag;
    if (s.compare(size_t(index), opener.size(), opener) == 0)
        tag = size_t(index);
    else
    {
        // The last opener lying wholly at or before the index.
        if (size_t(index) + 1 < opener.size())
            return nullptr;
        // The start position is the last one at which the opener still ends by the index. With an
        // opener of 5 characters and index 12 the search starts at 8, covering 8 to 12. The check
        // above keeps this subtraction from going below zero.
        tag = s.rfind(opener, size_t(index) + 1 - opener.size());
        if (tag == std::u16string_view::npos)
            return nullptr;
    }
    const size_t from = tag + opener.size();
    const size_t close = s.find(Texts::kLinkTargetClose, from);
    if (close == std::u16string_view::npos)
        return nullptr;
    // A link whose closer comes before the index has already ended. An index on the closer's first
    // character still counts as inside, and a link with no closer runs to the end of the text.
    const size_t closer = s.find(Texts::kLinkClose, close);
    if (closer != std::u16string_view::npos && closer < size_t(index))
        return nullptr;
    return Slice(s, from, close);
}

// Moves the caret by geometry: it takes the current character's mapped point, shifts it in the
// key's direction and asks for the nearest character there. If that leads nowhere new, the key
// falls back to the start or the end of the text.
int32_t UILabel::GetCharacterIndex(int32_t currentIndex, int32_t key)
{
    if (!GetIsValid())
        return currentIndex;
    Tarnix::String* shown = GetProcessedText();
    if (shown == nullptr || shown->GetLength() == 0)
        return 0;
    const int32_t def = GetDefaultFontSize();
    UpdateLayoutSettings();
    T::MapCharactersCoarse(shown, tempVerts, tempIndices);
    if (tempVerts->Count() > 0)
    {
        ApplyOffset(tempVerts, 0);
        for (int32_t i = 0; i < tempIndices->Count(); ++i)
        {
            if ((*tempIndices)[i] != currentIndex)
                continue;
            TE::Vector3 p = (*tempVerts)[i];
            // One line step is the default font size plus the line spacing: size 20 with spacing 2
            // moves the point by 22. Local y grows upward, so key 273 adds the step and 274
            // subtracts it.
            const float line = float(def) + GetEffectiveSpacingY();
            if (key == 273)
                p.y += line;
            else if (key == 274)
                p.y -= line;
            else if (key == 278)
                p.x -= 1000.0f;
            else if (key == 279)
                p.x += 1000.0f;
            const int32_t found = T::FindCharacterNearest(tempVerts, tempIndices, p.x, p.y);
            // Finding the same index means there was nothing further that way, as with 273 on the
            // top line. The loop then ends and the fallback below decides.
            if (found != currentIndex)
            {
                tempVerts->Clear();
                tempIndices->Clear();
                ClearEngineFonts();
                return found;
            }
            break;
        }
        tempVerts->Clear();
        tempIndices->Clear();
    }
    ClearEngineFonts();
    // Also reached when currentIndex has no mapped point. Keys 273 and 278 go to 0, 274 and 279 to
    // one past the last character, and any other key leaves the caret where it was.
    if (key == 273 || key == 278)
        return 0;
    if (key == 274 || key == 279)
        return shown->GetLength();
    return currentIndex;
}

// Both geometries are cleared before the validity check, so an invalid label leaves no old caret
// or selection behind. Either may be null, and that part is then left out.
void UILabel::PrintOverlay(int32_t start, int32_t end, UIGeometry* caret, UIGeometry* highlight, TE::Color caretColor, TE::Color highlightColor)
{
    if (caret != nullptr)
        caret->Clear();
    if (highlight != nullptr)
        highlight->Clear();
    if (!GetIsValid())
        return;
    Tarnix::String* shown = GetProcessedText();
    UpdateLayoutSettings();
    const int32_t caretStart = caret != nullptr ? caret->verts->Count() : 0;
    // Every overlay vertex reads the middle of the texture, so the quadrangles show one flat
    // colour.
    const TE::Vector2 uv{0.5f, 0.5f};
    const float a = effectiveAlpha;
    Tarnix::List<TE::Vector3>* caretVerts = caret != nullptr ? caret->verts : nullptr;
    // Equal ends mean no selection, and the layout engine is then given no highlight list, just
    // the caret's.
    if (highlight != nullptr && start != end)
    {
        const int32_t highlightStart = highlight->verts->Count();
        T::BuildCaretAndSelection(shown, start, end, caretVerts, highlight->verts);
        if (highlight->verts->Count() > highlightStart)
        {
            ApplyOffset(highlight->verts, highlightStart);
            const TE::Color c{highlightColor.r, highlightColor.g, highlightColor.b, highlightColor.a * a};
            // The layout engine fills in positions only. One uv and one colour are added per new
            // vertex to keep the three lists the same length.
            for (int32_t i = highlightStart; i < highlight->verts->Count(); ++i)
            {
                highlight->uvs->Add(uv);
                highlight->cols->Add(c);
            }
        }
    }
    else
        T::BuildCaretAndSelection(shown, start, end, caretVerts, nullptr);
    if (caret != nullptr)
    {
        ApplyOffset(caret->verts, caretStart);
        const TE::Color c{caretColor.r, caretColor.g, caretColor.b, caretColor.a * a};
        for (int32_t i = caretStart; i < caret->verts->Count(); ++i)
        {
            caret->uvs->Add(uv);
            caret->cols->Add(c);
        }
    }
    ClearEngineFonts();
}

// The value is measured as plain characters, so markup and symbols are switched off. That has to
// follow UpdateLayoutSettings, which sets both from the label, and needs a second Refresh because
// the first ran with the label's own values.
int32_t UILabel::CalculateOffsetToFit(Tarnix::String* value)
{
    UpdateLayoutSettings();
    T::parseMarkup = false;
    T::symbolMode = SymbolMode::Off;
    T::Refresh();
    const int32_t result = T::FitOffset(value);
    ClearEngineFonts();
    return result;
}

// Wraps at the label's current width but to the given height, written over the one
// UpdateLayoutSettings copied from the widget. The short overload passes 1000000, in effect no
// height limit. False means the text did not fit.
bool UILabel::Wrap(Tarnix::String* value, Tarnix::String*& result, int32_t wrapHeight)
{
    UpdateLayoutSettings();
    T::boxHeight = wrapHeight;
    T::fitHeight = wrapHeight;
    T::Refresh();
    const bool fits = T::BreakLines(value, result, false, false, false);
    ClearEngineFonts();
    return fits;
}

Tarnix::String* UILabelModifierFunc::Invoke(Tarnix::String* value)
{
    // The array holds the string pointer itself, not its address. The result is cast without a
    // check, so a bound method has to return a string or null.
    void* arguments[] = {value};
    return static_cast<Tarnix::String*>(MulticastDelegate::Invoke(arguments, nullptr));
}

void RegisterUILabel(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = UILabel;
    // Stored fields are private and each needs its own SerializeField to be saved. Run-time fields
    // carry NotSerialized, as they are worked out again from the stored ones.
    constexpr uint16_t kStored = FieldAttributes::Private;
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    Class* label = ClassBuilder<Self>(game, "", "UILabel");
    // The delegate type is nested in the label's class, so the class is built first, and the
    // members follow through Extend once the type of customModifier is registered.
    ClassBuilder<UILabelModifierFunc>(label, "ModifierFunc", TypeAttributes::NestedPublic | TypeAttributes::Sealed)
        .Method("Invoke", &UILabelModifierFunc::Invoke);
    ClassBuilder<Self>::Extend(label)
        .Field("crispness", &Self::crispness, FieldAttributes::Public)
        .Field("dynamicFontRef", &Self::dynamicFontRef, kStored).MemberAttribute<TE::SerializeField>()
        .Field("fontRef", &Self::fontRef, kStored).MemberAttribute<TE::SerializeField>()
        .Field("text", &Self::text, kStored).MemberAttribute<TE::SerializeField>()
        .Field("fontSize", &Self::fontSize, kStored).MemberAttribute<TE::SerializeField>()
        .Field("fontStyle", &Self::fontStyle, kStored).MemberAttribute<TE::SerializeField>()
        .Field("alignment", &Self::alignment, kStored).MemberAttribute<TE::SerializeField>()
        .Field("supportEncoding", &Self::supportEncoding, kStored).MemberAttribute<TE::SerializeField>()
        .Field("maxLineCount", &Self::maxLineCount, kStored).MemberAttribute<TE::SerializeField>()
        .Field("effectStyle", &Self::effectStyle, kStored).MemberAttribute<TE::SerializeField>()
        .Field("effectColor", &Self::effectColor, kStored).MemberAttribute<TE::SerializeField>()
        .Field("symbolStyle", &Self::symbolStyle, kStored).MemberAttribute<TE::SerializeField>()
        .Field("effectDistance", &Self::effectDistance, kStored).MemberAttribute<TE::SerializeField>()
        .Field("overflowMethod", &Self::overflowMethod, kStored).MemberAttribute<TE::SerializeField>()
        .Field("applyGradient", &Self::applyGradient, kStored).MemberAttribute<TE::SerializeField>()
        .Field("gradientTop", &Self::gradientTop, kStored).MemberAttribute<TE::SerializeField>()
        .Field("gradientBottom", &Self::gradientBottom, kStored).MemberAttribute<TE::SerializeField>()
        .Field("spacingX", &Self::spacingX, kStored).MemberAttribute<TE::SerializeField>()
        .Field("spacingY", &Self::spacingY, kStored).MemberAttribute<TE::SerializeField>()
        .Field("useFloatSpacing", &Self::useFloatSpacing, kStored).MemberAttribute<TE::SerializeField>()
        .Field("floatSpacingX", &Self::floatSpacingX, kStored).MemberAttribute<TE::SerializeField>()
        .Field("floatSpacingY", &Self::floatSpacingY, kStored).MemberAttribute<TE::SerializeField>()
        .Field("overflowEllipsis", &Self::overflowEllipsis, kStored).MemberAttribute<TE::SerializeField>()
        .Field("overflowWidth", &Self::overflowWidth, kStored).MemberAttribute<TE::SerializeField>()
        .Field("overflowHeight", &Self::overflowHeight, kStored).MemberAttribute<TE::SerializeField>()
        .Field("modifier", &Self::modifier, kStored).MemberAttribute<TE::SerializeField>()
        .Field("legacyShrinkToFit", &Self::legacyShrinkToFit, kStored).MemberAttribute<TE::SerializeField>()
        .Field("legacyMaxLineWidth", &Self::legacyMaxLineWidth, kStored).MemberAttribute<TE::SerializeField>()
        .Field("legacyMaxLineHeight", &Self::legacyMaxLineHeight, kStored).MemberAttribute<TE::SerializeField>()
        .Field("legacyLineWidth", &Self::legacyLineWidth, kStored).MemberAttribute<TE::SerializeField>()
        .Field("legacyMultiline", &Self::legacyMultiline, kStored).MemberAttribute<TE::SerializeField>()
        .Field("activeFont", &Self::activeFont, kRunTime)
        .Field("density", &Self::density, kRunTime)
        .Field("shouldBeProcessed", &Self::shouldBeProcessed, kRunTime)
        .Field("processedText", &Self::processedText, kRunTime)
        .Field("premultiply", &Self::premultiply, kRunTime)
        .Field("calculatedSize", &Self::calculatedSize, kRunTime)
        .Field("scale", &Self::scale, kRunTime)
        .Field("printedFontSize", &Self::printedFontSize, kRunTime)
        .Field("lastWidth", &Self::lastWidth, kRunTime)
        .Field("lastHeight", &Self::lastHeight, kRunTime)
        .Field("customModifier", &Self::customModifier, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .StaticField("list", &Self::list, RH::kPrivateStatic)
        .StaticField("tempDrawCalls", &Self::tempDrawCalls, RH::kPrivateStatic)
        .StaticField("textureHookInstalled", &Self::textureHookInstalled, RH::kPrivateStatic)
        .StaticField("tempVerts", &Self::tempVerts, RH::kPrivateStatic)
        .StaticField("tempIndices", &Self::tempIndices, RH::kPrivateStatic)
        .Constructor<&Self::Ctor>()
        .TypeInitializer<&Self::Cctor>()
        .Method("get_text", &Self::GetText, RH::kAccessor)
        .Method("set_text", &Self::SetText, RH::kAccessor)
        .Method("get_fontSize", &Self::GetFontSize, RH::kAccessor)
        .Method("set_fontSize", &Self::SetFontSize, RH::kAccessor)
        .Method("get_processedText", &Self::GetProcessedText, RH::kAccessor)
        .Method("get_printedSize", &Self::GetPrintedSize, RH::kAccessor)
        .Method("get_isValid", &Self::GetIsValid, RH::kAccessor)
        .Method("MakePixelPerfect", &Self::MakePixelPerfect)
        .Method("AssumeNaturalSize", &Self::AssumeNaturalSize)
        .Method("ProcessText", &Self::ProcessText)
        .Method("SetCurrentProgress", &Self::SetCurrentProgress)
        .Method("SetCurrentPercent", &Self::SetCurrentPercent)
        .Method("SetCurrentSelection", &Self::SetCurrentSelection)
        .Method("OnApplicationPause", &Self::OnApplicationPause);
    // Fills in the label's entries in the atlas and font link tables; until this has run, those
    // entries do not lead to labels.
    InstallLabelAtlasUsers();
}
} // namespace Oxbel
