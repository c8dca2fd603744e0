#pragma once
// A local notification as the application receives it: its alert text. copy makes an equal one
// with one reference. Main thread.

#include "Platform/Foundation/NSObject.h"

#include <string>

class UILocalNotification : public NSObject
{
public:
    UILocalNotification* copy() const
    {
        UILocalNotification* copied = new UILocalNotification();
        copied->alertBody = alertBody;
        return copied;
    }

    std::string alertBody;
};
