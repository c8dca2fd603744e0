#pragma once
// The platform's modal alert. This host has no alert view: the text is printed to the console
// and the call returns as if the user had pressed the button. Main thread.

void IPhoneShowAlert(const char* title, const char* message, const char* button);
