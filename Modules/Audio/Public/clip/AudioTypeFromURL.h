#pragma once
// The kit sound type of a download from its URL: the extension of the URL's last path segment
// (or the segment itself when it has no '.'), lower-cased. Any thread.

#include <cstdint>

// "ogg" 14, "mp2" and "mp3" 13, "wav" 20, "it" 10, "xm" 21, "s3m" 17, "mod" 12, else 0.
int32_t AudioTypeFromURL(const char* url);
// Tracker modules (it, mod, s3m, xm) cannot be streamed: they must be whole to play.
bool IsTrackerAudioType(int32_t type);
// A known type other than MPEG (the module interface's IsURLTypeSupported).
bool IsKnownNonMPEGType(const char* url);
