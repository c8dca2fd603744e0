#pragma once
// The system keyboard's notifications. It shows when a text control becomes first responder
// (will-show, did-show) and hides when the last one resigns (will-hide), on the default centre
// with null sender; the user info holds UIKeyboardFrameEndUserInfoKey, an NSValue with the
// frame in screen points. There is no keyboard on this host to measure: the frame is the bottom
// 40 % of the main screen. Main thread.

#include "Platform/Foundation/FoundationValues.h"
#include "Platform/QuartzCore/CGGeometry.h"

extern const char* const UIKeyboardWillShowNotification;
extern const char* const UIKeyboardDidShowNotification;
extern const char* const UIKeyboardWillHideNotification;
extern const char* const UIKeyboardDidChangeFrameNotification;
extern const char* const UIKeyboardFrameEndUserInfoKey;

// A rectangle as a value object (the platform's valueWithCGRect: and CGRectValue).
NSValue* NSValueWithCGRect(CGRect rect);
CGRect NSValueCGRectValue(const NSValue& value);

// The frame the keyboard has while shown.
CGRect UIKeyboardSyntheticFrame();
// Posts name with the frame as UIKeyboardFrameEndUserInfoKey (the host's system keyboard).
void UIKeyboardPostNotification(const char* name, CGRect frame);
