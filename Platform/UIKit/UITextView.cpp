/*
 * Answers the shared text control's hooks from an optional delegate, permitting everything without
 * one, and makes return an ordinary filtered insertion.
 */
#include "Platform/UIKit/UITextView.h"

void UITextView::hostReturn()
{
    hostInsertText(u"\n");
}

bool UITextView::shouldChange(NSRange range, const std::u16string& replacement)
{
    return delegate == nullptr || delegate->textViewShouldChangeTextInRange(this, range, replacement);
}

void UITextView::didChange()
{
    if (delegate != nullptr)
        delegate->textViewDidChange(this);
}

bool UITextView::shouldBeginEditing()
{
    return delegate == nullptr || delegate->textViewShouldBeginEditing(this);
}
