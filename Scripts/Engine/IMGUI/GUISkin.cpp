/*
 * Builds a skin's table from style names to styles and answers lookups from it, with one shared
 * error style for names that are not found. The setters store their value and go through Apply to
 * BuildStyleCache, which fills empty built-in slots, files the built-in styles and then files the
 * custom ones. MakeCurrent publishes a skin in the static s_Current, hands its font to GUIStyle as
 * the default and runs the s_SkinChanged handlers. Registration at the end gives both classes
 * their script names and marks the fields that are stored.
 */
#include "Scripts/Engine/IMGUI/GUISkin.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/ScriptCasts.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/IMGUI/Event.h"
#include "Scripts/Engine/IMGUI/EventEnumNames.h"
#include "Scripts/Engine/IMGUI/GUIStyle.h"

#include <new>
#include <string>

namespace TrelmEngine
{
namespace GUISkinCallSites
{
// Asked only while a skin's own flash speed is not zero or more; see GetCursorFlashSpeed.
Tarnix::InternalCallSite<float()> s_GetCursorFlashSpeed("TrelmEngine.GUISettings::Internal_GetCursorFlashSpeed()");

// The slots in the order the cache visits them (slot numbers 1-20).
const int kCacheOrder[IMGUINames::kBuiltInStyleCount] = {1, 2, 3, 4, 7, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

// Cache keys: the name with ASCII letters upper-cased, so lookups ignore case.
Tarnix::String* CacheKey(Tarnix::String* name)
{
    // The name must not be null: its characters and length are read straight away. The copy leaves
    // the caller's string unchanged.
    std::u16string units(name->GetChars(), static_cast<size_t>(name->GetLength()));
    // 'a' is 97 and 97 - 32 = 65 is 'A', so "Box" and "bOX" both give the key "BOX". Letters
    // outside a-z stay as they are, so names differing only in the case of an accented letter
    // remain two keys.
    for (char16_t& unit : units)
        if (unit >= u'a' && unit <= u'z')
            unit = static_cast<char16_t>(unit - 32);
    return Tarnix::String::NewUtf16(units.data(), static_cast<int32_t>(units.size()));
}
} // namespace GUISkinCallSites

// --- GUISettings ---

void GUISettings::Ctor()
{
    m_DoubleClickSelectsWord = true;
    m_TripleClickSelectsLine = true;
    m_CursorColor = Color{1.0f, 1.0f, 1.0f, 1.0f};
    // Any negative value hands the choice to the platform. Zero is a real setting, not a missing
    // one: the cursor drawing in GUIStyle takes it as a cursor that does not flash.
    m_CursorFlashSpeed = -1.0f;
    m_SelectionColor = Color{0.5f, 0.5f, 1.0f, 1.0f};
}

GUISettings* GUISettings::New()
{
    auto* settings = static_cast<GUISettings*>(StaticClass()->NewObject());
    // Without this check Ctor would run on a null object when the allocation fails.
    if (settings == nullptr)
        throw std::bad_alloc();
    settings->Ctor();
    return settings;
}

float GUISettings::GetCursorFlashSpeed()
{
    return m_CursorFlashSpeed >= 0.0f ? m_CursorFlashSpeed : GUISkinCallSites::s_GetCursorFlashSpeed();
}

// --- GUISkin ---

GUIStyle* GUISkin::* const GUISkin::kSlots[IMGUINames::kBuiltInStyleCount] = {&GUISkin::m_Box, &GUISkin::m_Button, &GUISkin::m_Toggle, &GUISkin::m_Label, &GUISkin::m_TextField, &GUISkin::m_TextArea, &GUISkin::m_Window, &GUISkin::m_SliderH, &GUISkin::m_SliderThumbH, &GUISkin::m_SliderV, &GUISkin::m_SliderThumbV, &GUISkin::m_ScrollbarH, &GUISkin::m_ScrollbarThumbH, &GUISkin::m_ScrollbarLeft, &GUISkin::m_ScrollbarRight, &GUISkin::m_ScrollbarV, &GUISkin::m_ScrollbarThumbV, &GUISkin::m_ScrollbarUp, &GUISkin::m_ScrollbarDown, &GUISkin::m_ScrollView};

// Leaves the font and the style slots alone; BuildStyleCache later fills the slots that are still
// null. The null cache makes the first FindStyle build one if no Apply has run by then.
void GUISkin::Ctor()
{
    Tarnix::Collector::StoreReference(&m_Settings, GUISettings::New());
    Tarnix::Collector::StoreReference(&m_StyleCache, nullptr);
    Tarnix::Collector::StoreReference(&m_CustomStyles, Tarnix::ArrayOf<GUIStyle*>::New(1));
}

GUISkin* GUISkin::New()
{
    // Ctor is not called here, unlike in GUISettings::New: the object comes from the engine's own
    // creation call, not from NewObject.
    return StrictCast<GUISkin>(ScriptableObject::CreateInstance(TypeOf<GUISkin>()));
}

void GUISkin::OnEnable()
{
    Apply();
}

void GUISkin::SetFont(TrelmEngine::Object* font)
{
    Tarnix::Collector::StoreReference(&m_Font, font);
    // Only the current skin may change the default font shared by the styles. Any other skin just
    // keeps its font until MakeCurrent hands it over.
    if (s_Current == this)
        GUIStyle::SetDefaultFont(font);
    Apply();
}

// The slot must be 1-20, as slot - 1 indexes kSlots without a check. A null style does not leave
// the slot empty: the rebuild in Apply puts a new style there.
void GUISkin::SetBuiltInStyle(int slot, GUIStyle* style)
{
    Tarnix::Collector::StoreReference(&(this->*kSlots[slot - 1]), style);
    Apply();
}

// Keeps the caller's array rather than a copy. An element replaced in it later, or a style
// renamed, is found under its new name only after another rebuild.
void GUISkin::SetCustomStyles(Tarnix::ArrayOf<GUIStyle*>* styles)
{
    Tarnix::Collector::StoreReference(&m_CustomStyles, styles);
    Apply();
}

void GUISkin::Apply()
{
    // A null array is reported but accepted; BuildStyleCache then files the built-in styles alone.
    if (m_CustomStyles == nullptr)
        Debug::Log(Tarnix::String::New("The skin has no custom style array: only its built-in styles are looked up."));
    BuildStyleCache();
}

void GUISkin::BuildStyleCache()
{
    // Every slot gets a style before any is filed, because the filing loop below calls SetName on
    // each of them without a null check.
    for (int slot : GUISkinCallSites::kCacheOrder)
        if (GetBuiltInStyle(slot) == nullptr)
            Tarnix::Collector::StoreReference(&(this->*kSlots[slot - 1]), GUIStyle::New());
    // Starting from a new table drops the keys of styles that were removed or renamed since the
    // last build.
    auto* cache = Tarnix::Dictionary<Tarnix::String*, GUIStyle*>::New();
    if (cache == nullptr)
        throw std::bad_alloc();
    Tarnix::Collector::StoreReference(&m_StyleCache, cache);
    for (int slot : GUISkinCallSites::kCacheOrder)
    {
        // Slot numbers start at 1 and the arrays at 0: slot 7 takes name 6 and, through kSlots,
        // m_Window.
        Tarnix::String* name = Tarnix::String::New(IMGUINames::kBuiltInStyleNames[slot - 1]);
        cache->Set(GUISkinCallSites::CacheKey(name), GetBuiltInStyle(slot));
        // The slot decides the name, so a built-in style renamed by a script gets its slot name
        // back here. One style object set in slots 5 and 7 is filed under both names but ends with
        // that of slot 5, since 7 is visited first.
        GetBuiltInStyle(slot)->SetName(name);
    }
    // Custom styles are filed after the built-in ones, so for a name used by both, the custom
    // style is the last one set.
    if (m_CustomStyles != nullptr)
        for (int32_t i = 0; i < m_CustomStyles->GetLength(); ++i)
        {
            GUIStyle* style = m_CustomStyles->Data()[i];
            // Empty elements are normal, for example in the one-element array that Ctor makes.
            if (style == nullptr)
                continue;
            Tarnix::String* name = style->GetName();
            // A null name is replaced first because CacheKey reads the name's characters.
            cache->Set(GUISkinCallSites::CacheKey(name != nullptr ? name : Tarnix::String::Empty()), style);
        }
    // The error style is shared by all skins, so each rebuild of any skin sets its stretching and
    // opaque red text again.
    GUIStyle* error = GetErrorStyle();
    error->SetStretchHeight(true);
    error->GetNormal()->SetTextColor(Color{1.0f, 0.0f, 0.0f, 1.0f});
}

// May build the cache as a side effect, even for a null name. It logs nothing on a miss, which
// leaves the warning to GetStyle.
GUIStyle* GUISkin::FindStyle(Tarnix::String* name)
{
    if (m_StyleCache == nullptr)
        BuildStyleCache();
    if (name == nullptr)
        return nullptr;
    GUIStyle* style = nullptr;
    m_StyleCache->TryGetValue(GUISkinCallSites::CacheKey(name), style);
    return style;
}

// Falls back to the error style, so callers get a style to draw with even for an unknown name.
GUIStyle* GUISkin::GetStyle(Tarnix::String* name)
{
    if (GUIStyle* style = FindStyle(name))
        return style;
    // There may be no current event when a style is looked up; the warning then says so instead of
    // reading a type.
    Event* current = Event::GetCurrent();
    const std::string eventText = current != nullptr ? EventEnumNames::EventTypeText(current->GetType()) : "<no event>";
    const std::string message = "No style named '" + Tarnix::Utf8Of(name) + "' in the skin '" + Tarnix::Utf8Of(GetName()) + "' (event " + eventText + ")";
    Debug::LogWarning(Tarnix::String::New(message.c_str()));
    return GetErrorStyle();
}

void GUISkin::MakeCurrent()
{
    // The skin and the default font are both in place before the handlers run, so a handler that
    // asks for the current skin gets this one. The handlers run on every call, even if the skin
    // was current already.
    Tarnix::Collector::StoreReference(&s_Current, this);
    GUIStyle::SetDefaultFont(m_Font);
    if (s_SkinChanged != nullptr)
        s_SkinChanged->Invoke(nullptr, nullptr);
}

// Made on first use and then kept. The stretching and red text come from BuildStyleCache, not from
// here.
GUIStyle* GUISkin::GetErrorStyle()
{
    if (s_ErrorStyle == nullptr)
    {
        GUIStyle* style = GUIStyle::New();
        style->SetName(Tarnix::String::New("MissingStyle"));
        Tarnix::Collector::StoreReference(&s_ErrorStyle, style);
    }
    return s_ErrorStyle;
}

// After this GetCurrent answers null until the next MakeCurrent, and GetErrorStyle makes a new
// style when next asked.
void GUISkin::ClearStatics()
{
    Tarnix::Collector::StoreReference(&s_Current, nullptr);
    Tarnix::Collector::StoreReference(&s_ErrorStyle, nullptr);
}

void RegisterGUISkin(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef GUISettings G;
    typedef GUISkin K;
    // Private and stored: skin assets keep their styles, font and settings.
    constexpr uint16_t kStored = FieldAttributes::Private;
    ClassBuilder<G>(module, "TrelmEngine", "GUISettings", TypeAttributes::Public | TypeAttributes::Serializable)
        .Field(IMGUINames::kSettingsWordOnDoubleClickField, &G::m_DoubleClickSelectsWord, kStored).MemberAttribute<SerializeField>()
        .Field(IMGUINames::kSettingsLineOnTripleClickField, &G::m_TripleClickSelectsLine, kStored).MemberAttribute<SerializeField>()
        .Field(IMGUINames::kSettingsCursorColorField, &G::m_CursorColor, kStored).MemberAttribute<SerializeField>()
        .Field(IMGUINames::kSettingsCursorFlashSpeedField, &G::m_CursorFlashSpeed, kStored).MemberAttribute<SerializeField>()
        .Field(IMGUINames::kSettingsSelectionColorField, &G::m_SelectionColor, kStored).MemberAttribute<SerializeField>()
        .Method(".ctor", &G::Ctor, kConstructor)
        .Method("get_wordOnDoubleClick", &G::GetDoubleClickSelectsWord, kAccessor)
        .Method("get_lineOnTripleClick", &G::GetTripleClickSelectsLine, kAccessor)
        .Method("get_cursorColor", &G::GetCursorColor, kAccessor)
        .Method("get_cursorFlashSpeed", &G::GetCursorFlashSpeed, kAccessor)
        .Method("get_selectionColor", &G::GetSelectionColor, kAccessor)
        .Constructor<&G::Ctor>();
    // Asks for the array class before the skin's custom style field, which has that type, is
    // declared.
    ArrayOf<GUIStyle*>::StaticClass();
    ClassBuilder<K> skin(module, "TrelmEngine", "GUISkin", TypeAttributes::Public);
    skin.Field(IMGUINames::kSkinFontField, &K::m_Font, kStored).MemberAttribute<SerializeField>();
    // One field per built-in slot, named after the slot's style.
    static std::string s_FieldNames[IMGUINames::kBuiltInStyleCount];
    // Slots run from 1 here too, and the same index slot - 1 picks the field's name and its
    // member, so the two cannot drift apart.
    for (int slot = 1; slot <= IMGUINames::kBuiltInStyleCount; ++slot)
    {
        // The names are built at run time and passed on as bare character pointers. The static
        // array keeps that text alive after this function returns.
        s_FieldNames[slot - 1] = std::string(IMGUINames::kSkinSlotFieldPrefix) + IMGUINames::kBuiltInStyleNames[slot - 1];
        skin.Field(s_FieldNames[slot - 1].c_str(), K::kSlots[slot - 1], kStored).MemberAttribute<SerializeField>();
    }
    // The style cache below carries no SerializeField, unlike the fields before it: it can be
    // rebuilt from the stored styles, and OnEnable does so.
    skin.Field(IMGUINames::kSkinCustomStylesField, &K::m_CustomStyles, kStored).MemberAttribute<SerializeField>()
        .Field(IMGUINames::kSkinSettingsField, &K::m_Settings, kStored).MemberAttribute<SerializeField>()
        .Field("styleCache", &K::m_StyleCache, FieldAttributes::Private)
        .StaticField("current", &K::s_Current, kPrivateStatic)
        .StaticField("s_ErrorStyle", &K::s_ErrorStyle, kPrivateStatic)
        .Method("OnEnable", &K::OnEnable, kInternal)
        .Method("get_font", &K::GetFont, kAccessor)
        .Method("set_font", &K::SetFont, kAccessor)
        .Method("get_customStyles", &K::GetCustomStyles, kAccessor)
        .Method("set_customStyles", &K::SetCustomStyles, kAccessor)
        .Method("get_settings", &K::GetSettings, kAccessor)
        .Method("Apply", &K::Apply, kInternal)
        .Method("BuildStyleCache", &K::BuildStyleCache, kInternal)
        .Method("FindStyle", &K::FindStyle)
        .Method("GetStyle", &K::GetStyle)
        .Method("MakeCurrent", &K::MakeCurrent, kInternal)
        .Method("ClearStatics", &K::ClearStatics, kInternal)
        .Method("get_errorStyle", &K::GetErrorStyle, kInternal)
        .Constructor<&K::Ctor>();
}
} // namespace TrelmEngine
