#include "Platform/UIKit/UIDevice.h"

#include "Platform/DeviceInfo/DeviceInfo.h"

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
