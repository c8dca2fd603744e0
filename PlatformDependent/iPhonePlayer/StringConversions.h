#pragma once
// Engine strings to and from the platform's strings, for the services that hand texts across
// (Game Center's records, the clipboard). Any thread.

#include "Runtime/Core/Containers/String.h"

class NSString;

// Its UTF-8 text; nil, or a string that is no valid UTF-8, gives "".
core::string TrelmNSStringToEngineString(const NSString* text);
// A new string of the text, with one reference for the caller; null or invalid UTF-8 gives
// "" (never nil).
NSString* TrelmUTF8ToNSString(const char* text);
NSString* TrelmEngineStringToNSString(const core::string& text);
