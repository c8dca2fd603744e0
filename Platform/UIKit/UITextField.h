#pragma once
// A one-line text field: placeholder, border and clear-button styles, font size, the delegate's
// filter and return, editing-changed targets (UIControlEventEditingChanged), and the
// did-end-editing notification when it resigns. Main thread.

#include "Platform/UIKit/UITextInput.h"

class UITextField;

extern const char* const UITextFieldTextDidEndEditingNotification;

// UIControlEvents.
constexpr unsigned long UIControlEventEditingChanged = 0x20000;

class UITextFieldDelegate
{
public:
    virtual ~UITextFieldDelegate() = default;
    virtual bool textFieldShouldChangeCharactersInRange(UITextField*, NSRange, const std::u16string&) { return true; }
    virtual bool textFieldShouldReturn(UITextField*) { return true; }
    virtual void textFieldDidEndEditing(UITextField*) {}
};

enum UITextBorderStyle : long { UITextBorderStyleNone = 0, UITextBorderStyleRoundedRect = 3 };
enum UITextFieldViewMode : long { UITextFieldViewModeNever = 0, UITextFieldViewModeWhileEditing = 1 };

class UITextField : public UITextInputControl
{
public:
    const std::u16string& placeholder() const { return m_Placeholder; }
    void setPlaceholder(const std::u16string& placeholder) { m_Placeholder = placeholder; }
    long borderStyle = UITextBorderStyleNone;
    long clearButtonMode = UITextFieldViewModeNever;
    double fontSize = 17;

    // Not retained (the platform's delegates are weak).
    UITextFieldDelegate* delegate = nullptr;
    // action runs after each typed change when events include editing-changed.
    void addTargetForControlEvents(std::function<void(UITextField*)> action, unsigned long events);

    void hostReturn() override;

protected:
    bool shouldChange(NSRange range, const std::u16string& replacement) override;
    void didChange() override;
    void didEndEditing() override;

private:
    std::u16string m_Placeholder;
    std::vector<std::function<void(UITextField*)>> m_EditingChanged;
};
