#include "Scripts/Engine/IMGUI/GUIAutoLayout.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Input.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/IMGUI/Event.h"
#include "Scripts/Engine/IMGUI/GUI.h"
#include "Scripts/Engine/IMGUI/GUIContent.h"
#include "Scripts/Engine/IMGUI/IMGUIChecks.h"
#include "Scripts/Engine/IMGUI/GUILayoutEntry.h"
#include "Scripts/Engine/IMGUI/GUILayoutUtility.h"
#include "Scripts/Engine/IMGUI/GUISkin.h"
#include "Scripts/Engine/IMGUI/GUIStyle.h"
#include "Scripts/Engine/IMGUI/GUIUtility.h"

#include <new>
#include <string>

namespace TrelmEngine
{
namespace GUIAutoLayoutParts
{
GUIAutoLayoutOptions* OneOption(GUIAutoLayoutOption* option)
{
    auto* options = GUIAutoLayoutOptions::New(1);
    if (options == nullptr)
        throw std::bad_alloc();
    Tarnix::Collector::StoreReference(&options->Data()[0], option);
    return options;
}

// A space takes no part in margin collapsing: cleared on the entry it just declared.
void SpaceKeepsNoMargins()
{
    Event* current = Event::GetCurrent();
    if (current == nullptr || current->GetType() != kEventLayout)
        return;
    GUILayoutGroup* top = GUILayoutUtility::GetTopGroup();
    top->GetChild(top->GetChildCount() - 1)->m_UsesMargins = false;
}
} // namespace GUIAutoLayoutParts

void GUIAutoLayoutOption::Ctor(int32_t kind, Tarnix::Object* value)
{
    m_Kind = kind;
    Tarnix::Collector::StoreReference(&m_Value, value);
}

GUIAutoLayoutOption* GUIAutoLayoutOption::New(int32_t kind, Tarnix::Object* value)
{
    auto* option = static_cast<GUIAutoLayoutOption*>(StaticClass()->NewObject());
    if (option == nullptr)
        throw std::bad_alloc();
    option->Ctor(kind, value);
    return option;
}

float GUIAutoLayoutOption::FloatValue() { return Tarnix::UnboxAs<float>(m_Value); }
int32_t GUIAutoLayoutOption::IntValue() { return Tarnix::UnboxAs<int32_t>(m_Value); }

GUIAutoLayoutOption* GUIAutoLayout::OptionFixedWidth(float width) { return GUIAutoLayoutOption::New(GUIAutoLayoutOption::kFixedWidth, Tarnix::Box(width)); }
GUIAutoLayoutOption* GUIAutoLayout::OptionFixedHeight(float height) { return GUIAutoLayoutOption::New(GUIAutoLayoutOption::kFixedHeight, Tarnix::Box(height)); }
GUIAutoLayoutOption* GUIAutoLayout::OptionMinWidth(float width) { return GUIAutoLayoutOption::New(GUIAutoLayoutOption::kMinWidth, Tarnix::Box(width)); }

GUIAutoLayoutOption* GUIAutoLayout::OptionStretchWidth(bool expand)
{
    return GUIAutoLayoutOption::New(GUIAutoLayoutOption::kStretchWidth, Tarnix::Box(int32_t(expand ? 1 : 0)));
}

GUIAutoLayoutOption* GUIAutoLayout::OptionStretchHeight(bool expand)
{
    return GUIAutoLayoutOption::New(GUIAutoLayoutOption::kStretchHeight, Tarnix::Box(int32_t(expand ? 1 : 0)));
}

void GUIAutoLayout::AutoLabel(Tarnix::String* text, GUIAutoLayoutOptions* options)
{
    PlaceLabel(GUIContent::TempContent(text), NotNull(GUI::GetSkin())->GetLabel(), options);
}

void GUIAutoLayout::PlaceLabel(GUIContent* content, GUIStyle* style, GUIAutoLayoutOptions* options)
{
    GUI::DrawLabel(GUILayoutUtility::ReserveContentRect(content, style, options), content, style);
}

bool GUIAutoLayout::AutoButton(Tarnix::String* text, GUIAutoLayoutOptions* options)
{
    return PlaceButton(GUIContent::TempContent(text), NotNull(GUI::GetSkin())->GetButton(), options);
}

bool GUIAutoLayout::PlaceButton(GUIContent* content, GUIStyle* style, GUIAutoLayoutOptions* options)
{
    return GUI::DrawButton(GUILayoutUtility::ReserveContentRect(content, style, options), content, style);
}

Tarnix::String* GUIAutoLayout::AutoTextField(Tarnix::String* text, GUIStyle* style, GUIAutoLayoutOptions* options)
{
    return PlaceTextField(text, -1, false, style, options);
}

Tarnix::String* GUIAutoLayout::PlaceTextField(Tarnix::String* text, int32_t maxLength, bool multiline, GUIStyle* style, GUIAutoLayoutOptions* options)
{
    const int32_t id = GUIUtility::GetControlID(kFocusKeyboard);
    const bool focused = GUIUtility::GetKeyboardControl() == id;
    GUIContent* content = GUIContent::TempContent(text);
    if (focused)
    {
        Tarnix::String* composition = Input::GetCompositionString();
        std::u16string composed = text != nullptr ? std::u16string(text->GetChars(), static_cast<size_t>(text->GetLength())) : std::u16string();
        if (composition != nullptr)
            composed.append(composition->GetChars(), static_cast<size_t>(composition->GetLength()));
        content = GUIContent::TempContent(Tarnix::String::NewUtf16(composed.data(), static_cast<int32_t>(composed.size())));
    }
    const Rect rect = GUILayoutUtility::ReserveContentRect(content, style, options);
    if (focused)
        content = GUIContent::TempContent(text);
    GUI::TextFieldControl(rect, id, content, multiline, maxLength, style);
    return content->GetText();
}

void GUIAutoLayout::AddSpace(float pixels)
{
    GUIUtility::RequireInsideGUI();
    if (GUILayoutUtility::GetTopGroup()->m_Vertical)
        GUILayoutUtility::ReserveRect(0.0f, pixels, GUILayoutUtility::GetSpacerStyle(), GUIAutoLayoutParts::OneOption(OptionFixedHeight(pixels)));
    else
        GUILayoutUtility::ReserveRect(pixels, 0.0f, GUILayoutUtility::GetSpacerStyle(), GUIAutoLayoutParts::OneOption(OptionFixedWidth(pixels)));
    GUIAutoLayoutParts::SpaceKeepsNoMargins();
}

void GUIAutoLayout::AddStretchSpace()
{
    GUIUtility::RequireInsideGUI();
    GUIAutoLayoutOption* option = GUILayoutUtility::GetTopGroup()->m_Vertical ? OptionStretchHeight(true) : OptionStretchWidth(true);
    Tarnix::Collector::StoreReference(&option->m_Value, Tarnix::Box(int32_t(10000)));
    GUILayoutUtility::ReserveRect(0.0f, 0.0f, GUILayoutUtility::GetSpacerStyle(), GUIAutoLayoutParts::OneOption(option));
    GUIAutoLayoutParts::SpaceKeepsNoMargins();
}

void GUIAutoLayout::BeginRow(GUIAutoLayoutOptions* options)
{
    BeginRow(GUIContent::GetNone(), GUIStyle::GetEmptyStyle(), options);
}

void GUIAutoLayout::BeginRow(GUIContent* content, GUIStyle* style, GUIAutoLayoutOptions* options)
{
    BeginGroup(content, style, options, false);
}

void GUIAutoLayout::EndRow() { GUILayoutUtility::EndGroup(); }

void GUIAutoLayout::BeginColumn(GUIAutoLayoutOptions* options)
{
    BeginColumn(GUIContent::GetNone(), GUIStyle::GetEmptyStyle(), options);
}

void GUIAutoLayout::BeginColumn(GUIContent* content, GUIStyle* style, GUIAutoLayoutOptions* options)
{
    BeginGroup(content, style, options, true);
}

void GUIAutoLayout::EndColumn() { GUILayoutUtility::EndGroup(); }

void GUIAutoLayout::BeginGroup(GUIContent* content, GUIStyle* style, GUIAutoLayoutOptions* options, bool vertical)
{
    GUILayoutGroup* group = GUILayoutUtility::BeginGroup(style, options, GUILayoutGroup::StaticClass());
    group->m_Vertical = vertical;
    if (style != GUIStyle::GetEmptyStyle() || content != GUIContent::GetNone())
        GUI::DrawBox(group->m_Rect, content, style);
}

void RegisterGUIAutoLayout(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef GUIAutoLayoutOption O;
    typedef GUIAutoLayout L;
    ClassBuilder<O>(module, "TrelmEngine", "GUIAutoLayoutOption", TypeAttributes::Public | TypeAttributes::Sealed)
        .Field("kind", &O::m_Kind, FieldAttributes::Public)
        .Field("value", &O::m_Value, FieldAttributes::Public)
        .Method(".ctor", &O::Ctor, kConstructor);
    GUIAutoLayoutOptions::StaticClass();
    ClassBuilder<L>(module, "TrelmEngine", "GUIAutoLayout", kStaticClass)
        .Method("OptionFixedWidth", &L::OptionFixedWidth)
        .Method("OptionFixedHeight", &L::OptionFixedHeight)
        .Method("OptionMinWidth", &L::OptionMinWidth)
        .Method("OptionStretchWidth", &L::OptionStretchWidth)
        .Method("OptionStretchHeight", &L::OptionStretchHeight)
        .Method("AutoLabel", &L::AutoLabel)
        .Method("PlaceLabel", &L::PlaceLabel)
        .Method("AutoButton", &L::AutoButton)
        .Method("PlaceButton", &L::PlaceButton)
        .Method("AutoTextField", &L::AutoTextField)
        .Method("PlaceTextField", &L::PlaceTextField)
        .Method("AddSpace", &L::AddSpace)
        .Method("AddStretchSpace", &L::AddStretchSpace)
        .Method("BeginRow", Static<void(GUIAutoLayoutOptions*)>(&L::BeginRow))
        .Method("BeginRow", Static<void(GUIContent*, GUIStyle*, GUIAutoLayoutOptions*)>(&L::BeginRow))
        .Method("EndRow", &L::EndRow)
        .Method("BeginColumn", Static<void(GUIAutoLayoutOptions*)>(&L::BeginColumn))
        .Method("BeginColumn", Static<void(GUIContent*, GUIStyle*, GUIAutoLayoutOptions*)>(&L::BeginColumn))
        .Method("EndColumn", &L::EndColumn);
}
} // namespace TrelmEngine
