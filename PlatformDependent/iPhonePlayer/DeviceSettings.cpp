/*
 * Answers the engine's questions about the device by asking the platform classes and keeping its
 * own copy of each text, in a store that never gives memory back. Most texts are read once through
 * a CachedText; the version number and the font list are derived from such texts and cached in
 * turn. The advertising identifier differs: its manager is asked on every call and only the last
 * answer is remembered. All of this is plain static state without a lock, so the cached queries
 * belong on one thread. Reset drops the cached answers, but neither the stored texts nor the
 * installed advertising manager.
 */
#include "PlatformDependent/iPhonePlayer/DeviceSettings.h"

#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Platform/Foundation/FoundationPaths.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIScreen.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace
{
    // Every text handed out, never freed while the process runs: a caller may hold any of them.
    const char* Keep(const char* text)
    {
        // A deque does not move its elements when it grows at the end. In a vector, growth would
        // move the strings, and a short text stored inside its string object would change address
        // under a caller. The deque is never deleted, so the texts also outlive static destruction
        // at exit.
        static std::deque<std::string>* kept = new std::deque<std::string>();
        kept->emplace_back(text);
        return kept->back().c_str();
    }

    // A text read on first use; a source without an answer is asked again next time.
    class CachedText
    {
    public:
        template<typename Read> const char* Get(Read read)
        {
            // Only null means "not known yet": an empty text is an answer and is cached. The
            // source's pointer has to stay valid just until Keep has copied it.
            if (m_Value == nullptr)
                if (const char* text = read())
                    m_Value = Keep(text);
            return m_Value;
        }
        // Drops the pointer, not the text. The next read stores a second copy, at a new address
        // even when the text is equal.
        void Forget() { m_Value = nullptr; }

    private:
        const char* m_Value = nullptr;
    };

    CachedText s_VendorIdentifier, s_UniqueIdentifier, s_DeviceName, s_SystemName, s_SystemVersion, s_PreferredLanguage;
    int s_OSVersionNumber = 0;

    const char* (*s_AdvertisingIdentifier)() = nullptr;
    bool (*s_AdvertisingTracking)() = nullptr;
    // Points into the kept texts, never into the manager's own memory.
    const char* s_LastAdvertisingIdentifier = nullptr;

    // The three lists hold the same four families in different orders. The closing null lets a
    // caller walk a list without knowing its length.
    const char* const kKoreanFirst[] = { "Apple SD Gothic Neo", "Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC", nullptr };
    const char* const kChineseFirst[] = { "Heiti TC", "Heiti SC", "Hiragino Kaku Gothic ProN", "Apple SD Gothic Neo", nullptr };
    const char* const kJapaneseFirst[] = { "Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC", "Apple SD Gothic Neo", nullptr };
    const char* const* s_FallbackList = nullptr;
}

const char* TrelmGetVendorIdentifier()
{
    return s_VendorIdentifier.Get([] { return UIDevice::currentDevice().identifierForVendorUUIDString(); });
}

const char* TrelmGetDeviceUniqueIdentifier()
{
    // The getter itself is the source, so this is a second copy: the same text as the vendor
    // identifier at another address.
    return s_UniqueIdentifier.Get(&TrelmGetVendorIdentifier);
}

const char* TrelmGetDeviceName()
{
    return s_DeviceName.Get([] { return UIDevice::currentDevice().name(); });
}

const char* TrelmGetSystemName()
{
    return s_SystemName.Get([] { return UIDevice::currentDevice().systemName(); });
}

const char* TrelmGetSystemVersion()
{
    return s_SystemVersion.Get([] { return UIDevice::currentDevice().systemVersion().c_str(); });
}

const char* TrelmGetPreferredLanguage()
{
    return s_PreferredLanguage.Get([]() -> const char* {
        // Static because the vector is gone when the lambda returns, and Get copies the text only
        // after that.
        static std::string first;
        const std::vector<std::string> languages = NSUserDefaults::standardUserDefaults().stringArrayForKey("AppleLanguages");
        if (languages.empty())
            return nullptr;
        first = languages.front();
        return first.c_str();
    });
}

int TrelmGetProcessorCount()
{
    return IPhoneGetProcessorCount();
}

bool TrelmMainScreenHasP3Gamut()
{
    return UIScreen::mainScreen()->displayGamut() == 1;
}

const char* TrelmGetAdvertisingIdentifier()
{
    // Without a manager the last identifier seen is still returned, or null if there never was
    // one.
    if (s_AdvertisingIdentifier == nullptr)
        return s_LastAdvertisingIdentifier;
    // The older texts stay: a caller may still hold one (the platform's own freed them).
    const char* current = s_AdvertisingIdentifier();
    // Compares contents, since a manager may reuse one buffer for a new identifier. A copy is kept
    // only on a change, so repeated calls do not grow the store. Answers of null, "A", "A", null
    // return null, p, p, p.
    if (current != nullptr && (s_LastAdvertisingIdentifier == nullptr || std::strcmp(current, s_LastAdvertisingIdentifier) != 0))
        s_LastAdvertisingIdentifier = Keep(current);
    return s_LastAdvertisingIdentifier;
}

