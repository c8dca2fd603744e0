#pragma once
// InputField: a selectable that holds one editable string. This file is its model: the settings
// and their content-type presets, the value set from code with the character limit and the
// per-character validation (built in, or a script's OnValidateInput in its place), the caret
// and selection indices clamped into the value, and the value-changed and end-edit events.
// Main thread.
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Events/TypedEvents.h"
#include "Scripts/Engine/UI/Selectable.h"

namespace TrelmEngine
{
class TouchScreenKeyboard;
}

namespace CanvasUI
{
class Text;

enum class ContentType : int32_t
{
    Standard = 0,
    Autocorrected = 1,
    IntegerNumber = 2,
    DecimalNumber = 3,
    Alphanumeric = 4,
    Name = 5,
    EmailAddress = 6,
    Password = 7,
    Pin = 8,
    Custom = 9,
};
TARNIX_ENUM(ContentType)

enum class LineType : int32_t
{
    SingleLine = 0,
    MultiLineSubmit = 1,
    MultiLineNewline = 2,
};
TARNIX_ENUM(LineType)

enum class InputType : int32_t
{
    Standard = 0,
    AutoCorrect = 1,
    Password = 2,
};
TARNIX_ENUM(InputType)

enum class CharacterValidation : int32_t
{
    None = 0,
    Integer = 1,
    Decimal = 2,
    Alphanumeric = 3,
    Name = 4,
    EmailAddress = 5,
};
TARNIX_ENUM(CharacterValidation)

// (text, charIndex, addedChar) -> the character to insert, or 0 to refuse it.
class OnValidateInput : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(OnValidateInput, Tarnix::MulticastDelegate)
};

// The value and end-edit events: TrelmEvent`1<string>.
using InputTextEvent = TrelmEngine::Events::TrelmEvent<Tarnix::Canon<0>*>;
Tarnix::Class* InputTextEventClass();

class InputField : public Selectable
{
    TARNIX_CLASS(InputField, Selectable)
public:
    void Ctor();

    Tarnix::String* GetText() { return m_Text; }
    void SetText(Tarnix::String* value) { SetText(value, true); }
    void SetTextWithoutNotify(Tarnix::String* value) { SetText(value, false); }
    // Strips characters never stored, then cuts to the limit or filters through the validator
    // as if each character were typed at the end; clamps the caret and, with notify, raises the
    // value event.
    void SetText(Tarnix::String* value, bool notify);

    Text* GetTextComponent() { return m_TextComponent; }
    void SetTextComponent(Text* value);
    Graphic* GetPlaceholder() { return m_Placeholder; }
    void SetPlaceholder(Graphic* value);
    ContentType GetContentType() { return m_ContentType; }
    void SetContentType(ContentType value);
    LineType GetLineType() { return m_LineType; }
    void SetLineType(LineType value);
    InputType GetInputType() { return m_InputType; }
    void SetInputType(InputType value);
    int32_t GetKeyboardType() { return m_KeyboardType; }
    void SetKeyboardType(int32_t value);
    CharacterValidation GetCharacterValidation() { return m_CharacterValidation; }
    void SetCharacterValidation(CharacterValidation value);
    char16_t GetAsteriskChar() { return m_AsteriskChar; }
    void SetAsteriskChar(char16_t value);
    int32_t GetCharacterLimit() { return m_CharacterLimit; }
    // Negative limits store 0 (no limit); an open keyboard gets the stored limit.
    void SetCharacterLimit(int32_t value);
    // Only the platforms with an on-screen keyboard of their own may show it; elsewhere hidden.
    bool GetShouldHideMobileInput();
    void SetShouldHideMobileInput(bool value) { m_HideMobileInput = value; }
    bool GetReadOnly() { return m_ReadOnly; }
    void SetReadOnly(bool value) { m_ReadOnly = value; }
    float GetCaretBlinkRate() { return m_CaretBlinkRate; }
    void SetCaretBlinkRate(float value);
    int32_t GetCaretWidth() { return m_CaretWidth; }
    void SetCaretWidth(int32_t value);
    // The custom colour when set, else the text component's (which must be there).
    TrelmEngine::Color GetCaretColor();
    void SetCaretColor(TrelmEngine::Color value);
    bool GetCustomCaretColor() { return m_CustomCaretColor; }
    void SetCustomCaretColor(bool value);
    TrelmEngine::Color GetSelectionColor() { return m_SelectionColor; }
    void SetSelectionColor(TrelmEngine::Color value);
    InputTextEvent* GetOnEndEdit() { return m_OnEndEdit; }
    void SetOnEndEdit(InputTextEvent* value);
    InputTextEvent* GetOnValueChanged() { return m_OnValueChanged; }
    void SetOnValueChanged(InputTextEvent* value);
    OnValidateInput* GetOnValidateInput() { return m_OnValidateInput; }
    void SetOnValidateInput(OnValidateInput* value);
    bool GetMultiLine() { return m_LineType != LineType::SingleLine; }
    bool GetIsFocused() { return m_AllowInput; }
    bool GetWasCanceled() { return m_WasCanceled; }
    TrelmEngine::TouchScreenKeyboard* GetTouchScreenKeyboard() { return m_Keyboard; }

