/*
 * Answers the player's identity queries from constants: its own platform number and name, the
 * names of other platforms, language codes, and fixed replies for the operating-system and
 * analytics queries. Both tables are read by number through one bounds-checked lookup, which gives
 * null for a gap or an outside index; the public functions turn that null into their fallback
 * text.
 */
#include "Runtime/Misc/PlatformIdentity.h"

#include <cstddef>

namespace
{
    constexpr int kThisRuntimePlatform = 8;

    // The position is the platform number, so gaps need their nullptr: 8 gives "iPhonePlayer",
    // while 9 gives null and so "Unknown".
    const char* const kPlatformNames[] = {
        "OSXEditor", "OSXPlayer", "WindowsPlayer", nullptr, nullptr, nullptr, nullptr, "WindowsEditor", "iPhonePlayer", nullptr, nullptr,
        "AndroidPlayer", nullptr, "LinuxPlayer", nullptr, nullptr, "LinuxEditor", "WebGL", "UWPPlayerX86", "UWPPlayerX64", "UWPPlayerARM",
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "tvOSPlayer", "SwitchPlayer", "LuminPlayer"};
    static_assert(sizeof(kPlatformNames) / sizeof(kPlatformNames[0]) == 34, "platforms 0 to 33");

    const char* const kLanguageCodes[] = {"af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl", "en", "et", "fo", "fi", "fr", "de", "el",
        "he", "hu", "is", "id", "it", "ja", "ko", "lv", "lt", "no", "pl", "pt", "ro", "ru", "hr", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi",
        "zh-hans", "zh-hant"};
    static_assert(sizeof(kLanguageCodes) / sizeof(kLanguageCodes[0]) == 42, "languages 0 to 41");

    // Nothing sets this back to false, so it holds for the rest of the process.
    bool s_OperatingSystemFamilyQueried = false;

    template<size_t N>
    const char* LookupIdentityName(const char* const (&table)[N], int index)
    {
        return index >= 0 && size_t(index) < N ? table[index] : nullptr;
    }
}

int GetRuntimePlatform()
{
    return kThisRuntimePlatform;
}

const char* GetRuntimePlatformName()
{
    // Reads the table without the null fallback, so the entry for this platform must have a name.
    return kPlatformNames[kThisRuntimePlatform];
}

const char* GetPlatformName(int platform)
{
    const char* name = LookupIdentityName(kPlatformNames, platform);
    return name != nullptr ? name : "Unknown";
}

const char* GetSystemLanguageCode(int language)
{
    const char* code = LookupIdentityName(kLanguageCodes, language);
    return code != nullptr ? code : "";
}

int GetOperatingSystemFamily()
{
    s_OperatingSystemFamilyQueried = true;
    return 0;
}

bool WasOperatingSystemFamilyQueried()
{
    return s_OperatingSystemFamilyQueried;
}

bool IsAnalyticsDeviceInfoAvailable()
{
    return true;
}

bool IsAnalyticsSessionInfoAvailable()
{
    return true;
}
