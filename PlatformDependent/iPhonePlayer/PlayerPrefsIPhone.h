#pragma once
// The engine's preference calls over the platform's standard user defaults (NSUserDefaults).
// Every key first has each at-sign replaced by an underscore, so "a@b" and "a_b" name one
// preference. Main thread.

#include <cstddef>
#include <cstdint>

struct PlatformPreferenceCalls;

namespace PlayerPrefsIPhone
{
    // Fills the calls with the functions below.
    void Fill(PlatformPreferenceCalls& calls);
}
