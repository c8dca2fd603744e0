/*
 * Implements a text graphic that keeps its string itself and its font, size, alignment and
 * wrapping in a TextFontSettings object. Setters ignore unchanged values, store changed ones and
 * then mark vertices, layout or everything dirty, depending on what the change can affect. The
 * texture drawn comes first from the font's material, so the text registers with
 * FontTextureTracker in OnEnable, leaves it in OnDisable and registers anew when its font changes.
 * Two text generators are made when first asked for and kept.
 */
#include "Scripts/Engine/UI/Text.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/FiniteSettings.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Resources.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/TextRendering/Font.h"
#include "Scripts/Engine/TextRendering/TextGenerator.h"
#include "Scripts/Engine/UI/CanvasRebuildRegistry.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/FontTextureTracker.h"
#include "Scripts/Engine/UI/LayoutInterfaces.h"
#include "Scripts/Engine/UI/TextFontSettings.h"
#include "Scripts/Engine/UI/VertexHelper.h"
#include "Scripts/Engine/UIModule/Canvas.h"

namespace CanvasUI
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

// The settings, string and scratch array are stored before the base constructor runs, so code
// reached from there already finds them. useLegacyMeshGeneration is set after it, so the base
// cannot overwrite the value.
void Text::Ctor()
{
    Collector::StoreReference(&m_FontSettings, TextFontSettings::DefaultSettings());
    Collector::StoreReference(&m_Text, Tarnix::String::Empty());
    Collector::StoreReference(&m_GlyphScratch, Tarnix::ArrayOf<TE::UIVertex>::New(4));
    MaskedGraphic::Ctor();
    useLegacyMeshGeneration = false;
}

// Null is stored as the empty string. Other methods call m_Text->GetLength() without a null check,
// so m_Text must never become null.
void Text::SetText(Tarnix::String* value)
{
    if (value == nullptr || value->GetLength() == 0)
    {
        if (m_Text->GetLength() == 0)
            return;
        Collector::StoreReference(&m_Text, Tarnix::String::Empty());
        MarkVerticesDirty();
        return;
    }
    // Compares content, so an equal string in another object changes nothing and the old object is
    // kept.
    if (m_Text->Equals(value))
        return;
    Collector::StoreReference(&m_Text, value);
    MarkVerticesDirty();
    MarkLayoutDirty();
}

TE::Font* Text::GetFont()
{
    return m_FontSettings->GetFont();
}

void Text::SetFont(TE::Font* value)
{
    if (TE::Object::op_Equality(GetFont(), value))
        return;
    // UnregisterText is given only the text, so it has to run while the text still has its old
    // font. After the swap it could see only the new one, and the old font's registration could
    // not be found through the text.
    FontTextureTracker::UnregisterText(this);
    m_FontSettings->SetFont(value);
    FontTextureTracker::RegisterText(this);
    // The font also supplies the texture, so marking vertices and layout alone would not be
    // enough.
    MarkAllDirty();
}

// Goes through SetFont, so the tracker is kept up to date and nothing happens when the default
// font is already set.
void Text::UseDefaultFont()
{
    SetFont(TE::Resources::GetBuiltinResource<TE::Font>(Tarnix::String::New(kDefaultFontName)));
}

// The shared path of the setters for settings that affect both glyphs and layout. The caller reads
// the current value and passes the matching TextFontSettings setter; T is deduced from all three
// arguments, so their types must agree exactly. With font size 14, setting 14 returns at once,
// while 20 is stored and marks vertices and layout dirty.
template<class T>
void Text::ChangeSetting(T current, T value, void (TextFontSettings::*set)(T))
{
    if (current == value)
        return;
    (m_FontSettings->*set)(value);
    MarkVerticesDirty();
    MarkLayoutDirty();
}

