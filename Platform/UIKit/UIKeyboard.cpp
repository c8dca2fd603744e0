/*
 * Builds the keyboard's notifications and posts them on the default centre. The frame travels as
 * the raw bytes of a CGRect in an NSValue, and NSValueCGRectValue copies them back out.
 */
#include "Platform/UIKit/UIKeyboard.h"

#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/UIKit/UIScreen.h"

const char* const UIKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
const char* const UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
const char* const UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
const char* const UIKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";
const char* const UIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";

NSValue* NSValueWithCGRect(CGRect rect)
{
    return NSValue::valueWithBytes(&rect, sizeof(rect));
}

CGRect NSValueCGRectValue(const NSValue& value)
{
    CGRect rect = CGRectMake(0, 0, 0, 0);
    value.getValue(&rect, sizeof(rect));
    return rect;
}

CGRect UIKeyboardSyntheticFrame()
{
    const CGRect screen = UIScreen::mainScreen()->bounds();
    // A 375 x 667 screen gives a height of 266.8 and a top edge at 400.2.
    const CGFloat height = screen.size.height * 0.4;
    return CGRectMake(0, screen.size.height - height, screen.size.width, height);
}

void UIKeyboardPostNotification(const char* name, CGRect frame)
{
    NSDictionary* info = new NSDictionary(1);
    NSValue* value = NSValueWithCGRect(frame);
    info->setObjectForKey(value, UIKeyboardFrameEndUserInfoKey);
    value->release();
    NSNotificationCenter::defaultCenter().postNotificationName(name, nullptr, info);
    // Observers run during the post, so the dictionary is dropped only after it; one that needs
    // the info later must retain it.
    info->release();
}
