#include "Scripts/Kits/Oxbel/interaction/UIInput.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/PlayerPrefs.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/TouchScreenKeyboard.h"
#include "Scripts/Kits/Oxbel/core/ByteText.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/core/OxbelTexts.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/text/OxbelText.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/widgets/UITexture.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

#include <new>
#include <string>

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
constexpr const char* kJustifiedRefused = "Input fields do not support justified alignment: the label is aligned left";
constexpr const char* kPasswordNotStored = "A password field keeps its value out of the preferences: nothing is stored for ";

bool HasText(Tarnix::String* text)
{
    return text != nullptr && text->GetLength() > 0;
}

bool FieldHasInput(TE::GameObject* go)
{
    return IsLive(go) && IsLive(go->GetComponent<UIInput>());
}
} // namespace

char16_t UIInputValidator::Invoke(Tarnix::String* text, int32_t charIndex, char16_t addedChar)
{
    void* arguments[] = {text, &charIndex, &addedChar};
    Tarnix::Object* box = MulticastDelegate::Invoke(arguments, nullptr);
    return box != nullptr ? *static_cast<char16_t*>(Tarnix::Unbox(box)) : char16_t(0);
}

void UIInput::Ctor()
{
    selectAllTextOnFocus = true;
    activeTextColor = TE::Color{1, 1, 1, 1};
    caretColor = TE::Color{1, 1, 1, 0.8f};
    selectionColor = TE::Color{1, 0.8745098f, 0.5529412f, 0.5f};
    defaultColorValue = TE::Color{1, 1, 1, 1};
    Collector::StoreReference(&onSubmit, EventDelegate::EntryList::New());
    Collector::StoreReference(&onChange, EventDelegate::EntryList::New());
    Collector::StoreReference(&defaultTextValue, Tarnix::String::Empty());
    Collector::StoreReference(&cachedKeyboardText, Tarnix::String::Empty());
    needsInit = true;
    savedAlignment = 1;
    loadSavedValue = true;
    selectMeFrame = -1;
}

// ---- Init and properties ----

void UIInput::Init()
{
    if (!needsInit || !IsLive(label))
        return;
    needsInit = false;
    Collector::StoreReference(&defaultTextValue, label->GetText() != nullptr ? label->GetText() : Tarnix::String::Empty());
    defaultColorValue = label->GetColor();
    savedEllipsis = label->overflowEllipsis;
    if (label->alignment == int32_t(LineAlignment::Justified))
    {
        label->SetAlignment(int32_t(LineAlignment::Left));
        TE::Debug::LogWarning(Tarnix::String::New(kJustifiedRefused), this);
    }
    savedAlignment = label->alignment;
    labelPosition = label->GetTransform()->GetLocalPosition().x;
    UpdateLabel();
}

Tarnix::String* UIInput::GetDefaultText()
{
    if (needsInit)
        Init();
    return defaultTextValue;
}

void UIInput::SetDefaultText(Tarnix::String* value)
{
    if (needsInit)
        Init();
    Collector::StoreReference(&defaultTextValue, value != nullptr ? value : Tarnix::String::Empty());
    UpdateLabel();
}

TE::Color UIInput::GetDefaultColor()
{
    if (needsInit)
        Init();
    return defaultColorValue;
}

void UIInput::SetDefaultColor(TE::Color value)
{
    defaultColorValue = value;
    if (!GetIsSelected() && IsLive(label))
        label->SetColor(value);
}

Tarnix::String* UIInput::GetValue()
{
    if (needsInit)
        Init();
    return valueText != nullptr ? valueText : Tarnix::String::Empty();
}

void UIInput::SetIsSelected(bool value)
{
    if (value)
        UICamera::SetSelectedObject(GetGameObject());
    else if (GetIsSelected())
        UICamera::SetSelectedObject(nullptr);
}

bool UIInput::GetInputShouldBeHidden()
{
    return hideInput && IsLive(label) && label->maxLineCount == 1 && inputType != int32_t(InputType::Password);
}

bool UIInput::HasTouchKeyboard()
{
    return keyboard != nullptr;
}

