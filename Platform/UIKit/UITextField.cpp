/*
 * Fills in the editing hooks of UITextInputControl: a replacement is put to the delegate first,
 * and once made it runs the registered actions. Without a delegate, every replacement is accepted.
 */
#include "Platform/UIKit/UITextField.h"

#include "Platform/Foundation/NSNotificationCenter.h"

const char* const UITextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

void UITextField::addTargetForControlEvents(std::function<void(UITextField*)> action, unsigned long events)
{
    if ((events & UIControlEventEditingChanged) != 0 && action)
        m_EditingChanged.push_back(std::move(action));
}

void UITextField::hostReturn()
{
    // The delegate's answer is dropped; nothing here edits the text or resigns.
    if (delegate != nullptr)
        delegate->textFieldShouldReturn(this);
}

bool UITextField::shouldChange(NSRange range, const std::u16string& replacement)
{
    return delegate == nullptr || delegate->textFieldShouldChangeCharactersInRange(this, range, replacement);
}

void UITextField::didChange()
{
    // A copy: an action may add targets.
    const std::vector<std::function<void(UITextField*)>> actions = m_EditingChanged;
    for (const auto& action : actions)
        action(this);
}

void UITextField::didEndEditing()
{
    if (delegate != nullptr)
        delegate->textFieldDidEndEditing(this);
    // Observers hear of the end of editing after the delegate has handled it.
    NSNotificationCenter::defaultCenter().postNotificationName(UITextFieldTextDidEndEditingNotification, this);
}
