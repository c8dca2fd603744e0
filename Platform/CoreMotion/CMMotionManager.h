#pragma once
// Motion sensors: accelerometer, gyroscope and device motion, sampled by polling the latest
// reading. No sensor exists on this host: every manager answers "not available" and keeps its
// data null, unless a test feed (CMMotionManagerFake) is installed; then all three sensors are
// available and an active sensor reads the feed's latest reading. Main thread.

#include "Platform/Foundation/NSObject.h"

struct CMAcceleration
{
    double x = 0.0, y = 0.0, z = 0.0; // in g
};

struct CMRotationRate
{
    double x = 0.0, y = 0.0, z = 0.0; // radians per second
};

struct CMQuaternion
{
    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;
};

struct CMAttitude
{
    CMQuaternion quaternion;
};

// Time stamps are seconds of the engine clock.
struct CMAccelerometerData
{
    CMAcceleration acceleration;
    double timestamp = 0.0;
};

struct CMGyroData
{
    CMRotationRate rotationRate;
    double timestamp = 0.0;
};

struct CMDeviceMotion
{
    CMAttitude attitude;
    CMRotationRate rotationRate;
    CMAcceleration gravity;
    CMAcceleration userAcceleration;
    double timestamp = 0.0;
};

class CMMotionManager : public NSObject
{
public:
    bool isAccelerometerAvailable() const;
    bool isGyroAvailable() const;
    bool isDeviceMotionAvailable() const;

    // Seconds between updates; kept, not used: readings arrive as the feed supplies them.
    void setAccelerometerUpdateInterval(double seconds) { m_AccelerometerInterval = seconds; }
    void setGyroUpdateInterval(double seconds) { m_GyroInterval = seconds; }
    void setDeviceMotionUpdateInterval(double seconds) { m_DeviceMotionInterval = seconds; }
    double accelerometerUpdateInterval() const { return m_AccelerometerInterval; }
    double gyroUpdateInterval() const { return m_GyroInterval; }
    double deviceMotionUpdateInterval() const { return m_DeviceMotionInterval; }

    // A start without the sensor does nothing (the sensor stays inactive).
    void startAccelerometerUpdates();
    void stopAccelerometerUpdates() { m_AccelerometerActive = false; }
    void startGyroUpdates();
    void stopGyroUpdates() { m_GyroActive = false; }
    void startDeviceMotionUpdates();
    void stopDeviceMotionUpdates() { m_DeviceMotionActive = false; }
    bool isAccelerometerActive() const { return m_AccelerometerActive; }
    bool isGyroActive() const { return m_GyroActive; }
    bool isDeviceMotionActive() const { return m_DeviceMotionActive; }

    // The latest reading while the sensor is active and the feed has supplied one; else null.
    // Valid until the next feed call.
    const CMAccelerometerData* accelerometerData() const;
    const CMGyroData* gyroData() const;
    const CMDeviceMotion* deviceMotion() const;

private:
    double m_AccelerometerInterval = 0.0, m_GyroInterval = 0.0, m_DeviceMotionInterval = 0.0;
    bool m_AccelerometerActive = false, m_GyroActive = false, m_DeviceMotionActive = false;
};

// The test feed: readings for every manager, as a device's sensors would give them.
namespace CMMotionManagerFake
{
    // Installed, all three sensors are available; removing it forgets every reading.
    void Install();
    void Remove();
    bool IsInstalled();
    // Each replaces the sensor's latest reading (ignored while not installed).
    void FeedAccelerometer(const CMAccelerometerData& data);
    void FeedGyro(const CMGyroData& data);
    void FeedDeviceMotion(const CMDeviceMotion& data);
}