int32_t UIInput::GetCursorPosition()
{
    if (GetIsSelected() && (!HasTouchKeyboard() || GetInputShouldBeHidden()))
        return selectionEndIndex;
    return GetValue()->GetLength();
}

void UIInput::SetCursorPosition(int32_t value)
{
    if (GetIsSelected() && (!HasTouchKeyboard() || GetInputShouldBeHidden()))
    {
        selectionEndIndex = value;
        UpdateLabel();
    }
}

int32_t UIInput::GetSelectionStart()
{
    if (HasTouchKeyboard() && !GetInputShouldBeHidden())
        return 0;
    return GetIsSelected() ? selectionStartIndex : GetValue()->GetLength();
}

void UIInput::SetSelectionStart(int32_t value)
{
    if (GetIsSelected() && (!HasTouchKeyboard() || GetInputShouldBeHidden()))
    {
        selectionStartIndex = value;
        UpdateLabel();
    }
}

void UIInput::Set(Tarnix::String* value, bool notify)
{
    if (needsInit)
        Init();
    if (value == nullptr)
        value = Tarnix::String::Empty();
    if (value->Equals(GetValue()))
        return;
    drawStart = 0;
    value = Validate(value);
    if (GetIsSelected() && HasTouchKeyboard() && !cachedKeyboardText->Equals(value))
    {
        keyboard->SetText(value);
        Collector::StoreReference(&cachedKeyboardText, value);
    }
    if (value->Equals(GetValue()))
        return;
    Collector::StoreReference(&valueText, value);
    loadSavedValue = false;
    if (GetIsSelected())
        selectionStartIndex = selectionEndIndex = value->GetLength();
    else if (started)
        SaveToPrefs(value);
    UpdateLabel();
    if (notify && IsLive(this))
        ExecuteOnChange();
}

void UIInput::ExecuteOnChange()
{
    if (current != nullptr || !EventDelegate::IsValid(onChange))
        return;
    Collector::StoreReference(&current, this);
    EventDelegate::Execute(onChange);
    Collector::StoreReference(&current, static_cast<UIInput*>(nullptr));
}

void UIInput::Submit()
{
    if (!IsLive(this) || !GetGameObject()->GetActiveInHierarchy())
        return;
    if (needsInit)
        Init();
    if (current == nullptr)
    {
        Collector::StoreReference(&current, this);
        EventDelegate::Execute(onSubmit);
        Collector::StoreReference(&current, static_cast<UIInput*>(nullptr));
    }
    if (IsLive(this))
        SaveToPrefs(GetValue());
}

// ---- Storage ----

Tarnix::String* UIInput::WithLineBreaks(Tarnix::String* text)
{
    if (!HasText(text))
        return text;
    // One pass: a stored value may hold many escapes.
    const std::string original = Tarnix::Utf8Of(text);
    std::string utf8 = original;
    ByteText::ReplaceEscapes(utf8);
    return utf8.size() != original.size() ? Tarnix::String::NewWithLength(utf8.data(), utf8.size()) : text;
}


void UIInput::SaveToPrefs(Tarnix::String* text)
{
    if (!HasText(savedAs))
        return;
    // A password in the preferences file would sit there in the clear.
    if (inputType == int32_t(InputType::Password))
    {
        if (!passwordNotStored)
            TE::Debug::LogWarning(Tarnix::String::New((std::string(kPasswordNotStored) + Tarnix::Utf8Of(GetName())).c_str()), this);
        passwordNotStored = true;
        return;
    }
    if (!HasText(text))
        TE::PlayerPrefs::DeleteKey(savedAs);
    else
        TE::PlayerPrefs::SetString(savedAs, text);
}

void UIInput::LoadValue()
{
    if (!HasText(savedAs))
        return;
    Tarnix::String* v = WithLineBreaks(GetValue());
    Collector::StoreReference(&valueText, Tarnix::String::Empty());
    const bool stored = inputType != int32_t(InputType::Password) && TE::PlayerPrefs::HasKey(savedAs);
    Set(stored ? TE::PlayerPrefs::GetString(savedAs) : v, true);
}

