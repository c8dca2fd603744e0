#pragma once
// The system keyboard's notifications. It shows when a text control becomes first responder
// (will-show, did-show) and hides when the last one resigns (will-hide), on the default centre
// with null sender; the user info holds UIKeyboardFrameEndUserInfoKey, an NSValue with the
// frame in screen points. There is no keyboard on this host to measure: the frame is the bottom
// 40 % of the main screen. Main thread.

#include "Platform/Foundation/NSObject.h"
#include "Platform/QuartzCore/CGGeometry.h"

extern const char* const UIKeyboardWillShowNotification;
extern const char* const UIKeyboardDidShowNotification;
extern const char* const UIKeyboardWillHideNotification;
extern const char* const UIKeyboardDidChangeFrameNotification;
extern const char* const UIKeyboardFrameEndUserInfoKey;

class NSValue : public NSObject
{
public:
    static NSValue* valueWithCGRect(CGRect rect);
    CGRect CGRectValue() const { return m_Rect; }

private:
    explicit NSValue(CGRect rect) : m_Rect(rect) {}
    CGRect m_Rect;
};

// The frame the keyboard has while shown.
CGRect UIKeyboardSyntheticFrame();
// Posts name with the frame as UIKeyboardFrameEndUserInfoKey (the host's system keyboard).
void UIKeyboardPostNotification(const char* name, CGRect frame);
