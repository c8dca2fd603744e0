/*
 * Gives the text settings their starting values, keeps their sizes in range after loading and
 * describes the class to the runtime's type system. New is the way in from code: it allocates
 * through the registered class and then runs Ctor, while loading ends in OnAfterDeserialize. The
 * setters in the header store sizes as given, so the size limits are enforced by that callback and
 * not on each write. Line spacing is checked on every call of its setter, and the font reference
 * is stored through the collector.
 */
#include "Scripts/Engine/UI/TextFontSettings.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/FiniteSettings.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/TextRendering/Font.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"

#include <algorithm>
#include <new>

namespace CanvasUI
{
namespace TE = TrelmEngine;

// Sets only the fields listed here; the others, such as the font and the alignment, stay as the
// allocation left them. The three sizes already satisfy 10 <= 14 <= 40 inside 0..300, so
// OnAfterDeserialize leaves the defaults unchanged.
void TextFontSettings::Ctor()
{
    m_FontSize = 14;
    m_MinSize = 10;
    m_MaxSize = 40;
    m_RichText = true;
    m_LineSpacing = 1.0f;
}

// Allocation and initialisation are two steps, and a failed allocation throws, so callers get
// either an initialised object or an exception and need no null check.
TextFontSettings* TextFontSettings::New()
{
    auto* settings = static_cast<TextFontSettings*>(StaticClass()->NewObject());
    if (settings == nullptr)
        throw std::bad_alloc();
    settings->Ctor();
    return settings;
}

// The field's address goes to the collector together with the value, so the collector takes part
// in the store. A plain assignment to m_Font would bypass it.
void TextFontSettings::SetFont(TE::Font* value)
{
    Tarnix::Collector::StoreReference(&m_Font, value);
}

// A refused value leaves the previous spacing in place: with 1.5 stored, setting NaN keeps 1.5.
// The name passed along appears in the warning and tells this setter apart from the text's own.
void TextFontSettings::SetLineSpacing(float value)
{
    if (TE::AcceptFinite(value, "TextFontSettings.lineSpacing", nullptr))
        m_LineSpacing = value;
}

void TextFontSettings::OnAfterDeserialize()
{
    // The font size must be clamped first because it is the upper bound for the smallest size and
    // the lower bound for the largest. Once it lies in 0..300, both later ranges are valid, as
    // std::clamp requires its low bound not to exceed its high one. Stored sizes of 400, 350 and
    // 20 become 300, 300 and 300; sizes of 14, 20 and 12 become 14, 14 and 14.
    m_FontSize = std::clamp(m_FontSize, 0, 300);
    m_MinSize = std::clamp(m_MinSize, 0, m_FontSize);
    m_MaxSize = std::clamp(m_MaxSize, m_FontSize, 300);
}

void RegisterTextFontSettings(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using S = TextFontSettings;
    // Order matters in this chain: a MemberAttribute call applies to the Field named before it, so
    // a new field must bring its attributes directly after it. The receiver interface belongs with
    // the two override methods at the end, through which the size clamping is reached after
    // loading.
    ClassBuilder<S>(image, kNamespace, "TextFontSettings", TypeAttributes::Public | TypeAttributes::Serializable)
        .Interface<TE::ISerializationCallbackReceiver>()
        .Field("m_Font", &S::m_Font, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return TE::Serialization::FormerlySerializedAsAttribute::New(kFormerFont); })
        .Field("m_FontSize", &S::m_FontSize, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return TE::Serialization::FormerlySerializedAsAttribute::New(kFormerFontSize); })
        .Field("m_FontStyle", &S::m_FontStyle, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return TE::Serialization::FormerlySerializedAsAttribute::New(kFormerFontStyle); })
        .Field("m_BestFit", &S::m_BestFit, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_MinSize", &S::m_MinSize, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_MaxSize", &S::m_MaxSize, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_Alignment", &S::m_Alignment, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return TE::Serialization::FormerlySerializedAsAttribute::New(kFormerAlignment); })
        .Field("m_AlignByGeometry", &S::m_AlignByGeometry, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_RichText", &S::m_RichText, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return TE::Serialization::FormerlySerializedAsAttribute::New(kFormerRichText); })
        .Field("m_HorizontalOverflow", &S::m_HorizontalOverflow, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_VerticalOverflow", &S::m_VerticalOverflow, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_LineSpacing", &S::m_LineSpacing, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Constructor<&S::Ctor>()
        .Method("DefaultSettings", &S::DefaultSettings)
        .Method("get_font", &S::GetFont, RH::kAccessor)
        .Method("set_font", &S::SetFont, RH::kAccessor)
        .Method("get_fontSize", &S::GetFontSize, RH::kAccessor)
        .Method("set_fontSize", &S::SetFontSize, RH::kAccessor)
        .Method("get_fontStyle", &S::GetFontStyle, RH::kAccessor)
        .Method("set_fontStyle", &S::SetFontStyle, RH::kAccessor)
        .Method("get_bestFit", &S::GetBestFit, RH::kAccessor)
        .Method("set_bestFit", &S::SetBestFit, RH::kAccessor)
        .Method("get_minSize", &S::GetMinSize, RH::kAccessor)
        .Method("set_minSize", &S::SetMinSize, RH::kAccessor)
        .Method("get_maxSize", &S::GetMaxSize, RH::kAccessor)
        .Method("set_maxSize", &S::SetMaxSize, RH::kAccessor)
        .Method("get_alignment", &S::GetAlignment, RH::kAccessor)
        .Method("set_alignment", &S::SetAlignment, RH::kAccessor)
        .Method("get_alignByGeometry", &S::GetAlignByGeometry, RH::kAccessor)
        .Method("set_alignByGeometry", &S::SetAlignByGeometry, RH::kAccessor)
        .Method("get_richText", &S::GetRichText, RH::kAccessor)
        .Method("set_richText", &S::SetRichText, RH::kAccessor)
        .Method("get_horizontalOverflow", &S::GetHorizontalOverflow, RH::kAccessor)
        .Method("set_horizontalOverflow", &S::SetHorizontalOverflow, RH::kAccessor)
        .Method("get_verticalOverflow", &S::GetVerticalOverflow, RH::kAccessor)
        .Method("set_verticalOverflow", &S::SetVerticalOverflow, RH::kAccessor)
        .Method("get_lineSpacing", &S::GetLineSpacing, RH::kAccessor)
        .Method("set_lineSpacing", &S::SetLineSpacing, RH::kAccessor)
        .Method("OnBeforeSerialize", &S::OnBeforeSerialize, RH::kOverride)
        .Method("OnAfterDeserialize", &S::OnAfterDeserialize, RH::kOverride);
}
} // namespace CanvasUI