bool TrelmIsAdvertisingTrackingEnabled()
{
    return s_AdvertisingIdentifier != nullptr && s_AdvertisingTracking != nullptr && s_AdvertisingTracking();
}

bool IPhoneGetAdvertisingInfo(core::string& identifier, bool& trackingEnabled)
{
    const char* current = TrelmGetAdvertisingIdentifier();
    identifier = current != nullptr ? current : "";
    trackingEnabled = TrelmIsAdvertisingTrackingEnabled();
    return true;
}

const char* const* CJKFontFallbackListFor(const char* language)
{
    // Only the first two letters count, so "ko" and "ko-KR" choose alike, and so do "zh-Hans" and
    // "zh-Hant". Null falls through to the Japanese order.
    if (language != nullptr && std::strncmp(language, "ko", 2) == 0)
        return kKoreanFirst;
    if (language != nullptr && std::strncmp(language, "zh", 2) == 0)
        return kChineseFirst;
    return kJapaneseFirst;
}

const char* const* TrelmGetCJKFontFallbackList()
{
    // The choice sticks even when no language was known: one that turns up later has no effect
    // until Reset.
    if (s_FallbackList == nullptr)
        s_FallbackList = CJKFontFallbackListFor(TrelmGetPreferredLanguage());
    return s_FallbackList;
}

core::string IPhoneGetOperatingSystemString()
{
    const char* name = TrelmGetSystemName();
    const char* version = TrelmGetSystemVersion();
    // The space is always there: with no name and version 13.0 the result is " 13.0".
    return Format("%s %s", name != nullptr ? name : "", version != nullptr ? version : "");
}

int OSVersionNumberFromText(const char* version)
{
    if (version == nullptr)
        return 0;
    // Up to three parts as "%d.%d.%d" reads them: a part that does not read ends the parse.
    long parts[3] = {};
    const char* at = version;
    for (int i = 0; i < 3; ++i)
    {
        char* end = nullptr;
        // strtol reports overflow only through errno and never clears it, so an older error would
        // otherwise look like one of this part.
        errno = 0;
        const long part = std::strtol(at, &end, 10);
        if (end == at)
            break;
        // A part out of range rejects the whole version, whereas one without digits merely ends
        // the parse: "99999.0" gives 0, but "14.x" keeps its 14 and gives 140000.
        if (errno != 0 || part < 0 || part > 9999)
            return 0;
        parts[i] = part;
        if (*end != '.')
            break;
        at = end + 1;
    }
    // "11.0.3" gives 110000 + 0 + 3 = 110003. The numbers sort like the versions while minor and
    // patch stay below 100. The largest sum the part limit allows is 100999899, which fits an int.
    const long long number = parts[0] * 10000LL + parts[1] * 100LL + parts[2];
    return number > INT_MAX ? 0 : static_cast<int>(number);
}

int IPhoneGetOSVersionNumber()
{
    // 0 doubles as "not known", so a version that parses to 0 is parsed again on each call.
    if (s_OSVersionNumber == 0)
        s_OSVersionNumber = OSVersionNumberFromText(TrelmGetSystemVersion());
    return s_OSVersionNumber;
}

core::string IPhoneGetProcessorArchName()
{
    const char* name = TrelmHostProcessorArchName();
    return name != nullptr ? name : "UNKNOWN";
}

bool IPhoneIsARKitLoaded()
{
    return TrelmAnyLoadedImagePathContains("ARKit");
}

core::string IPhoneFrameworkBundlePath(const char* name)
{
    const char* bundle = TrelmBundlePath();
    if (name == nullptr)
        return core::string();
    if (bundle == nullptr)
        return name;
    // A bundle is a folder: the file-only query of the platform's own never found one.
    const core::string path = AppendPathNameExtension(AppendPathName(AppendPathName(bundle, "Frameworks"), name), "bundle");
    return IsFileOrDirectoryCreated(path.c_str()) ? path : core::string(name);
}

namespace DeviceSettingsOverride
{
    void SetAdvertisingManager(const char* (*identifier)(), bool (*tracking)())
    {
        // The last identifier is left alone: after a manager is removed, its identifier is still
        // returned until Reset.
        s_AdvertisingIdentifier = identifier;
        s_AdvertisingTracking = tracking;
    }

    void Reset()
    {
        // A new CachedText has to be added to this list, or it would keep its old answer through a
        // Reset. The number and the font list below are cleared too, because they were derived
        // from these texts.
        for (CachedText* text : { &s_VendorIdentifier, &s_UniqueIdentifier, &s_DeviceName, &s_SystemName, &s_SystemVersion, &s_PreferredLanguage })
            text->Forget();
        s_OSVersionNumber = 0;
        s_LastAdvertisingIdentifier = nullptr;
        s_FallbackList = nullptr;
    }
}
