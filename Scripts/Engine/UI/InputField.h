#pragma once
// InputField: a selectable that holds one editable string. The model: the settings and their
// content-type presets, the value set from code with the character limit and the per-character
// validation (built in, or a script's OnValidateInput in its place), the caret and selection
// indices clamped into the value, and the value-changed and end-edit events. The label shows
// the part of the value around the caret; the caret and selection highlight are drawn into a
// mesh of their own on a caret object beside the text, and the caret blinks on unscaled time.
// Editing starts in the late update after a selection, click or submit: on a platform with an
// on-screen keyboard the keyboard owns the typing and the late update copies its text back
// through the validation; elsewhere key events of the engine's queue edit the value, with the
// clipboard and drag selection. Main thread.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Events/TypedEvents.h"
#include "Scripts/Engine/TextRendering/UIVertex.h"
#include "Scripts/Engine/UI/CanvasRebuildRegistry.h"
#include "Scripts/Engine/UI/Selectable.h"

namespace TrelmEngine
{
class CanvasRenderer;
class Event;
class WaitForRealSeconds;
struct IntRange;
class Coroutine;
class Mesh;
class TextGenerator;
class TouchScreenKeyboard;
} // namespace TrelmEngine

namespace CanvasUI
{
class InputSource;
class Text;
class UIEventData;
class UIPointerEventData;
class VertexHelper;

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

enum class EditResult : int32_t
{
    Continue = 0,
    Finish = 1,
};
TARNIX_ENUM(EditResult)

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
    // The platforms whose on-screen keyboard may hide its own text box: 8, 11 and 31.
    static bool OnKeyboardPlatform();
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

    // The label: which part of the value (masked for passwords, with a composition inserted at
    // the anchor) the text shows, scrolled so that the caret stays in view.
    void UpdateLabel();
    void ForceLabelUpdate() { UpdateLabel(); }
    void UpdateDrawRange(int32_t caretPos);
    bool IsSelectionVisible();

    // Line and point queries over a generator's output (pixels); points are in the text's units.
    int32_t LineOfCharacter(int32_t pos, TrelmEngine::TextGenerator* generator);
    static int32_t LineStartIndex(TrelmEngine::TextGenerator* generator, int32_t line);
    static int32_t LineEndIndex(TrelmEngine::TextGenerator* generator, int32_t line);
    int32_t LineAtPosition(TrelmEngine::Vector2 point, TrelmEngine::TextGenerator* generator);
    // The index in the shown text nearest the point; callers add m_DrawStart.
    int32_t CharacterIndexAtPosition(TrelmEngine::Vector2 point);
    TrelmEngine::Vector2 ScreenToLocal(TrelmEngine::Vector2 screen);

    // Caret moves over the internal positions.
    void MoveLeft(bool shift, bool ctrl);
    void MoveRight(bool shift, bool ctrl);
    void MoveUp(bool shift) { MoveUp(shift, true); }
    void MoveUp(bool shift, bool goToFirstChar);
    void MoveDown(bool shift) { MoveDown(shift, true); }
    void MoveDown(bool shift, bool goToLastChar);
    void MoveTextStart(bool shift);
    void MoveTextEnd(bool shift);
    void SelectAll();
    int32_t PrevWordStart();
    int32_t NextWordStart();
    int32_t CharacterOneLineUp(int32_t pos, bool goToFirstChar);
    int32_t CharacterOneLineDown(int32_t pos, bool goToLastChar);

    // The caret object and its mesh, rebuilt in the canvas's late render phase.
    void MarkCaretDirty();
    void Rebuild(RebuildPhase phase);
    void OnLayoutComplete() {}
    void OnGraphicUpdateComplete() {}
    void UpdateCaretGeometry();
    void UpdateCaretMaterial();
    void CopyLayoutToCaret();
    void FillCaretMesh(TrelmEngine::Mesh* mesh);
    void BuildCaretQuad(VertexHelper* vertices, TrelmEngine::Vector2 pixelOffset);
    void BuildSelectionHighlight(VertexHelper* vertices, TrelmEngine::Vector2 pixelOffset);
    void CreateCaretVertices();