void UIInput::Cctor()
{
    Collector::StoreReference(&current, static_cast<UIInput*>(nullptr));
    Collector::StoreReference(&selection, static_cast<UIInput*>(nullptr));
    drawStart = 0;
    Collector::StoreReference(&lastComposition, Tarnix::String::Empty());
    Collector::StoreReference(&keyboard, static_cast<TE::TouchScreenKeyboard*>(nullptr));
    waitForKeyboard = false;
    ignoreKeyFrame = -1;
}

void ResetUIInputState()
{
    UIInput::StaticClass()->EnsureInitialized();
    UIInput::Cctor();
}

void RegisterUIInput(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    Class* input = ClassBuilder<UIInput>(game, "", "UIInput");
    ClassBuilder<UIInput::InputType>(input, "InputType");
    ClassBuilder<UIInput::Validation>(input, "Validation");
    ClassBuilder<UIInput::OnReturnKey>(input, "OnReturnKey");
    ClassBuilder<UIInputValidator>(input, "OnValidate", TypeAttributes::NestedPublic | TypeAttributes::Sealed).Method("Invoke", &UIInputValidator::Invoke);
    using Self = UIInput;
    ClassBuilder<Self>::Extend(input)
        .Field("label", &Self::label)
        .Field("inputType", &Self::inputType)
        .Field("onReturnKey", &Self::onReturnKey)
        .Field("keyboardType", &Self::keyboardType)
        .Field("hideInput", &Self::hideInput)
        .Field("selectAllTextOnFocus", &Self::selectAllTextOnFocus)
        .Field("submitOnUnselect", &Self::submitOnUnselect)
        .Field("validation", &Self::validation)
        .Field("characterLimit", &Self::characterLimit)
        .Field("savedAs", &Self::savedAs)
        .Field("selectOnTab", &Self::selectOnTab)
        .Field("activeTextColor", &Self::activeTextColor)
        .Field("caretColor", &Self::caretColor)
        .Field("selectionColor", &Self::selectionColor)
        .Field("onSubmit", &Self::onSubmit)
        .Field("onChange", &Self::onChange)
        .Field("onValidate", &Self::onValidate, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Field("valueText", &Self::valueText, FieldAttributes::Family).MemberAttribute<TE::SerializeField>()
        .Field("defaultTextValue", &Self::defaultTextValue, FieldAttributes::Family).MemberAttribute<TE::SerializeField>()
        .Field("defaultColorValue", &Self::defaultColorValue, FieldAttributes::Family).MemberAttribute<TE::SerializeField>()
        .Field("labelPosition", &Self::labelPosition, kRunTime)
        .Field("needsInit", &Self::needsInit, kRunTime)
        .Field("savedAlignment", &Self::savedAlignment, kRunTime)
        .Field("loadSavedValue", &Self::loadSavedValue, kRunTime)
        .Field("selectionStart", &Self::selectionStartIndex, kRunTime)
        .Field("selectionEnd", &Self::selectionEndIndex, kRunTime)
        .Field("highlight", &Self::highlight, kRunTime)
        .Field("caret", &Self::caret, kRunTime)
        .Field("blankTexture", &Self::blankTexture, kRunTime)
        .Field("nextBlink", &Self::nextBlink, kRunTime)
        .Field("lastAlpha", &Self::lastAlpha, kRunTime)
        .Field("cachedKeyboardText", &Self::cachedKeyboardText, kRunTime)
        .Field("selectMeFrame", &Self::selectMeFrame, kRunTime)
        .Field("selectTimeFrame", &Self::selectTimeFrame, kRunTime)
        .Field("started", &Self::started, kRunTime)
        .Field("eventCamera", &Self::eventCamera, kRunTime)
        .Field("savedEllipsis", &Self::savedEllipsis, kRunTime)
        .Field("passwordNotStored", &Self::passwordNotStored, kRunTime)
        .StaticField("current", &Self::current)
        .StaticField("selection", &Self::selection)
        .StaticField("drawStart", &Self::drawStart, RH::kPrivateStatic)
        .StaticField("lastComposition", &Self::lastComposition, RH::kPrivateStatic)
        .StaticField("keyboard", &Self::keyboard, RH::kPrivateStatic)
        .StaticField("waitForKeyboard", &Self::waitForKeyboard, RH::kPrivateStatic)
        .StaticField("ignoreKeyFrame", &Self::ignoreKeyFrame, RH::kPrivateStatic)
        .TypeInitializer<&Self::Cctor>()
        .Constructor<&Self::Ctor>()
        .Method("get_defaultText", &Self::GetDefaultText, RH::kAccessor)
        .Method("set_defaultText", &Self::SetDefaultText, RH::kAccessor)
        .Method("get_defaultColor", &Self::GetDefaultColor, RH::kAccessor)
        .Method("set_defaultColor", &Self::SetDefaultColor, RH::kAccessor)
        .Method("get_value", &Self::GetValue, RH::kAccessor)
        .Method("set_value", &Self::SetValue, RH::kAccessor)
        .Method("get_text", &Self::GetValue, RH::kAccessor)
        .Method("set_text", &Self::SetValue, RH::kAccessor)
        .Method("get_isSelected", &Self::GetIsSelected, RH::kAccessor)
        .Method("set_isSelected", &Self::SetIsSelected, RH::kAccessor)
        .Method("get_selected", &Self::GetIsSelected, RH::kAccessor)
        .Method("set_selected", &Self::SetIsSelected, RH::kAccessor)
        .Method("get_inputShouldBeHidden", &Self::GetInputShouldBeHidden, RH::kAccessor)
        .Method("get_cursorPosition", &Self::GetCursorPosition, RH::kAccessor)
        .Method("set_cursorPosition", &Self::SetCursorPosition, RH::kAccessor)
        .Method("get_selectionStart", &Self::GetSelectionStart, RH::kAccessor)
        .Method("set_selectionStart", &Self::SetSelectionStart, RH::kAccessor)
        .Method("get_selectionEnd", &Self::GetSelectionEnd, RH::kAccessor)
        .Method("set_selectionEnd", &Self::SetSelectionEnd, RH::kAccessor)
        .Method("get_caret", &Self::GetCaret, RH::kAccessor)
        .Method("Set", &Self::Set)
        .Method("Validate", RH::Member<Self, String*(String*)>(&Self::Validate))
        .Method("Validate", RH::Member<Self, char16_t(String*, int32_t, char16_t)>(&Self::Validate))
        .Method("Submit", &Self::Submit)
        .Method("UpdateLabel", &Self::UpdateLabel)
        .Method("RemoveFocus", &Self::RemoveFocus)
        .Method("SaveValue", &Self::SaveValue)
        .Method("LoadValue", &Self::LoadValue)
        .Method("SaveToPrefs", &Self::SaveToPrefs, MethodAttributes::Family)
        .Method("Insert", &Self::Insert, MethodAttributes::Family)
        .Method("DoBackspace", &Self::DoBackspace, MethodAttributes::Family)
        .Method("GetLeftText", &Self::GetLeftText, MethodAttributes::Family)
        .Method("GetRightText", &Self::GetRightText, MethodAttributes::Family)
        .Method("GetSelection", &Self::GetSelection, MethodAttributes::Family)
        .Method("GetCharUnderMouse", &Self::GetCharUnderMouse, MethodAttributes::Family)
        .Method("Cleanup", &Self::Cleanup, MethodAttributes::Family)
        .Method("ExecuteOnChange", &Self::ExecuteOnChange, MethodAttributes::Family)
        .Method("Start", &Self::Start, MethodAttributes::Family)
        .Method("Update", &Self::Update, MethodAttributes::Family)
        .Method("OnDisable", &Self::OnDisable, MethodAttributes::Family)
        .Method("OnSelect", &Self::OnSelect, MethodAttributes::Family)
        .Method("OnPress", &Self::OnPress, MethodAttributes::Family)
        .Method("OnDrag", &Self::OnDrag, MethodAttributes::Family)
        .Method("OnKey", &Self::OnKey, MethodAttributes::Family)
        .Method("OnSelectEvent", &Self::OnSelectEvent, MethodAttributes::Family)
        .Method("OnDeselectEvent", &Self::OnDeselectEvent, MethodAttributes::Family);
    GetKitLinks().hasTextInput = &FieldHasInput;
}
} // namespace Oxbel
