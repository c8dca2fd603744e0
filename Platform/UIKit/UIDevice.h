#pragma once
// The device: its names, system version, vendor identifier and the orientation-notification
// switch. Main thread.

#include <string>

class UIDevice
{
public:
    static UIDevice& currentDevice();

    // The host's name; null when it has none.
    const char* name() const;
    const char* systemName() const { return "iOS"; }
    // identifierForVendor's UUIDString: the same for the process and across runs on this host.
    const char* identifierForVendorUUIDString() const;
    // "13.0" unless the host sets another.
    const std::string& systemVersion() const { return m_SystemVersion; }
    bool isGeneratingDeviceOrientationNotifications() const { return m_GeneratingOrientation; }
    void beginGeneratingDeviceOrientationNotifications() { m_GeneratingOrientation = true; }
    void endGeneratingDeviceOrientationNotifications() { m_GeneratingOrientation = false; }

    void hostSetSystemVersion(const char* version) { m_SystemVersion = version; }

private:
    std::string m_SystemVersion = "13.0";
    bool m_GeneratingOrientation = false;
};