    // Public positions read with the composition's length added; set only while nothing is
    // being composed.
    int32_t GetCaretPosition() { return GetCaretSelectPositionInternal(); }
    void SetCaretPosition(int32_t value);
    int32_t GetSelectionAnchorPosition() { return GetCaretPositionInternal(); }
    void SetSelectionAnchorPosition(int32_t value);
    int32_t GetSelectionFocusPosition() { return GetCaretSelectPositionInternal(); }
    void SetSelectionFocusPosition(int32_t value);

    int32_t GetCaretPositionInternal();
    void SetCaretPositionInternal(int32_t value);
    int32_t GetCaretSelectPositionInternal();
    void SetCaretSelectPositionInternal(int32_t value);
    bool HasTextSelection() { return GetCaretPositionInternal() != GetCaretSelectPositionInternal(); }
    void ClampIndex(int32_t& position);
    // The input method's text being composed: the event system's input source when there is
    // one, else the engine's; never null.
    Tarnix::String* GetCompositionString();

    // The built-in validation of ch inserted at pos of text: the character to insert, or 0.
    virtual char16_t ValidateChar(Tarnix::String* text, int32_t pos, char16_t ch);
    void SendValueChanged();
    void SendEndEdit();
    void ApplyContentType();
    void ApplyTextOverflow();
    void SwitchToCustom();
    void SwitchToCustomUnless(ContentType keepA, ContentType keepB);

    Text* m_TextComponent;
    Graphic* m_Placeholder;
    ContentType m_ContentType;
    InputType m_InputType;
    char16_t m_AsteriskChar;
    int32_t m_KeyboardType;
    LineType m_LineType;
    bool m_HideMobileInput;
    CharacterValidation m_CharacterValidation;
    int32_t m_CharacterLimit;
    InputTextEvent* m_OnEndEdit;
    InputTextEvent* m_OnValueChanged;
    OnValidateInput* m_OnValidateInput;
    TrelmEngine::Color m_CaretColor;
    bool m_CustomCaretColor;
    TrelmEngine::Color m_SelectionColor;
    Tarnix::String* m_Text;
    float m_CaretBlinkRate;
    int32_t m_CaretWidth;
    bool m_ReadOnly;

    TrelmEngine::TouchScreenKeyboard* m_Keyboard;
    int32_t m_CaretPosition;
    int32_t m_CaretSelectPosition;
    bool m_AllowInput;
    bool m_WasCanceled;

private:
    // The script's validator when one is set, else ValidateChar.
    char16_t Validate(Tarnix::String* text, int32_t pos, char16_t ch);
    char16_t ValidateNumber(Tarnix::String* text, int32_t pos, char16_t ch);
    static char16_t ValidateName(Tarnix::String* text, int32_t pos, char16_t ch);
    static char16_t ValidateEmail(Tarnix::String* text, int32_t pos, char16_t ch);
};

void RegisterInputField(Tarnix::Image* image);
} // namespace CanvasUI
