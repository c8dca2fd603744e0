#pragma once
// The device: its system version and the orientation-notification switch. Main thread.

#include <string>

class UIDevice
{
public:
    static UIDevice& currentDevice();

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