bool Text::GetRichText() { return m_FontSettings->GetRichText(); }
void Text::SetRichText(bool value) { ChangeSetting(GetRichText(), value, &TextFontSettings::SetRichText); }
bool Text::GetBestFit() { return m_FontSettings->GetBestFit(); }
void Text::SetBestFit(bool value) { ChangeSetting(GetBestFit(), value, &TextFontSettings::SetBestFit); }
int32_t Text::GetMinSize() { return m_FontSettings->GetMinSize(); }
void Text::SetMinSize(int32_t value) { ChangeSetting(GetMinSize(), value, &TextFontSettings::SetMinSize); }
int32_t Text::GetMaxSize() { return m_FontSettings->GetMaxSize(); }
void Text::SetMaxSize(int32_t value) { ChangeSetting(GetMaxSize(), value, &TextFontSettings::SetMaxSize); }
TE::TextAnchor Text::GetAlignment() { return m_FontSettings->GetAlignment(); }
void Text::SetAlignment(TE::TextAnchor value) { ChangeSetting(GetAlignment(), value, &TextFontSettings::SetAlignment); }
bool Text::GetAlignByGeometry() { return m_FontSettings->GetAlignByGeometry(); }
int32_t Text::GetFontSize() { return m_FontSettings->GetFontSize(); }
void Text::SetFontSize(int32_t value) { ChangeSetting(GetFontSize(), value, &TextFontSettings::SetFontSize); }
TE::HorizontalWrapMode Text::GetHorizontalOverflow() { return m_FontSettings->GetHorizontalOverflow(); }
void Text::SetHorizontalOverflow(TE::HorizontalWrapMode value)
{
    ChangeSetting(GetHorizontalOverflow(), value, &TextFontSettings::SetHorizontalOverflow);
}
TE::VerticalWrapMode Text::GetVerticalOverflow() { return m_FontSettings->GetVerticalOverflow(); }
void Text::SetVerticalOverflow(TE::VerticalWrapMode value) { ChangeSetting(GetVerticalOverflow(), value, &TextFontSettings::SetVerticalOverflow); }
float Text::GetLineSpacing() { return m_FontSettings->GetLineSpacing(); }
void Text::SetLineSpacing(float value)
{
    // NaN never equals anything, itself included, so it would get past the unchanged test in
    // ChangeSetting every time. The check therefore comes before it.
    if (TE::AcceptFinite(value, "Text.lineSpacing", this))
        ChangeSetting(GetLineSpacing(), value, &TextFontSettings::SetLineSpacing);
}
TE::FontStyle Text::GetFontStyle() { return m_FontSettings->GetFontStyle(); }
void Text::SetFontStyle(TE::FontStyle value) { ChangeSetting(GetFontStyle(), value, &TextFontSettings::SetFontStyle); }

// Does not use ChangeSetting, because this setting marks only the vertices and leaves the layout
// alone.
void Text::SetAlignByGeometry(bool value)
{
    if (GetAlignByGeometry() == value)
        return;
    m_FontSettings->SetAlignByGeometry(value);
    MarkVerticesDirty();
}

// The current text length is passed on only when the generator is first made. Later changes of the
// text keep the same generator, whatever their length.
TE::TextGenerator* Text::GetTextGenerator()
{
    if (m_TextGenerator == nullptr)
        Collector::StoreReference(&m_TextGenerator, m_Text->GetLength() != 0 ? TE::TextGenerator::New(m_Text->GetLength()) : TE::TextGenerator::New());
    return m_TextGenerator;
}

// Kept apart from the generator above, so that work done with one does not replace the results
// held by the other.
TE::TextGenerator* Text::GetLayoutGenerator()
{
    if (m_LayoutGenerator == nullptr)
        Collector::StoreReference(&m_LayoutGenerator, TE::TextGenerator::New());
    return m_LayoutGenerator;
}