    // Blinking: visible the first half of each 1 / rate seconds from the last restart.
    void StartCaretBlink();
    void RestartCaretBlink();
    // One frame of the blink loop: false once the field stops editing or the rate is 0 or less.
    bool BlinkStep();
    bool IsBlinking() { return m_AllowInput && m_CaretBlinkRate > 0.0f; }

    // Layout sizes: the value's unwrapped width and wrapped height in the text's settings.
    void CalculateInputHorizontal() {}
    void CalculateInputVertical() {}
    float GetMinWidth() { return 0.0f; }
    float GetPreferredWidth();
    float GetFlexibleWidth() { return -1.0f; }
    float GetMinHeight() { return 0.0f; }
    float GetPreferredHeight();
    float GetFlexibleHeight() { return -1.0f; }
    int32_t GetLayoutPriority() { return 1; }

    // The text component's dirty listeners: the label and the caret follow its changes.
    void AddTextListeners();
    void RemoveTextListeners();

    static Tarnix::ArrayOf<char16_t>* GetWordSeparators();

    // Activation: requested now, begun in the next late update; ended by deselection, a
    // finishing key, the keyboard closing or a disable.
    void ActivateInputField();
    void ActivateNow();
    void DeactivateInputField();
    // The keyboard's text back through the validation, its selection, and its closing.
    void LateUpdate();
    void PushTextToKeyboard();
    void SyncCaretFromKeyboard();
    bool EditsInPlace();
    // The range the keyboard shows for the anchor and focus: a backward selection as its
    // forward equivalent, which is all the keyboard takes.
    static TrelmEngine::IntRange KeyboardSelection(int32_t anchor, int32_t focus);

    // Keys from the engine's event queue while selected and editing.
    void OnUpdateSelected(UIEventData* eventData);
    EditResult ProcessEvent(TrelmEngine::Event* event) { return HandleKey(event); }
    EditResult HandleKey(TrelmEngine::Event* event);
    bool IsValidChar(char16_t c);
    // Typing and pasting, overridable: dropped when read-only, on a keyboard that does not edit
    // in place, for surrogate halves and past 16,381 units, and by the validation.
    virtual void AppendText(Tarnix::String* input);
    virtual void AppendChar(char16_t input);
    void InsertChar(char16_t c);
    void DeleteSelection();
    void Backspace();
    void ForwardDelete();
    Tarnix::String* SelectedString();
    void SendValueChangedAndUpdateLabel();

    // Pointer presses place the caret; drags select, scrolling while outside the text.
    bool CanDrag(UIPointerEventData* eventData);
    void OnPointerDown(UIPointerEventData* eventData) override;
    void OnBeginDrag(UIPointerEventData* eventData);
    void OnDrag(UIPointerEventData* eventData);
    void OnEndDrag(UIPointerEventData* eventData);
    // One step of the drag loop: the selection moved towards the pointer; the wait until the next.
    TrelmEngine::WaitForRealSeconds* DragOutsideStep(UIPointerEventData* eventData);
    void OnPointerClick(UIPointerEventData* eventData);
    void OnSubmit(UIEventData* eventData);
    void OnSelect(UIEventData* eventData) override;
    void OnDeselect(UIEventData* eventData) override;
    // From the first press until editing ends the field shows the highlighted look.
    void ApplyState(SelectableState state, bool instant) override;
    void OnEnable() override;
    void OnDisable() override;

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
    TrelmEngine::RectTransform* m_CaretRect;
    Tarnix::ArrayOf<TrelmEngine::UIVertex>* m_CursorVerts;
    TrelmEngine::TextGenerator* m_InputTextCache;
    TrelmEngine::CanvasRenderer* m_CaretRenderer;
    bool m_PreventLabelUpdate;
    TrelmEngine::Mesh* m_Mesh;
    bool m_CaretVisible;
    TrelmEngine::Coroutine* m_BlinkCoroutine;
    float m_BlinkStartTime;
    int32_t m_DrawStart;
    int32_t m_DrawEnd;
    bool m_ShouldActivateNextUpdate;
    bool m_UpdateDrag;
    bool m_DragPositionOutOfBounds;
    TrelmEngine::Coroutine* m_DragCoroutine;
    Tarnix::String* m_TextBeforeEdit;
    bool m_HasDoneFocusTransition;
    TrelmEngine::WaitForRealSeconds* m_DragWait;
    bool m_KeyboardAllowsInPlaceEditing;
    TrelmEngine::Event* m_ProcessingEvent;

