#include "PlatformDependent/iPhonePlayer/ApplicationInfo.h"

#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSBundle.h"
#include "PlatformDependent/iPhonePlayer/SystemQueries.h"

namespace
{
    bool BoolOf(const NSObject* value)
    {
        const NSNumber* number = dynamic_cast<const NSNumber*>(value);
        return number != nullptr && number->boolValue();
    }

    core::string InfoText(const char* key)
    {
        const char* text = NSBundleInfoString(key);
        return core::string(text != nullptr ? text : "");
    }

    void FillInstallMode(ApplicationInfo& info)
    {
        if (info.installMode != kInstallModeUnknown)
            return;
        NSDictionary* profile = TrelmGetProvisioningProfile();
        info.installMode = InstallModeOfProfile(profile);
        if (profile != nullptr)
            profile->release();
    }
}

ApplicationInfo& GetApplicationInfo()
{
    static ApplicationInfo info;
    return info;
}

int32_t InstallModeOfProfile(const NSDictionary* profile)
{
    if (profile == nullptr)
        return kInstallModeStore;
    if (BoolOf(profile->objectForKey("ProvisionsAllDevices")))
        return kInstallModeEnterprise;
    const NSArray* devices = dynamic_cast<const NSArray*>(profile->objectForKey("ProvisionedDevices"));
    if (devices == nullptr || devices->count() == 0)
        return kInstallModeStore;
    const NSDictionary* entitlements = dynamic_cast<const NSDictionary*>(profile->objectForKey("Entitlements"));
    const bool debuggable = entitlements != nullptr && BoolOf(entitlements->objectForKey("get-task-allow"));
    return debuggable ? kInstallModeDeveloper : kInstallModeAdHoc;
}

core::string IPhoneGetBundleIdentifier(ApplicationInfo& info)
{
    if (info.bundleIdentifier.empty())
        info.bundleIdentifier = NSBundle::mainBundle().bundleIdentifier().c_str();
    return info.bundleIdentifier;
}

core::string IPhoneGetBundleVersion(ApplicationInfo& info)
{
    if (info.bundleVersion.empty())
        info.bundleVersion = InfoText("CFBundleVersion");
    return info.bundleVersion;
}

core::string IPhoneGetApplicationVersion(ApplicationInfo& info)
{
    if (info.applicationVersion.empty())
    {
        info.applicationVersion = InfoText("CFBundleShortVersionString");
        if (info.applicationVersion.empty())
            info.applicationVersion = InfoText("CFBundleVersion");
    }
    return info.applicationVersion;
}

core::string IPhoneGetInstallerName(ApplicationInfo& info)
{
    if (info.installerName.empty())
        info.installerName = IPhoneGetInstallMode(info) == kInstallModeStore ? "Apple Store" : "";
    return info.installerName;
}

int32_t IPhoneGetInstallMode(ApplicationInfo& info)
{
    FillInstallMode(info);
    return info.installMode;
}
