#pragma once
// The platform layer's system queries: the system language as the engine's language number,
// the font fallback list, the launch storyboard's name, the provisioning profile, whether the
// device is a phone and the screen's idle timer. Answers are cached on first use (the idle
// timer is read each time). Main thread.

#include <cstddef>
#include <cstdint>

class NSDictionary;

// The engine's language number of TrelmGetPreferredLanguage: the prefixes "zh-Hans" 40,
// "zh-Hant", "zh-HK" and "zh-TW" 41 first, then the first two letters (10 for "en"...); 42 for
// any other language and for none.
int32_t TrelmGetSystemLanguage();
// The same for a language tag; 42 for null. Any thread.
int32_t LanguageNumberForTag(const char* language);
// TrelmGetCJKFontFallbackList.
const char* const* IPhoneGetLanguageTable();

// The bundle's Info.plist value "UILaunchStoryboardName"; null without one.
const char* TrelmGetLaunchStoryboardName();

// The property list inside the bundle's "embedded.mobileprovision", with one reference for the
// caller; null when there is no such file, it is larger than 4 MiB, or it holds no complete
// property list that is a dictionary.
NSDictionary* TrelmGetProvisioningProfile();
// The dictionary of a profile's bytes: from "<plist" to the first "</plist>" after it; null
// without both or when that text is no dictionary. Any thread.
NSDictionary* ProvisioningProfileFromBytes(const char* bytes, size_t size);

// The device model names a phone ("iPhone..."); cached.
bool TrelmIsPhoneDevice();

// The idle timer: sleep allowed is the application's idle timer not disabled.
bool IPhoneIsSleepAllowed();
void IPhoneSetSleepAllowed(bool allow);

namespace SystemQueriesOverride
{
    // Forgets the cached answers. Tests only.
    void Reset();
}
