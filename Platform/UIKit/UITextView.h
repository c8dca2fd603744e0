#pragma once
// A multi-line text view: font size, the delegate's begin-editing question, filter and change
// notice. Main thread.

#include "Platform/UIKit/UITextInput.h"

class UITextView;

class UITextViewDelegate
{
public:
    virtual ~UITextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(UITextView*) { return true; }
    virtual bool textViewShouldChangeTextInRange(UITextView*, NSRange, const std::u16string&) { return true; }
    virtual void textViewDidChange(UITextView*) {}
};

class UITextView : public UITextInputControl
{
public:
    double fontSize = 12;
    // Not retained.
    UITextViewDelegate* delegate = nullptr;

    void hostReturn() override;

protected:
    bool shouldChange(NSRange range, const std::u16string& replacement) override;
    void didChange() override;
    bool shouldBeginEditing() override;
};
