#pragma once
// The application's identity (bundle identifier and versions from the main bundle's Info file,
// the installer's name) and how it was installed (from the embedded provisioning profile),
// cached in the engine's application-information record. Main thread.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class NSDictionary;

enum InstallMode : int32_t
{
    kInstallModeUnknown = 0,
    kInstallModeStore = 1,
    kInstallModeDeveloper = 2,
    kInstallModeAdHoc = 3,
    kInstallModeEnterprise = 4,
};

// Each text is filled on first request; an empty text counts as not yet filled.
struct ApplicationInfo
{
    core::string bundleIdentifier;
    core::string bundleVersion;
    core::string applicationVersion;
    core::string installerName;
    int32_t installMode = kInstallModeUnknown;
};

// The process's record.
ApplicationInfo& GetApplicationInfo();

core::string IPhoneGetBundleIdentifier(ApplicationInfo& info);
// The Info file's "CFBundleVersion".
core::string IPhoneGetBundleVersion(ApplicationInfo& info);
// "CFBundleShortVersionString", else "CFBundleVersion".
core::string IPhoneGetApplicationVersion(ApplicationInfo& info);
// "Apple Store" for a store installation, else "".
core::string IPhoneGetInstallerName(ApplicationInfo& info);
// Computed from the provisioning profile once: a record that holds a mode keeps it (the
// computed mode is never unknown).
int32_t IPhoneGetInstallMode(ApplicationInfo& info);

// The mode a profile gives: store without one; enterprise when it provisions all devices; with
// listed devices, developer when the application may be debugged ("get-task-allow"), else ad hoc.
int32_t InstallModeOfProfile(const NSDictionary* profile);
