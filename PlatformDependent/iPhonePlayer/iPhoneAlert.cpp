#include "PlatformDependent/iPhonePlayer/iPhoneAlert.h"

#include "Runtime/Logging/Console.h"

namespace
{
    IPhoneAlertObserver* s_AlertObserver = nullptr;
}

void IPhoneShowAlert(const char* title, const char* message, const char* button)
{
    if (s_AlertObserver != nullptr)
    {
        s_AlertObserver(title, message);
        return;
    }
    printf_console("%s: %s [%s]\n", title, message, button);
}

void SetIPhoneAlertObserver(IPhoneAlertObserver* observer)
{
    s_AlertObserver = observer;
}
