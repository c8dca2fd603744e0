#include "PlatformDependent/iPhonePlayer/iPhoneAlert.h"

#include "Runtime/Logging/Console.h"

void IPhoneShowAlert(const char* title, const char* message, const char* button)
{
    printf_console("%s: %s [%s]\n", title, message, button);
}
