#pragma once
// UIInput ("Oxbel/UI/Input Field"): a label made an editable text field. Selecting it opens the
// platform's touch keyboard, or elsewhere takes the frame's typed characters and the input
// method's composition directly. Every character passes the field's filter (a delegate, else the
// validation kind) and the character limit; the label shows the value (masked for passwords), or
// the default text while it is empty, kept scrolled on one line so the caret stays visible, with
// a blinking caret and a selection highlight as two texture widgets over it. Change and submit
// run callback lists; the value may be kept in the preferences under a key, except a password's,
// which is never stored (a warning names the field). Only one field is selected at a time; the
// shared state is static. Main thread.
//
// Map: properties and storage (UIInput.cpp); editing and validation (UIInputEditing.cpp); the
// label, caret and highlight (UIInputLabel.cpp); selection, keys and the frame (UIInputEvents.cpp).
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Input.h"
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"

#include <string>

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace TrelmEngine
{
class Texture2D;
class TouchScreenKeyboard;
} // namespace TrelmEngine

namespace Oxbel
{
namespace TE = TrelmEngine;
class UICamera;
class UILabel;
class UITexture;

// (text, charIndex, addedChar) -> the character to add, 0 to reject it.
class UIInputValidator : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(UIInputValidator, Tarnix::MulticastDelegate)
public:
    char16_t Invoke(Tarnix::String* text, int32_t charIndex, char16_t addedChar);
};

class UIInput : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIInput, TE::MonoBehaviour)
public:
    enum class InputType : int32_t
    {
        Standard = 0,
        AutoCorrect = 1,
        Password = 2,
    };
    enum class Validation : int32_t
    {
        None = 0,
        Integer = 1,
        Float = 2,
        Alphanumeric = 3,
        Username = 4,
        Name = 5,
        Filename = 6,
    };
    enum class OnReturnKey : int32_t
    {
        Default = 0,
        Submit = 1,
        NewLine = 2,
    };

    void Ctor();

    // ---- Properties (UIInput.cpp) ----
    Tarnix::String* GetDefaultText();
    void SetDefaultText(Tarnix::String* value);
    TE::Color GetDefaultColor();
    void SetDefaultColor(TE::Color value);
    Tarnix::String* GetValue();
    void SetValue(Tarnix::String* value) { Set(value, true); }
    bool GetIsSelected() { return selection == this; }
    void SetIsSelected(bool value);
    bool GetInputShouldBeHidden();
    int32_t GetCursorPosition();
    void SetCursorPosition(int32_t value);
    int32_t GetSelectionStart();
    void SetSelectionStart(int32_t value);
    int32_t GetSelectionEnd() { return GetCursorPosition(); }
    void SetSelectionEnd(int32_t value) { SetCursorPosition(value); }
    UITexture* GetCaret() { return caret; }
    void Set(Tarnix::String* value, bool notify);
    void RemoveFocus() { SetIsSelected(false); }
    void SaveValue() { SaveToPrefs(GetValue()); }
    void LoadValue();
    void SaveToPrefs(Tarnix::String* text);
    void Submit();
    void ExecuteOnChange();
    void Init();

    // ---- Editing (UIInputEditing.cpp) ----
    Tarnix::String* Validate(Tarnix::String* text);
    char16_t Validate(Tarnix::String* text, int32_t pos, char16_t ch);
    virtual void Insert(Tarnix::String* text);
    void DoBackspace();
    Tarnix::String* GetLeftText();
    Tarnix::String* GetRightText();
    Tarnix::String* GetSelection();

    // ---- Label (UIInputLabel.cpp) ----
    void UpdateLabel();
    virtual void Cleanup();
    int32_t GetCharUnderMouse();

    // ---- Events (UIInputEvents.cpp) ----
    void Start();
    void Update();
    void OnDisable() { Cleanup(); }
    void OnSelect(bool isSelected);
    void OnPress(bool isPressed);
    void OnDrag(TE::Vector2 delta);
    void OnKey(TE::KeyCode key);
    void OnSelectEvent();
    void OnDeselectEvent();

    static void Cctor();

    UILabel* label;
    int32_t inputType;
    int32_t onReturnKey;
    int32_t keyboardType;
    bool hideInput;
    bool selectAllTextOnFocus;
    bool submitOnUnselect;
    int32_t validation;
    int32_t characterLimit;
    Tarnix::String* savedAs;
    TE::GameObject* selectOnTab;
    TE::Color activeTextColor;
    TE::Color caretColor;
    TE::Color selectionColor;
    EventDelegate::EntryList* onSubmit;
    EventDelegate::EntryList* onChange;
    UIInputValidator* onValidate;
    Tarnix::String* valueText;
    Tarnix::String* defaultTextValue;
    TE::Color defaultColorValue;
    // Run time.
    float labelPosition;
    bool needsInit;
    int32_t savedAlignment;
    bool loadSavedValue;
    int32_t selectionStartIndex;
    int32_t selectionEndIndex;
    UITexture* highlight;
    UITexture* caret;
    TE::Texture2D* blankTexture;
    float nextBlink;
    float lastAlpha;
    Tarnix::String* cachedKeyboardText;
    int32_t selectMeFrame;
    int32_t selectTimeFrame;
    bool started;
    UICamera* eventCamera;
    bool savedEllipsis;
    bool passwordNotStored;

    static inline UIInput* current = nullptr;
    static inline UIInput* selection = nullptr;
    static inline int32_t drawStart = 0;
    static inline Tarnix::String* lastComposition = nullptr;
    static inline TE::TouchScreenKeyboard* keyboard = nullptr;
    static inline bool waitForKeyboard = false;
    static inline int32_t ignoreKeyFrame = -1;

    // Fixed texts: the password mask and its stand-in for fonts without '*', the hidden input's
    // placeholder, the line break Return types, the overlay names.
    static inline constexpr const char16_t kMask = u'*';
    static inline constexpr const char16_t kMaskFallback = u'\u25CF';
    static inline constexpr const char* kPlaceholder = "|";
    static inline constexpr const char* kLineBreak = "\n";
    static inline constexpr const char* kCaretName = "Input Caret";
    static inline constexpr const char* kHighlightName = "Input Highlight";
    // The caret shows and hides for this long, unscaled seconds.
    static inline constexpr float kBlinkSeconds = 0.5f;

private:
    // The value with the filter run over one more character; 0 when it is refused.
    char16_t Filter(const std::u16string& text, char16_t ch);
    // The touch-keyboard path runs on the platforms that have one.
    static bool UsesTouchKeyboard();
    bool HasTouchKeyboard();
    void OpenKeyboardOrInputMethod();
    void TypedCharacters();
    void KeyboardText();
    void ReturnKeys();
    void EditingKeys();
    UITexture* Overlay(UITexture* existing, const char* name);
    // The escaped line breaks of stored text as line breaks.
    static Tarnix::String* WithLineBreaks(Tarnix::String* text);
};

TARNIX_ENUM(UIInput::InputType)
TARNIX_ENUM(UIInput::Validation)
TARNIX_ENUM(UIInput::OnReturnKey)

// Back to the start of the shared state (tests).
void ResetUIInputState();
void RegisterUIInput(Tarnix::Image* game);
} // namespace Oxbel
