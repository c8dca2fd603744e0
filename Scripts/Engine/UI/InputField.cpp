/*
 * Keeps an input field's text, caret indices and settings consistent as they are changed. New text
 * passes through removal of unwanted characters, the character limit and validation before it is
 * stored, then reaches the on-screen keyboard, the caret positions, the listeners and the label in
 * that order. Content type is a bundle of other settings: choosing one overwrites them, while
 * changing one of them by hand moves the field to Custom. Caret indices are stored without the
 * text being composed by an input method, whose length is added on reading. The text component is
 * observed through delegates that must be detached from the old component before another is
 * stored.
 */
#include "Scripts/Engine/UI/InputField.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Input.h"
#include "Scripts/Engine/Core/TouchScreenKeyboard.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/EventSystem.h"
#include "Scripts/Engine/UI/InputFieldStrings.h"
#include "Scripts/Engine/UI/InputModule.h"
#include "Scripts/Engine/UI/InputSource.h"
#include "Scripts/Engine/UI/PropertyChange.h"
#include "Scripts/Engine/UI/Text.h"
#include "Scripts/Engine/UIModule/UISystemProfilerApi.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace CanvasUI
{
namespace TE = TrelmEngine;
using Tarnix::Collector;
using InputFieldStrings::NewString;
using InputFieldStrings::SameText;
using InputFieldStrings::View;

namespace
{
struct ContentPreset
{
    // When false, the field keeps its current line type; when true, the preset forces a single
    // line.
    bool setsLineType;
    InputType inputType;
    int32_t keyboardType;
    CharacterValidation validation;
};

// Indexed by ContentType; Custom keeps everything.
constexpr ContentPreset kPresets[] = {
    {false, InputType::Standard, 0, CharacterValidation::None},
    {false, InputType::AutoCorrect, 0, CharacterValidation::None},
    {true, InputType::Standard, 4, CharacterValidation::Integer},
    {true, InputType::Standard, 2, CharacterValidation::Decimal},
    {true, InputType::Standard, 1, CharacterValidation::Alphanumeric},
    {true, InputType::Standard, 6, CharacterValidation::Name},
    {true, InputType::Standard, 7, CharacterValidation::EmailAddress},
    {true, InputType::Password, 0, CharacterValidation::None},
    {true, InputType::Password, 4, CharacterValidation::Integer},
};

// The platforms whose on-screen keyboard may hide its own text box.
constexpr int32_t kKeyboardPlatforms[] = {8, 11, 31};

// A null event is skipped. The string is handed over as the placeholder type that generic code
// shares between reference types, hence the cast.
void InvokeText(InputTextEvent* event, Tarnix::String* text)
{
    if (event != nullptr)
        event->Invoke(reinterpret_cast<Tarnix::Canon<0>*>(text));
}
} // namespace

// Builds the closed class of the one-argument event over String on the first call and returns that
// same class afterwards.
Tarnix::Class* InputTextEventClass()
{
    static Tarnix::Class* const s_Class = [] {
        Tarnix::Class* argument = Tarnix::String::StaticClass();
        return Tarnix::MakeGenericInstance(TE::Events::GetEventDefinition(1), &argument, 1);
    }();
    return s_Class;
}

void InputField::Ctor()
{
    m_ContentType = ContentType::Standard;
    m_InputType = InputType::Standard;
    m_AsteriskChar = u'*';
    m_KeyboardType = 0;
    m_LineType = LineType::SingleLine;
    m_CharacterValidation = CharacterValidation::None;
    m_CharacterLimit = 0;
    Collector::Store(&m_OnEndEdit, InputTextEvent::New(InputTextEventClass()));
    Collector::Store(&m_OnValueChanged, InputTextEvent::New(InputTextEventClass()));
    m_CaretColor = TE::Color{50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f};
    m_SelectionColor = TE::Color{168.0f / 255.0f, 206.0f / 255.0f, 1.0f, 192.0f / 255.0f};
    Collector::Store(&m_Text, Tarnix::String::New(""));
    m_CaretBlinkRate = 0.85f;
    m_CaretWidth = 1;
    // The base constructor runs after the defaults, so whatever it calls on this object finds the
    // text and both events already set.
    Selectable::Ctor();
    ApplyTextOverflow();
}

// The limit counts characters examined, not characters accepted. With a limit of 3 and a validator
// that refuses letters, "a12b" is read as "a12" and stored as "12".
void InputField::SetText(Tarnix::String* value, bool notify)
{
    // Equal text ends the call here, so no event is sent even when notify is true. The comparison
    // uses the value as passed, before any character is removed.
    if (SameText(m_Text, value))
        return;
    std::u16string source(View(value));
    std::erase(source, kInputRemovedChar);
    if (m_LineType == LineType::SingleLine)
        std::erase_if(source, [](char16_t unit) { return std::u16string_view(kInputSingleLineRemoved).find(unit) != std::u16string_view::npos; });

    // A limit of 0 means none: the source's own size then makes the min below a no-op.
    const size_t limit = m_CharacterLimit > 0 ? static_cast<size_t>(m_CharacterLimit) : source.size();
    if (m_OnValidateInput == nullptr && m_CharacterValidation == CharacterValidation::None)
    {
        source.resize(std::min(source.size(), limit));
        Collector::StoreReference(&m_Text, NewString(source));
    }
    else
    {
        // The text restarts empty because each validation is given what has been accepted so far,
        // not the previous contents.
        Collector::StoreReference(&m_Text, Tarnix::String::New(""));
        // Provisional, as rejected characters may leave the text shorter. With 5 source characters
        // and 3 accepted, the check further down brings both positions back to 3, the end of the
        // text.
        m_CaretPosition = m_CaretSelectPosition = static_cast<int32_t>(source.size());
        std::u16string accepted;
        for (size_t i = 0, count = std::min(source.size(), limit); i < count; ++i)
        {
            // The position passed is where the character would land in the accepted text, not its
            // index in the source. The result may be a different character, which is stored
            // instead; 0 rejects it.
            const char16_t unit = Validate(m_Text, static_cast<int32_t>(accepted.size()), source[i]);
            if (unit == 0)
                continue;
            accepted.push_back(unit);
            Collector::StoreReference(&m_Text, NewString(accepted));
        }
    }

    // The keyboard receives the filtered text, not the value passed in.
    if (m_Keyboard != nullptr)
        m_Keyboard->SetText(m_Text);
    const int32_t length = m_Text->GetLength();
    // A caret past the end takes the selection with it: caret 9, selection 1 and length 5 give 5
    // and 5. If only the selection end is too far, the caret stays: 2 and 9 give 2 and 5.
    if (m_CaretPosition > length)
        m_CaretPosition = m_CaretSelectPosition = length;
    else if (m_CaretSelectPosition > length)
        m_CaretSelectPosition = length;
    // Listeners run once text and caret agree, but before the label is refreshed.
    if (notify)
        SendValueChanged();
    UpdateLabel();
}

// A custom validator replaces the built-in rules entirely; ValidateChar is not consulted as well.
char16_t InputField::Validate(Tarnix::String* text, int32_t pos, char16_t ch)
{
    if (m_OnValidateInput == nullptr)
        return ValidateChar(text, pos, ch);
    // The reflective call takes the string reference itself but the addresses of the two value
    // arguments, and returns its character boxed.
    void* arguments[] = {text, &pos, &ch};
    Tarnix::Object* result = m_OnValidateInput->Invoke(arguments, nullptr);
    return Tarnix::UnboxAs<char16_t>(result);
}

void InputField::SetTextComponent(Text* value)
{
    if (m_TextComponent == value)
        return;
    // Both listener methods work on the current m_TextComponent, so removal must come before the
    // store and adding after it. Otherwise the old component would go on calling this field.
    RemoveTextListeners();
    Collector::StoreReference(&m_TextComponent, value);
    ApplyTextOverflow();
    AddTextListeners();
}

namespace
{
// Creates a new delegate on each call, so removal depends on delegates matching by target and
// method rather than by identity. The method is looked up by name with no parameters, so renaming
// one means changing the strings here too.
Graphic::Callback* CallbackOn(InputField* field, const char* method)
{
    return static_cast<Graphic::Callback*>(Tarnix::Delegate::Create(Graphic::Callback::StaticClass(), field, InputField::StaticClass()->FindOwnMethod(method, 0)));
}
} // namespace

void InputField::AddTextListeners()
{
    if (!IsAlive(m_TextComponent))
        return;
    m_TextComponent->AddVerticesDirtyListener(CallbackOn(this, "MarkCaretDirty"));
    m_TextComponent->AddVerticesDirtyListener(CallbackOn(this, "UpdateLabel"));
    m_TextComponent->AddMaterialDirtyListener(CallbackOn(this, "UpdateCaretMaterial"));
}

// Must mirror AddTextListeners pair by pair; a callback added there and not removed here would
// outlive the change of component.
void InputField::RemoveTextListeners()
{
    if (!IsAlive(m_TextComponent))
        return;
    m_TextComponent->RemoveVerticesDirtyListener(CallbackOn(this, "MarkCaretDirty"));
    m_TextComponent->RemoveVerticesDirtyListener(CallbackOn(this, "UpdateLabel"));
    m_TextComponent->RemoveMaterialDirtyListener(CallbackOn(this, "UpdateCaretMaterial"));
}

void InputField::SetPlaceholder(Graphic* value)
{
    PropertyChange::SetReferenceIfChanged(m_Placeholder, value);
}

void InputField::SetContentType(ContentType value)
{
    if (PropertyChange::SetValueIfChanged(m_ContentType, value))
        ApplyContentType();
}

void InputField::SetLineType(LineType value)
{
    if (!PropertyChange::SetValueIfChanged(m_LineType, value))
        return;
    SwitchToCustomUnless(ContentType::Standard, ContentType::Autocorrected);
    // Needed even after a switch to Custom, because ApplyContentType returns for Custom before it
    // reaches the overflow.
    ApplyTextOverflow();
}

void InputField::SetInputType(InputType value)
{
    // The new value survives the switch, since Custom has no preset to overwrite it.
    if (PropertyChange::SetValueIfChanged(m_InputType, value))
        SwitchToCustom();
}

void InputField::SetKeyboardType(int32_t value)
{
    if (PropertyChange::SetValueIfChanged(m_KeyboardType, value))
        SwitchToCustom();
}

void InputField::SetCharacterValidation(CharacterValidation value)
{
    if (PropertyChange::SetValueIfChanged(m_CharacterValidation, value))
        SwitchToCustom();
}

void InputField::SetAsteriskChar(char16_t value)
{
    if (PropertyChange::SetValueIfChanged(m_AsteriskChar, value))
        UpdateLabel();
}

// Negative values are stored as 0, so passing -5 to a field without a limit counts as no change
// and returns early.
void InputField::SetCharacterLimit(int32_t value)
{
    // The keyboard gets what was stored: a negative limit handed on would be refused or
    // misread where the field itself has none.
    if (!PropertyChange::SetValueIfChanged(m_CharacterLimit, std::max(0, value)))
        return;
    UpdateLabel();
    if (m_Keyboard != nullptr)
        m_Keyboard->SetCharacterLimit(m_CharacterLimit);
}

bool InputField::OnKeyboardPlatform()
{
    const int32_t platform = TE::Application::GetPlatform();
    return std::find(std::begin(kKeyboardPlatforms), std::end(kKeyboardPlatforms), platform) != std::end(kKeyboardPlatforms);
}

// The stored flag counts only on the listed platforms; elsewhere the answer is true whatever it
// holds.
bool InputField::GetShouldHideMobileInput()
{
    return OnKeyboardPlatform() ? m_HideMobileInput : true;
}

void InputField::SetCaretBlinkRate(float value)
{
    if (PropertyChange::SetValueIfChanged(m_CaretBlinkRate, value) && m_AllowInput)
        StartCaretBlink();
}

void InputField::SetCaretWidth(int32_t value)
{
    if (PropertyChange::SetValueIfChanged(m_CaretWidth, value))
        MarkCaretDirty();
}

// Without a custom colour the caret follows the text component's colour, and raises if that
// component is null or destroyed.
TE::Color InputField::GetCaretColor()
{
    if (m_CustomCaretColor)
        return m_CaretColor;
    if (!IsAlive(m_TextComponent))
        Tarnix::Raise(nullptr);
    return m_TextComponent->GetColor();
}

void InputField::SetCaretColor(TE::Color value)
{
    if (PropertyChange::SetColorIfChanged(m_CaretColor, value))
        MarkCaretDirty();
}

void InputField::SetCustomCaretColor(bool value)
{
    if (PropertyChange::SetValueIfChanged(m_CustomCaretColor, value))
        MarkCaretDirty();
}

void InputField::SetSelectionColor(TE::Color value)
{
    if (PropertyChange::SetColorIfChanged(m_SelectionColor, value))
        MarkCaretDirty();
}

void InputField::SetOnEndEdit(InputTextEvent* value)
{
    PropertyChange::SetReferenceIfChanged(m_OnEndEdit, value);
}

void InputField::SetOnValueChanged(InputTextEvent* value)
{
    PropertyChange::SetReferenceIfChanged(m_OnValueChanged, value);
}

void InputField::SetOnValidateInput(OnValidateInput* value)
{
    PropertyChange::SetReferenceIfChanged(m_OnValidateInput, value);
}

// Moves both ends to one index, leaving an empty selection. While text is being composed neither
// end moves.
void InputField::SetCaretPosition(int32_t value)
{
    SetSelectionAnchorPosition(value);
    SetSelectionFocusPosition(value);
}

void InputField::SetSelectionAnchorPosition(int32_t value)
{
    if (GetCompositionString()->GetLength() == 0)
        SetCaretPositionInternal(value);
}

void InputField::SetSelectionFocusPosition(int32_t value)
{
    if (GetCompositionString()->GetLength() == 0)
        SetCaretSelectPositionInternal(value);
}

// With a stored position of 3 and 2 characters being composed this returns 5. The matching setter
// subtracts nothing, so the two are not inverses during composition.
int32_t InputField::GetCaretPositionInternal()
{
    return m_CaretPosition + GetCompositionString()->GetLength();
}

void InputField::SetCaretPositionInternal(int32_t value)
{
    m_CaretPosition = value;
    ClampIndex(m_CaretPosition);
}

int32_t InputField::GetCaretSelectPositionInternal()
{
    return m_CaretSelectPosition + GetCompositionString()->GetLength();
}

void InputField::SetCaretSelectPositionInternal(int32_t value)
{
    m_CaretSelectPosition = value;
    ClampIndex(m_CaretSelectPosition);
}

// The length itself is a valid position, after the last character: for 5 characters, 9 becomes 5
// and -1 becomes 0. Needs m_Text to be non-null.
void InputField::ClampIndex(int32_t& position)
{
    position = std::clamp(position, 0, m_Text->GetLength());
}

// Each link may be missing or destroyed; any such gap yields null, and the caller falls back to
// the engine's input.
InputSource* InputField::CurrentInputSource()
{
    EventSystem* system = EventSystem::GetCurrent();
    InputModule* module = IsAlive(system) ? system->GetActiveModule() : nullptr;
    InputSource* source = IsAlive(module) ? module->GetInputSource() : nullptr;
    return IsAlive(source) ? source : nullptr;
}

// Never returns null, so callers can take the length directly.
Tarnix::String* InputField::GetCompositionString()
{
    InputSource* source = CurrentInputSource();
    Tarnix::String* composition = source != nullptr ? source->GetCompositionString() : TE::Input::GetCompositionString();
    return composition != nullptr ? composition : Tarnix::String::New("");
}

void InputField::SendValueChanged()
{
    TE::UISystemProfilerApi::AddMarker(Tarnix::String::New(kInputValueChangedMarker), this);
    InvokeText(m_OnValueChanged, m_Text);
}

void InputField::SendEndEdit()
{
    TE::UISystemProfilerApi::AddMarker(Tarnix::String::New(kInputEndEditMarker), this);
    InvokeText(m_OnEndEdit, m_Text);
}

void InputField::ApplyContentType()
{
    const auto index = static_cast<size_t>(m_ContentType);
    // Custom lies past the table and leaves through here with its settings untouched. A negative
    // value would turn into a huge index and leave the same way.
    if (index >= std::size(kPresets))
        return;
    const ContentPreset& preset = kPresets[index];
    if (preset.setsLineType)
        m_LineType = LineType::SingleLine;
    m_InputType = preset.inputType;
    m_KeyboardType = preset.keyboardType;
    m_CharacterValidation = preset.validation;
    ApplyTextOverflow();
}

// Several lines wrap at the component's width; a single line runs on past it.
void InputField::ApplyTextOverflow()
{
    if (IsAlive(m_TextComponent))
        m_TextComponent->SetHorizontalOverflow(GetMultiLine() ? TE::HorizontalWrapMode::Wrap : TE::HorizontalWrapMode::Overflow);
}

void InputField::SwitchToCustom()
{
    if (m_ContentType != ContentType::Custom)
        SetContentType(ContentType::Custom);
}

// The two kept types have presets that leave the line type alone, so changing it does not
// contradict them. Any other preset forces a single line and has to give way to Custom.
void InputField::SwitchToCustomUnless(ContentType keepA, ContentType keepB)
{
    if (m_ContentType != ContentType::Custom && m_ContentType != keepA && m_ContentType != keepB)
        SetContentType(ContentType::Custom);
}
} // namespace CanvasUI
