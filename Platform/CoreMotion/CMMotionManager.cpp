#include "Platform/CoreMotion/CMMotionManager.h"

namespace
{
    struct Feed
    {
        bool installed = false;
        bool hasAccelerometer = false, hasGyro = false, hasDeviceMotion = false;
        CMAccelerometerData accelerometer;
        CMGyroData gyro;
        CMDeviceMotion deviceMotion;
    };
    Feed s_Feed;
}

bool CMMotionManager::isAccelerometerAvailable() const
{
    return s_Feed.installed;
}

bool CMMotionManager::isGyroAvailable() const
{
    return s_Feed.installed;
}

bool CMMotionManager::isDeviceMotionAvailable() const
{
    return s_Feed.installed;
}

void CMMotionManager::startAccelerometerUpdates()
{
    m_AccelerometerActive = isAccelerometerAvailable();
}

void CMMotionManager::startGyroUpdates()
{
    m_GyroActive = isGyroAvailable();
}

void CMMotionManager::startDeviceMotionUpdates()
{
    m_DeviceMotionActive = isDeviceMotionAvailable();
}

const CMAccelerometerData* CMMotionManager::accelerometerData() const
{
    return m_AccelerometerActive && s_Feed.hasAccelerometer ? &s_Feed.accelerometer : nullptr;
}

const CMGyroData* CMMotionManager::gyroData() const
{
    return m_GyroActive && s_Feed.hasGyro ? &s_Feed.gyro : nullptr;
}

const CMDeviceMotion* CMMotionManager::deviceMotion() const
{
    return m_DeviceMotionActive && s_Feed.hasDeviceMotion ? &s_Feed.deviceMotion : nullptr;
}

namespace CMMotionManagerFake
{
    void Install()
    {
        s_Feed.installed = true;
    }

    void Remove()
    {
        s_Feed = Feed();
    }

    bool IsInstalled()
    {
        return s_Feed.installed;
    }

    void FeedAccelerometer(const CMAccelerometerData& data)
    {
        if (!s_Feed.installed)
            return;
        s_Feed.accelerometer = data;
        s_Feed.hasAccelerometer = true;
    }

    void FeedGyro(const CMGyroData& data)
    {
        if (!s_Feed.installed)
            return;
        s_Feed.gyro = data;
        s_Feed.hasGyro = true;
    }

    void FeedDeviceMotion(const CMDeviceMotion& data)
    {
        if (!s_Feed.installed)
            return;
        s_Feed.deviceMotion = data;
        s_Feed.hasDeviceMotion = true;
    }
}