// Tries the font's material, then the text's own material, then the base class. Glyphs are drawn
// from the font's texture, so that one has to win over a texture on the assigned material.
TE::Texture* Text::GetMainTexture()
{
    TE::Font* font = GetFont();
    if (IsAlive(font))
    {
        TE::Material* material = font->GetMaterial();
        // A live font material without a live texture falls through to the next choice instead of
        // returning null.
        if (IsAlive(material) && IsAlive(material->GetMainTexture()))
            return material->GetMainTexture();
    }
    if (IsAlive(m_Material))
        return m_Material->GetMainTexture();
    return Graphic::GetMainTexture();
}

// Without a live font nothing is rebuilt, and the geometry stays as it was.
void Text::RebuildGeometry()
{
    if (IsAlive(GetFont()))
        Graphic::RebuildGeometry();
}

void Text::OnEnable()
{
    MaskedGraphic::OnEnable();
    // While disabled the text is not registered with the tracker, so its font's texture may have
    // changed unnoticed. Invalidating drops the earlier result, so glyphs are not drawn from
    // outdated places in it.
    GetTextGenerator()->Invalidate();
    FontTextureTracker::RegisterText(this);
}

void Text::OnDisable()
{
    // Undoes OnEnable in reverse order: the tracker lets go of the text before the base class
    // disables it.
    FontTextureTracker::UnregisterText(this);
    MaskedGraphic::OnDisable();
}

// Turns an anchor into a point in a unit rectangle, with x from 0 at the left to 1 at the right
// and y from 0 at the bottom to 1 at the top. UpperRight gives (1, 1) and MiddleLeft gives (0,
// 0.5).
TE::Vector2 Text::AnchorPivot(TE::TextAnchor anchor)
{
    switch (anchor)
    {
    case TE::TextAnchor::UpperLeft: return {0.0f, 1.0f};
    case TE::TextAnchor::UpperCenter: return {0.5f, 1.0f};
    case TE::TextAnchor::UpperRight: return {1.0f, 1.0f};
    case TE::TextAnchor::MiddleLeft: return {0.0f, 0.5f};
    case TE::TextAnchor::MiddleCenter: return {0.5f, 0.5f};
    case TE::TextAnchor::MiddleRight: return {1.0f, 0.5f};
    case TE::TextAnchor::LowerLeft: return {0.0f, 0.0f};
    case TE::TextAnchor::LowerCenter: return {0.5f, 0.0f};
    case TE::TextAnchor::LowerRight: return {1.0f, 0.0f};
    }
    // Reached only by a value that is none of the nine anchors, such as a cast integer; it is
    // treated like LowerLeft.
    return {0.0f, 0.0f};
}

