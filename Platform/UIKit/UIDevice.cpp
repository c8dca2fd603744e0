#include "Platform/UIKit/UIDevice.h"

#include "Platform/DeviceInfo/DeviceGeneration.h"
#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Platform/Foundation/NSNotificationCenter.h"

#include <cstring>

const char* const UIDeviceOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

UIDevice& UIDevice::currentDevice()
{
    static UIDevice device;
    return device;
}

const char* UIDevice::name() const
{
    return TrelmHostDeviceName();
}

const char* UIDevice::identifierForVendorUUIDString() const
{
    return TrelmHostVendorIdentifier();
}

UIUserInterfaceIdiom UIDevice::userInterfaceIdiom() const
{
    return std::strncmp(TrelmGetDeviceModel(), "iPad", 4) == 0 ? UIUserInterfaceIdiomPad : UIUserInterfaceIdiomPhone;
}

void UIDevice::hostSetOrientation(long orientation)
{
    if (orientation < 1 || orientation > 4 || orientation == m_Orientation)
        return;
    m_Orientation = orientation;
    if (m_GeneratingOrientation)
        NSNotificationCenter::defaultCenter().postNotificationName(UIDeviceOrientationDidChangeNotification, nullptr);
}
