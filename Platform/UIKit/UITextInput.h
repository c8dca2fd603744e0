#pragma once
// The text-entry controls' common part (UITextField, UITextView): the text as UTF-16, the
// selection, the text-input traits, the first responder with its keyboard, and the host side
// that types into the control. A control becoming first responder shows the system keyboard
// (UIKeyboard.h: will-show, did-show); the last one resigning hides it (will-hide). Each edit
// typed goes through the control's delegate filter first. Main thread.

#include "Platform/Foundation/NSData.h"
#include "Platform/UIKit/UIView.h"

#include <functional>
#include <string>

class NSLayoutConstraint;

// The numeric values of the platform's enumerations.
enum UIKeyboardType : long
{
    UIKeyboardTypeDefault = 0,
    UIKeyboardTypeASCIICapable = 1,
    UIKeyboardTypeNumbersAndPunctuation = 2,
    UIKeyboardTypeURL = 3,
    UIKeyboardTypeNumberPad = 4,
    UIKeyboardTypePhonePad = 5,
    UIKeyboardTypeNamePhonePad = 6,
    UIKeyboardTypeEmailAddress = 7,
    UIKeyboardTypeDecimalPad = 8,
    UIKeyboardTypeTwitter = 9,
    UIKeyboardTypeWebSearch = 10,
};
enum UITextAutocorrectionType : long { UITextAutocorrectionTypeDefault = 0, UITextAutocorrectionTypeNo = 1, UITextAutocorrectionTypeYes = 2 };
enum UITextAutocapitalizationType : long
{
    UITextAutocapitalizationTypeNone = 0,
    UITextAutocapitalizationTypeWords = 1,
    UITextAutocapitalizationTypeSentences = 2,
    UITextAutocapitalizationTypeAllCharacters = 3,
};
enum UIKeyboardAppearance : long { UIKeyboardAppearanceDefault = 0, UIKeyboardAppearanceDark = 1, UIKeyboardAppearanceLight = 2 };
enum UIReturnKeyType : long { UIReturnKeyDefault = 0, UIReturnKeyDone = 9 };

struct UITextInputTraits
{
    long keyboardType = UIKeyboardTypeDefault;
    long autocorrectionType = UITextAutocorrectionTypeDefault;
    long autocapitalizationType = UITextAutocapitalizationTypeSentences;
    long keyboardAppearance = UIKeyboardAppearanceDefault;
    bool secureTextEntry = false;
    long returnKeyType = UIReturnKeyDefault;
};

// enumerateSubstringsInRange:options:NSStringEnumerationByComposedCharacterSequences: each
// sequence's location and length in UTF-16 units: a base with its combining marks, variation
// selectors, skin-tone modifiers and joined (U+200D) parts, a surrogate pair, a flag pair, a
// keycap. A lone surrogate is a sequence of its own.
void NSEnumerateComposedCharacterSequences(const std::u16string& text, const std::function<void(unsigned long, unsigned long)>& block);
// Conversions; invalid UTF-8 bytes and lone surrogates become U+FFFD.
std::u16string UTF8ToUTF16(const std::string& text);
std::string UTF16ToUTF8(const std::u16string& text);

class UITextInputControl : public UIView
{
public:
    const std::u16string& text() const { return m_Text; }
    // The caret goes to the end.
    void setText(const std::u16string& text);
    // Within the text (clamped).
    NSRange selectedRange() const { return m_Selection; }
    void setSelectedRange(NSRange range);

    UITextInputTraits traits;
    UIView* inputAccessoryView() const { return m_InputAccessoryView; }
    // Retained.
    void setInputAccessoryView(UIView* view);

    bool isFirstResponder() const;
    // False when a delegate declines; a control already first responder answers true.
    bool becomeFirstResponder();
    bool resignFirstResponder();
    // The control being edited (null: the keyboard is hidden).
    static UITextInputControl* firstResponder();

    // Width constraints (retained) as the platform's layout keeps them.
    void addConstraint(NSLayoutConstraint* constraint);
    void removeConstraint(NSLayoutConstraint* constraint);
    const std::vector<NSLayoutConstraint*>& constraints() const { return m_Constraints; }

    // --- Host side: typing into the first responder ---
    // Replaces the selection through the delegate filter; the caret then follows the insert.
    // False when refused.
    bool hostInsertText(const std::u16string& text);
    // The selection, or one composed character before the caret, through the filter.
    bool hostDeleteBackward();
    // The keyboard's return key: the text field asks its delegate, the text view types a line
    // break.
    virtual void hostReturn() = 0;
    // Presses the Done or Cancel item of the toolbar holding the control (its superviews) or of
    // its accessory view; false when there is none.
    bool hostPressDone();
    bool hostPressCancel();

protected:
    ~UITextInputControl() override;
    // The delegate's edit filter (true without a delegate) and its change notice.
    virtual bool shouldChange(NSRange range, const std::u16string& replacement) = 0;
    virtual void didChange() = 0;
    virtual bool shouldBeginEditing() { return true; }
    virtual void didEndEditing() {}

private:
    bool Replace(NSRange range, const std::u16string& replacement);
    bool PressBarItem(int systemItem);

    std::u16string m_Text;
    NSRange m_Selection;
    UIView* m_InputAccessoryView = nullptr;
    std::vector<NSLayoutConstraint*> m_Constraints;
};
