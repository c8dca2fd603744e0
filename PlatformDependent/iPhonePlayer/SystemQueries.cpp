#include "PlatformDependent/iPhonePlayer/SystemQueries.h"

#include "Platform/DeviceInfo/DeviceGeneration.h"
#include "Platform/Foundation/BoundedFileRead.h"
#include "Platform/Foundation/FoundationPaths.h"
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/UIKit/UIApplication.h"
#include "PlatformDependent/iPhonePlayer/DeviceSettings.h"

#include <cstring>
#include <string>
#include <string_view>

namespace
{
    constexpr int32_t kUnknownLanguage = 42;
    constexpr size_t kMaxProfileBytes = size_t(4) << 20;

    struct LanguagePrefix
    {
        const char* prefix;
        int32_t number;
    };
    // Whole prefixes, tested first and in this order.
    const LanguagePrefix kPrefixes[] = { { "zh-Hans", 40 }, { "zh-Hant", 41 }, { "zh-HK", 41 }, { "zh-TW", 41 } };
    // The first two letters.
    const LanguagePrefix kTwoLetters[] = {
        { "af", 0 },  { "ar", 1 },  { "eu", 2 },  { "be", 3 },  { "bg", 4 },  { "ca", 5 },  { "zh", 6 },  { "hr", 31 }, { "cs", 7 },
        { "da", 8 },  { "nl", 9 },  { "en", 10 }, { "et", 11 }, { "fo", 12 }, { "fi", 13 }, { "fr", 14 }, { "de", 15 }, { "el", 16 },
        { "he", 17 }, { "iw", 17 }, { "hu", 18 }, { "is", 19 }, { "id", 20 }, { "in", 20 }, { "it", 21 }, { "ja", 22 }, { "ko", 23 },
        { "lv", 24 }, { "lt", 25 }, { "no", 26 }, { "nb", 26 }, { "pl", 27 }, { "pt", 28 }, { "ro", 29 }, { "ru", 30 }, { "sr", 31 },
        { "sk", 32 }, { "sl", 33 }, { "es", 34 }, { "sv", 35 }, { "th", 36 }, { "tr", 37 }, { "uk", 38 }, { "vi", 39 },
    };

    bool s_LanguageKnown = false;
    int32_t s_Language = kUnknownLanguage;
    bool s_StoryboardRead = false;
    std::string s_Storyboard;
    bool s_HasStoryboard = false;
    int s_IsPhone = -1; // -1: not asked yet

    // The whole file when it is at most maxBytes; false otherwise (missing, unreadable, larger).
    bool ReadSmallFile(const std::string& path, size_t maxBytes, std::string& bytes)
    {
        return ReadFileWithinBound(path.c_str(), maxBytes, bytes).status == BoundedReadStatus::kRead;
    }

    std::string InBundle(const char* name)
    {
        const char* bundle = TrelmBundlePath();
        return bundle != nullptr ? std::string(bundle) + "/" + name : std::string();
    }

    void ReadStoryboardName()
    {
        s_StoryboardRead = true;
        if (const char* name = NSBundleInfoString("UILaunchStoryboardName"))
        {
            s_Storyboard = name;
            s_HasStoryboard = true;
        }
    }
}

int32_t LanguageNumberForTag(const char* language)
{
    if (language == nullptr)
        return kUnknownLanguage;
    for (const LanguagePrefix& prefix : kPrefixes)
        if (std::strncmp(language, prefix.prefix, std::strlen(prefix.prefix)) == 0)
            return prefix.number;
    for (const LanguagePrefix& letters : kTwoLetters)
        if (std::strncmp(language, letters.prefix, 2) == 0)
            return letters.number;
    return kUnknownLanguage;
}

int32_t TrelmGetSystemLanguage()
{
    if (!s_LanguageKnown)
    {
        s_Language = LanguageNumberForTag(TrelmGetPreferredLanguage());
        s_LanguageKnown = true;
    }
    return s_Language;
}

const char* const* IPhoneGetLanguageTable()
{
    return TrelmGetCJKFontFallbackList();
}

const char* TrelmGetLaunchStoryboardName()
{
    if (!s_StoryboardRead)
        ReadStoryboardName();
    return s_HasStoryboard ? s_Storyboard.c_str() : nullptr;
}

NSDictionary* ProvisioningProfileFromBytes(const char* bytes, size_t size)
{
    // The profile is a signed envelope around the property list: read as ISO Latin 1 every byte
    // is a character, so the scan and the list keep the bytes as they are.
    const std::string_view text(bytes != nullptr ? bytes : "", bytes != nullptr ? size : 0);
    const size_t start = text.find("<plist");
    if (start == std::string_view::npos)
        return nullptr;
    const std::string_view kEnd = "</plist>";
    const size_t end = text.find(kEnd, start);
    if (end == std::string_view::npos)
        return nullptr;
    const std::string_view list = text.substr(start, end + kEnd.size() - start);
    NSObject* parsed = NSPropertyListSerialization::propertyListWithData(list.data(), list.size());
    NSDictionary* dictionary = dynamic_cast<NSDictionary*>(parsed);
    if (dictionary == nullptr && parsed != nullptr)
        parsed->release();
    return dictionary;
}

NSDictionary* TrelmGetProvisioningProfile()
{
    const std::string path = InBundle("embedded.mobileprovision");
    std::string bytes;
    if (path.empty() || !ReadSmallFile(path, kMaxProfileBytes, bytes))
        return nullptr;
    return ProvisioningProfileFromBytes(bytes.data(), bytes.size());
}

bool TrelmIsPhoneDevice()
{
    if (s_IsPhone < 0)
        s_IsPhone = std::strncmp(TrelmGetDeviceModel(), "iPhone", 6) == 0 ? 1 : 0;
    return s_IsPhone == 1;
}

bool IPhoneIsSleepAllowed()
{
    return !UIApplication::sharedApplication()->isIdleTimerDisabled();
}

void IPhoneSetSleepAllowed(bool allow)
{
    UIApplication::sharedApplication()->setIdleTimerDisabled(!allow);
}

namespace SystemQueriesOverride
{
    void Reset()
    {
        s_LanguageKnown = false;
        s_StoryboardRead = false;
        s_HasStoryboard = false;
        NSBundle::Reset();
        s_Storyboard.clear();
        s_IsPhone = -1;
    }
}
