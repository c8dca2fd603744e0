#pragma once
// Motion sensors: accelerometer, gyroscope and device motion, sampled by polling the latest
// reading or pushed to a handler on a queue as each reading arrives. No sensor exists on this
// host: every manager answers "not available" and keeps its data null, unless a test feed
// (CMMotionManagerFake) is installed; then its sensors are available, an active sensor reads the
// feed's latest reading and a pushing one gets each reading fed. Main thread.

#include "Platform/Foundation/NSObject.h"

#include <cstdint>
#include <functional>

class NSOperationQueue;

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

// Time stamps are seconds of the system's uptime (the host clock).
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

// A pushed reading; the data is valid during the call. No error is ever reported here.
typedef std::function<void(const CMAccelerometerData* data)> CMAccelerometerHandler;
typedef std::function<void(const CMGyroData* data)> CMGyroHandler;
typedef std::function<void(const CMDeviceMotion* motion)> CMDeviceMotionHandler;

class CMMotionManager : public NSObject
{
public:
    CMMotionManager();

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
    void stopAccelerometerUpdates();
    void startGyroUpdates();
    void stopGyroUpdates();
    void startDeviceMotionUpdates();
    void stopDeviceMotionUpdates();
    // The push forms: each reading fed from now on is handed to handler through queue, as long as
    // the sensor is not stopped or started again before the queue runs it.
    void startAccelerometerUpdatesToQueue(NSOperationQueue* queue, CMAccelerometerHandler handler);
    void startGyroUpdatesToQueue(NSOperationQueue* queue, CMGyroHandler handler);
    void startDeviceMotionUpdatesToQueue(NSOperationQueue* queue, CMDeviceMotionHandler handler);
    bool isAccelerometerActive() const { return m_AccelerometerActive; }
    bool isGyroActive() const { return m_GyroActive; }
    bool isDeviceMotionActive() const { return m_DeviceMotionActive; }

    // The latest reading while the sensor is active and the feed has supplied one; else null.
    // Valid until the next feed call.
    const CMAccelerometerData* accelerometerData() const;
    const CMGyroData* gyroData() const;
    const CMDeviceMotion* deviceMotion() const;

    // The feed's side: queues a reading to the handler of a pushing sensor.
    void hostPushAccelerometer(const CMAccelerometerData& data);
    void hostPushGyro(const CMGyroData& data);
    void hostPushDeviceMotion(const CMDeviceMotion& motion);

protected:
    ~CMMotionManager() override;

private:
    template<class Data> struct Push
    {
        NSOperationQueue* queue = nullptr; // retained while set
        std::function<void(const Data*)> handler;
        uint64_t generation = 0; // a queued reading of an earlier start is dropped
    };
    template<class Data> void StartPush(Push<Data>& push, bool& active, bool available, NSOperationQueue* queue,
                                        std::function<void(const Data*)> handler);
    template<class Data> void StopPush(Push<Data>& push, bool& active);
    template<class Data> void QueueReading(Push<Data> CMMotionManager::*push, const Data& data);

    double m_AccelerometerInterval = 0.0, m_GyroInterval = 0.0, m_DeviceMotionInterval = 0.0;
    bool m_AccelerometerActive = false, m_GyroActive = false, m_DeviceMotionActive = false;
    Push<CMAccelerometerData> m_AccelerometerPush;
    Push<CMGyroData> m_GyroPush;
    Push<CMDeviceMotion> m_DeviceMotionPush;
};

// The test feed: readings for every manager, as a device's sensors would give them.
namespace CMMotionManagerFake
{
    // Installed, the sensors asked for are available; removing it forgets every reading.
    void Install(bool accelerometer = true, bool gyro = true, bool deviceMotion = true);
    void Remove();
    bool IsInstalled();
    // Each replaces the sensor's latest reading and pushes it to the managers whose sensor pushes
    // (ignored while not installed).
    void FeedAccelerometer(const CMAccelerometerData& data);
    void FeedGyro(const CMGyroData& data);
    void FeedDeviceMotion(const CMDeviceMotion& data);
}
