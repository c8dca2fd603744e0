#pragma once
// The device: its names, system version, vendor identifier, interface idiom (from the host's
// device model), its physical orientation (the host's) and the orientation-notification switch.
// Main thread.

#include <string>

extern const char* const UIDeviceOrientationDidChangeNotification;

enum UIUserInterfaceIdiom : long { UIUserInterfaceIdiomPhone = 0, UIUserInterfaceIdiomPad = 1 };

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

    // A model named "iPad..." is a pad, any other a phone.
    UIUserInterfaceIdiom userInterfaceIdiom() const;
    // 1 portrait, 2 upside down, 3 and 4 the landscape ones (numbered as the interface
    // orientation that shows upright in it); 1 until the host turns the device.
    long orientation() const { return m_Orientation; }

    void hostSetSystemVersion(const char* version) { m_SystemVersion = version; }
    // The device turned: "UIDeviceOrientationDidChangeNotification" while generating. Codes
    // outside 1-4 are ignored. The interface follows through UIKitHostTurnDevice.
    void hostSetOrientation(long orientation);

private:
    std::string m_SystemVersion = "13.0";
    bool m_GeneratingOrientation = false;
    long m_Orientation = 1;
};
