#pragma once
// The error domain and codes of the media stand-ins' NSErrors (the platform's values).

extern const char* const AVFoundationErrorDomain;

enum AVError : long
{
    AVErrorUnknown = -11800,
    AVErrorFileFailedToParse = -11829,
};
