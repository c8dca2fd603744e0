#pragma once
// The platform layer's device queries over the UIKit and Foundation stand-ins and the host's
// device facts (Platform/DeviceInfo): names, identifiers, versions, the preferred language,
// the screen's gamut, the advertising identifier and the font fallback list. Texts are cached
// on first use and valid for the process; a query whose source has no answer gives null and
// asks again next time. Main thread (first calls during start-up).

#include "Runtime/Core/Containers/StringFwd.h"

// UIDevice's identifierForVendor, its name, systemName and systemVersion.
const char* TrelmGetVendorIdentifier();
// The vendor identifier, cached once more.
const char* TrelmGetDeviceUniqueIdentifier();
const char* TrelmGetDeviceName();
const char* TrelmGetSystemName();
const char* TrelmGetSystemVersion();
// The first entry of the user defaults' "AppleLanguages"; null when there is none.
const char* TrelmGetPreferredLanguage();
int TrelmGetProcessorCount();

// The main screen shows the P3 gamut (its displayGamut is 1).
bool TrelmMainScreenHasP3Gamut();

// The advertising identifier (null before AdSupport ever answered: it never does on this
// host) and whether tracking is allowed (false without AdSupport). A changed identifier is a
// new text; every text handed out stays valid for the process.
const char* TrelmGetAdvertisingIdentifier();
bool TrelmIsAdvertisingTrackingEnabled();
// The engine's advertising record: the identifier ("" when none) and the tracking flag. True.
bool IPhoneGetAdvertisingInfo(core::string& identifier, bool& trackingEnabled);

// Four font families in the order for the preferred language (Korean, Chinese, else Japanese
// first), then null. Chosen on the first call.
const char* const* TrelmGetCJKFontFallbackList();
// The fallback list for a language tag (null: no language). Any thread.
const char* const* CJKFontFallbackListFor(const char* language);

// "<system name> <system version>" ("iOS 13.0").
core::string IPhoneGetOperatingSystemString();
// The system version as major * 10000 + minor * 100 + patch, missing parts 0; cached.
int IPhoneGetOSVersionNumber();
// The same for a version text; 0 for null. Parts beyond 9999 give 0 (no such version).
int OSVersionNumberFromText(const char* version);
// The host's architecture ("x86_64"), "UNKNOWN" when the host does not say.
core::string IPhoneGetProcessorArchName();
bool IPhoneIsARKitLoaded();
// "<bundle>/Frameworks/<name>.bundle" when it exists (a file or a folder), else name.
core::string IPhoneFrameworkBundlePath(const char* name);

namespace DeviceSettingsOverride
{
    // An advertising manager for tests: identifier() gives its current UUID text (null: none
    // yet), tracking() its flag. Null identifier: no manager (the host's answer).
    void SetAdvertisingManager(const char* (*identifier)(), bool (*tracking)());
    // Forgets the cached answers so the next calls read their sources again. Texts handed out
    // stay valid. Tests only.
    void Reset();
}
