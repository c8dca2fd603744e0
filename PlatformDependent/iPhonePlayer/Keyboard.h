#pragma once
// The on-screen keyboard: one KeyboardDelegate owning a one-line text field shown in a toolbar
// above the system keyboard, or a multi-line text view, placed by the system keyboard's
// notifications. The engine opens it with parameters, reads back text, selection, its status
// and the area it covers. Main thread; the
// delayed hide runs on the main run loop.

#include "Platform/Foundation/NSObject.h"
#include "Platform/QuartzCore/CGGeometry.h"
#include "Platform/UIKit/UITextField.h"
#include "Platform/UIKit/UITextView.h"
#include "Runtime/Interfaces/PlatformHooks.h"

#include <cstdint>
#include <string>
#include <vector>

class NSLayoutConstraint;
class UIBarButtonItem;
class UIToolbar;
class UIView;
struct NSNotification;

// What the engine side hands over to open the keyboard. The type, autocorrection and
// appearance are the platform's values.
struct KeyboardParameters
{
    bool hasText = false; // false: no text given
    std::string text;     // UTF-8
    std::string placeholder;
    int64_t keyboardType = 0;
    int64_t autocorrectionType = 0;
    int64_t appearance = 0;
    bool multiline = false;
    bool secure = false;
    int32_t characterLimit = 0;
};

class KeyboardDelegate : public NSObject, public UITextFieldDelegate, public UITextViewDelegate
{
public:
    // Creates the instance (the application controller at launch); a second call is reported.
    static void Initialize();
    // The instance, made on first use.
    static KeyboardDelegate* Instance();
    // The instance when one was made (null before).
    static KeyboardDelegate* ExistingInstance();
    // Around interface rotations: while rotating the system's hiding does not end the input.
    static void StartReorientation();
    static void FinishReorientation();

    // A second instance is reported ("You can have only one instance of KeyboardDelegate") and
    // stays unset.
    KeyboardDelegate* init();

    void setKeyboardParams(const KeyboardParameters& params);
    void show();
    void hide();
    void showUI();
    void hideUI();
    void hideUIDelayed();
    void systemHideKeyboard();
    void updateInputHidden();
    void shouldHideInput(bool hide);
    // k: the keyboard's rectangle in the root view; y: where the keyboard's top is.
    void positionInput(CGRect k, CGFloat x, CGFloat y);
    CGRect queryArea() const;
    // (start, length) of the active input's selection, in UTF-16 units.
    void querySelection(long& start, long& length) const;
    void assignSelection(long location, long length);
    // UTF-8; the initial text after a cancel.
    std::string getText() const;
    void setText(const std::string& utf8);

    void textInputDone();
    void textInputCancel();
    void textInputLostFocus();
    UIToolbar* createToolbarWithView(UIView* view, std::vector<UIBarButtonItem*>& items);
    void setTextInputTraits(UITextInputTraits& traits, const KeyboardParameters& params, long capitalization);
    // The character limit's rule (true: the edit may go on).
    bool currentText(UITextInputControl* control, NSRange range, const std::u16string& replacement);

    bool active() const { return _active; }
    void setActive(bool active) { _active = active; }
    KeyboardStatus status() const { return _status; }
    int32_t characterLimit() const { return _characterLimit; }
    void setCharacterLimit(int32_t limit) { _characterLimit = limit; }
    bool inputHidden() const { return _inputHidden; }
    bool multiline() const { return _multiline; }

    UITextField* field() const { return textField; }
    UITextView* view() const { return textView; }
    UIToolbar* toolbarOfField() const { return fieldToolbar; }
    UIView* editingView() const { return editView; }
    UIView* activeInput() const { return inputView; }

    // UIKit delegates.
    bool textFieldShouldChangeCharactersInRange(UITextField* field, NSRange range, const std::u16string& replacement) override;
    bool textFieldShouldReturn(UITextField* field) override;
    bool textViewShouldBeginEditing(UITextView* view) override;
    bool textViewShouldChangeTextInRange(UITextView* view, NSRange range, const std::u16string& replacement) override;
    void textViewDidChange(UITextView* view) override;
    void textFieldDidChange(UITextField* field);
    // Keyboard notifications.
    void keyboardWillShow(const NSNotification& notification);
    void keyboardDidShow(const NSNotification& notification);
    void keyboardWillHide(const NSNotification& notification);
    void keyboardDidChangeFrame(const NSNotification& notification);

private:
    bool FilterEdit(UITextInputControl* control, NSRange range, const std::u16string& replacement);
    void CancelDelayedRequests() { ++m_DelayedGeneration; }
    void EndWithStatus(KeyboardStatus status);
    bool KeyboardFrameInRootView(const NSNotification& notification, CGRect& frame) const;
    void PositionForFrame(CGRect frame);

    UITextView* textView = nullptr;
    UIToolbar* viewToolbar = nullptr;
    std::vector<UIBarButtonItem*> viewToolbarItems;
    NSLayoutConstraint* widthConstraint = nullptr;
    UITextField* textField = nullptr;
    UIToolbar* fieldToolbar = nullptr;
    std::vector<UIBarButtonItem*> fieldToolbarItems;
    UITextInputControl* inputView = nullptr; // textView or textField (not retained)
    UIView* editView = nullptr;              // textView or fieldToolbar (not retained)
    KeyboardParameters cachedKeyboardParam;
    CGRect _area{};
    std::u16string initialText;
    int64_t keyboardType = 0;
    bool _multiline = false, _inputHidden = false, _active = false;
    KeyboardStatus _status = KeyboardStatus::Visible;
    int32_t _characterLimit = 0;
    bool _rotating = false;

    uint64_t m_DelayedGeneration = 0; // a delayed request runs only while unchanged
};

// --- The engine's calls (each bound to its internal call) ---
struct KeyboardRecord;

// Fills the record, configures the keyboard with these values and marks a show request for the
// next frame. Engine type 8 opens the default keyboard; autocorrection false is the platform's
// "no"; alert picks the dark appearance.
void IPhoneKeyboardCreate(KeyboardRecord* record, const char* text, int32_t keyboardType, bool autocorrection, bool multiline, bool secure,
                          bool alert, const char* placeholder, int32_t characterLimit);
// Frees the record's placeholder text.
void IPhoneKeyboardParamsDestroy(KeyboardRecord* record);
bool IPhoneKeyboardIsActive();
bool IPhoneKeyboardIsVisible();
// 2 (cancelled) before a keyboard exists.
KeyboardStatus IPhoneKeyboardGetStatus();
void IPhoneKeyboardSetInputHidden(bool hidden);
std::string IPhoneKeyboardGetText();
void IPhoneKeyboardSetText(const char* utf8);
void IPhoneKeyboardSetActive(bool active);
void IPhoneKeyboardHide();
void IPhoneKeyboardSetCharacterLimit(KeyboardRecord* record, int32_t limit);
// 0 and 0 before a keyboard exists.
void IPhoneKeyboardGetSelection(int32_t* start, int32_t* length);
void IPhoneKeyboardSetSelection(int32_t start, int32_t length);
struct PlatformKeyboardCalls;
// The engine's keyboard calls over the functions above.
void FillKeyboardCalls(PlatformKeyboardCalls& calls);

// The frame's deferred request: true once after a create asked to show the keyboard.
bool IPhoneKeyboardTakeShowRequest();
// The hide-input request IPhoneKeyboardSetInputHidden stored.
bool KeyboardHideInputRequest();
// True once after a new request, with its value in request; clears the pending mark.
bool KeyboardTakeHideInputPending(bool& request);