    static inline Tarnix::ArrayOf<char16_t>* s_WordSeparators = nullptr;

private:
    // The script's validator when one is set, else ValidateChar.
    char16_t Validate(Tarnix::String* text, int32_t pos, char16_t ch);
    char16_t ValidateNumber(Tarnix::String* text, int32_t pos, char16_t ch);
    static char16_t ValidateName(Tarnix::String* text, int32_t pos, char16_t ch);
    static char16_t ValidateEmail(Tarnix::String* text, int32_t pos, char16_t ch);
    // The current input module's source; null without one, where the field goes without
    // composition settings.
    static InputSource* CurrentInputSource();
    // The cache filled with the shown string, made on first use.
    TrelmEngine::TextGenerator* InputTextCache();
    // The shown string: the value with the composition at the anchor, masked for passwords.
    Tarnix::String* FullText();
    void UpdateMultiLineDrawRange(int32_t caretPos);
    void UpdateSingleLineDrawRange(int32_t caretPos);
    // Anchor then focus, each clamped.
    void SetBoth(int32_t position);
    void CreateCaretObject();
    // The candidate window of the input method at the caret's top.
    void PlaceCompositionCursor(float x, float top);
    // The keyboard's text, validated as typed at the end; false when a submitting line feed
    // ended editing.
    bool TakeKeyboardText(Tarnix::String* typed);
    // The closed keyboard's outcome (cancelled or not), then the edit ended.
    void EndFromKeyboard();
    void Copy();
    // The point in the text's rectangle under the pointer, through its press camera.
    TrelmEngine::Vector2 LocalPointOf(UIPointerEventData* eventData);
};

// The drag loop: while the drag goes on outside the text, the selection grows towards it.
class DragOutsideRoutine final : public Tarnix::Object
{
    TARNIX_CLASS(DragOutsideRoutine, Tarnix::Object)
public:
    static DragOutsideRoutine* New(InputField* field, UIPointerEventData* eventData);
    Tarnix::IEnumerator* AsEnumerator() { return reinterpret_cast<Tarnix::IEnumerator*>(this); }

    bool MoveNext();
    Tarnix::Object* GetCurrent() { return m_Wait; }
    [[noreturn]] void Reset();
    void Dispose() { m_Done = true; }

    InputField* m_Field;
    UIPointerEventData* m_EventData;
    Tarnix::Object* m_Wait;
    bool m_Done;
};

// The blink loop: visible at once, then each frame the phase of the field's clock.
class CaretBlinkRoutine final : public Tarnix::Object
{
    TARNIX_CLASS(CaretBlinkRoutine, Tarnix::Object)
public:
    static CaretBlinkRoutine* New(InputField* field);
    Tarnix::IEnumerator* AsEnumerator() { return reinterpret_cast<Tarnix::IEnumerator*>(this); }

    bool MoveNext();
    Tarnix::Object* GetCurrent() { return nullptr; }
    [[noreturn]] void Reset();
    void Dispose() { m_Done = true; }

    InputField* m_Field;
    bool m_Started;
    bool m_Done;
};

void RegisterInputField(Tarnix::Image* image);
} // namespace CanvasUI