void RegisterText(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using T = CanvasUI::Text;
    constexpr uint16_t kVirtual = MethodAttributes::Public | MethodAttributes::Virtual;
    // Property accessors carry the special-name flag in addition to being public and virtual.
    constexpr uint16_t kVirtualAccessor = kVirtual | MethodAttributes::SpecialName;
    // For methods that derived classes may override but outside callers may not call.
    constexpr uint16_t kMessage = MethodAttributes::Family | MethodAttributes::Virtual;
    // MemberAttribute applies to the field registered just before it, so m_FontSettings and m_Text
    // are the two serialized fields here. A field inserted between one of them and its attribute
    // would take the attribute over, and the text or its settings would no longer be read from
    // stored data.
    ClassBuilder<T>(image, kNamespace, "Text")
        .Interface<ILayoutSizeSource>()
        .Field("m_FontSettings", &T::m_FontSettings, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_Text", &T::m_Text, FieldAttributes::Family)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_TextGenerator", &T::m_TextGenerator, FieldAttributes::Private)
        .Field("m_LayoutGenerator", &T::m_LayoutGenerator, FieldAttributes::Private)
        .Field("m_IgnoreFontTextureRebuild", &T::m_IgnoreFontTextureRebuild, FieldAttributes::Family)
        .Field("m_GlyphScratch", &T::m_GlyphScratch, FieldAttributes::Private)
        .Constructor<&T::Ctor>()
        .Method("get_text", &T::GetText, kVirtualAccessor)
        .Method("set_text", &T::SetText, kVirtualAccessor)
        .Method("get_fontSettings", &T::GetFontSettings, RH::kAccessor)
        .Method("get_font", &T::GetFont, RH::kAccessor)
        .Method("set_font", &T::SetFont, RH::kAccessor)
        .Method("UseDefaultFont", &T::UseDefaultFont)
        .Method("get_richText", &T::GetRichText, RH::kAccessor)
        .Method("set_richText", &T::SetRichText, RH::kAccessor)
        .Method("get_bestFit", &T::GetBestFit, RH::kAccessor)
        .Method("set_bestFit", &T::SetBestFit, RH::kAccessor)
        .Method("get_minSize", &T::GetMinSize, RH::kAccessor)
        .Method("set_minSize", &T::SetMinSize, RH::kAccessor)
        .Method("get_maxSize", &T::GetMaxSize, RH::kAccessor)
        .Method("set_maxSize", &T::SetMaxSize, RH::kAccessor)
        .Method("get_alignment", &T::GetAlignment, RH::kAccessor)
        .Method("set_alignment", &T::SetAlignment, RH::kAccessor)
        .Method("get_alignByGeometry", &T::GetAlignByGeometry, RH::kAccessor)
        .Method("set_alignByGeometry", &T::SetAlignByGeometry, RH::kAccessor)
        .Method("get_fontSize", &T::GetFontSize, RH::kAccessor)
        .Method("set_fontSize", &T::SetFontSize, RH::kAccessor)
        .Method("get_horizontalOverflow", &T::GetHorizontalOverflow, RH::kAccessor)
        .Method("set_horizontalOverflow", &T::SetHorizontalOverflow, RH::kAccessor)
        .Method("get_verticalOverflow", &T::GetVerticalOverflow, RH::kAccessor)
        .Method("set_verticalOverflow", &T::SetVerticalOverflow, RH::kAccessor)
        .Method("get_lineSpacing", &T::GetLineSpacing, RH::kAccessor)
        .Method("set_lineSpacing", &T::SetLineSpacing, RH::kAccessor)
        .Method("get_fontStyle", &T::GetFontStyle, RH::kAccessor)
        .Method("set_fontStyle", &T::SetFontStyle, RH::kAccessor)
        .Method("get_textGenerator", &T::GetTextGenerator, RH::kAccessor)
        .Method("get_layoutGenerator", &T::GetLayoutGenerator, RH::kAccessor)
        .Method("get_pixelsPerUnit", &T::GetPixelsPerUnit, RH::kAccessor)
        .Method("GenerationSettings", &T::GenerationSettings)
        .Method("AnchorPivot", &T::AnchorPivot)
        .Method("OnFontTextureRebuilt", &T::OnFontTextureRebuilt)
        .Method("get_mainTexture", &T::GetMainTexture, kVirtualAccessor)
        .Method("RebuildGeometry", &T::RebuildGeometry, kMessage)
        .Method("OnPopulateMesh", RH::Member<T, void(VertexHelper*)>(&T::OnPopulateMesh), kMessage)
        .Method("OnEnable", &T::OnEnable, kMessage)
        .Method("OnDisable", &T::OnDisable, kMessage)
        .Method("CalculateInputHorizontal", &T::CalculateInputHorizontal, RH::kOverride)
        .Method("CalculateInputVertical", &T::CalculateInputVertical, RH::kOverride)
        .Method("get_minWidth", &T::GetMinWidth, RH::kOverride)
        .Method("get_preferredWidth", &T::GetPreferredWidth, RH::kOverride)
        .Method("get_flexibleWidth", &T::GetFlexibleWidth, RH::kOverride)
        .Method("get_minHeight", &T::GetMinHeight, RH::kOverride)
        .Method("get_preferredHeight", &T::GetPreferredHeight, RH::kOverride)
        .Method("get_flexibleHeight", &T::GetFlexibleHeight, RH::kOverride)
        .Method("get_priority", &T::GetLayoutPriority, RH::kOverride);
}
} // namespace CanvasUI
