/*
 * Readings are pulled, not delivered: the update calls ask the manager for its latest data, turn
 * it to the given orientation and store it. Accelerations pass through PushAccelerationSample into
 * a queue that holds the events of one input frame, while the other readings overwrite s_Motion.
 * TrelmStartMotionSensors has to run first, since without a manager the update calls return and
 * leave the stored values as they were. Stopping drops the manager but keeps those values;
 * ResetMotionSensorState clears them.
 */
#include "PlatformDependent/iPhonePlayer/MotionSensors.h"

#include "Platform/CoreMotion/CMMotionManager.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Threads/Mutex.h"

#include <cmath>
#include <vector>

bool TrelmGyroscopeEnabled = false;

namespace
{
    CMMotionManager* s_MotionManager = nullptr;
    // Nothing in this system changes it: the sensors report as fast as they can.
    float s_GyroUpdateInterval = 0.0f;

    struct AccelerationQueue
    {
        Mutex mutex;
        std::vector<AccelerationEvent> events;
        float last[3] = {};
        // Negative until the first sample, whose deltaTime is then 0.
        double lastTime = -1.0;
        uint32_t frameStamp = 0;
    };
    AccelerationQueue& Accelerations()
    {
        // Built on first use; C++ makes this initialisation thread-safe, so whichever thread comes
        // first may create the queue.
        static AccelerationQueue queue;
        return queue;
    }

    // The attitude is the identity quaternion (w = 1), so a reader before the first sample sees no
    // rotation.
    const MotionValues kMotionAtLoad = { {}, {}, {}, {}, { 0, 0, 0, 1 } };
    MotionValues s_Motion = kMotionAtLoad;

    // The caller holds queue.mutex. lastTime stays, so the next sample's deltaTime still reaches
    // back across the clear.
    void ClearLocked(AccelerationQueue& queue)
    {
        queue.events.clear();
        queue.last[0] = queue.last[1] = queue.last[2] = 0.0f;
    }

    template <typename Vector> void StoreCompensated(int orientation, const Vector& value, float* out)
    {
        float x = float(value.x), y = float(value.y);
        CompensateOrientation(orientation, x, y);
        out[0] = x;
        out[1] = y;
        out[2] = float(value.z);
    }

    // The attitude turned about the device Z axis: a half turn for 2, a quarter turn for 3 (the
    // same way as the (x, y) turn) and for 4 the other way. q' = r * q, r about Z.
    void StoreAttitude(int orientation, const CMQuaternion& q, float* out)
    {
        double angle = 0.0;
        switch (orientation)
        {
        case 2: angle = M_PI; break;
        case 3: angle = M_PI / 2; break;
        case 4: angle = -M_PI / 2; break;
        default: break;
        }
        // A quaternion holds the half angle. For orientation 2, rz is 1 and rw about 0, so the
        // identity (0, 0, 0, 1) becomes (0, 0, 1, 0); the default gives rz = 0, rw = 1 and leaves
        // q unchanged.
        const double rz = std::sin(angle / 2), rw = std::cos(angle / 2);
        out[0] = float(rw * q.x - rz * q.y);
        out[1] = float(rw * q.y + rz * q.x);
        out[2] = float(rw * q.z + rz * q.w);
        out[3] = float(rw * q.w - rz * q.z);
    }
}

void TrelmStartMotionSensors()
{
    // Noted before the manager is made: a repeated call must not start the accelerometer again.
    const bool created = s_MotionManager == nullptr;
    if (created)
        s_MotionManager = new CMMotionManager();
    if (TrelmGyroscopeEnabled)
    {
        if (s_MotionManager->isGyroAvailable())
        {
            s_MotionManager->startGyroUpdates();
            s_MotionManager->setGyroUpdateInterval(s_GyroUpdateInterval);
        }
        if (TrelmGyroscopeEnabled && s_MotionManager->isDeviceMotionAvailable())
        {
            s_MotionManager->startDeviceMotionUpdates();
            s_MotionManager->setDeviceMotionUpdateInterval(s_GyroUpdateInterval);
        }
    }
    const int frequency = IPhoneGetAccelerometerFrequency();
    // At 60 the interval is 1/60 s. The lower bound also keeps zero out of the division.
    if (created && s_MotionManager->isAccelerometerAvailable() && frequency >= 1)
    {
        s_MotionManager->setAccelerometerUpdateInterval(1.0 / frequency);
        s_MotionManager->startAccelerometerUpdates();
    }
}

void TrelmStopMotionSensors()
{
    if (s_MotionManager == nullptr)
        return;
    s_MotionManager->stopGyroUpdates();
    s_MotionManager->stopDeviceMotionUpdates();
    s_MotionManager->stopAccelerometerUpdates();
    NSReleaseAndClear(s_MotionManager);
}

void CompensateOrientation(int orientation, float& x, float& y)
{
    // Copies, because x is overwritten before y is computed: for orientation 3, (1, 0) must give y
    // = 1, the old x.
    const float inX = x, inY = y;
    switch (orientation)
    {
    case 2: x = -inX; y = -inY; break;
    case 3: x = -inY; y = inX; break;
    case 4: x = inY; y = -inX; break;
    default: break;
    }
}

void TrelmUpdateAccelerometer(int orientation)
{
    if (s_MotionManager == nullptr)
        return;
    const CMAccelerometerData* data = s_MotionManager->accelerometerData();
    if (data == nullptr)
        return;
    float x = float(data->acceleration.x), y = float(data->acceleration.y);
    CompensateOrientation(orientation, x, y);
    PushAccelerationSample(x, y, float(data->acceleration.z), data->timestamp);
}

void TrelmUpdateGyroAndMotion(int orientation)
{
    if (s_MotionManager == nullptr)
        return;
    const CMGyroData* gyro = s_MotionManager->gyroData();
    const CMDeviceMotion* motion = s_MotionManager->deviceMotion();
    // Default readings replace absent ones, so every field of s_Motion is rewritten on each call
    // and no old reading lingers once a sensor has no data.
    const CMGyroData noGyro;
    const CMDeviceMotion noMotion;
    if (gyro == nullptr)
        gyro = &noGyro;
    if (motion == nullptr)
        motion = &noMotion;
    StoreCompensated(orientation, gyro->rotationRate, s_Motion.gyroRotationRate);
    StoreCompensated(orientation, motion->rotationRate, s_Motion.rotationRate);
    StoreCompensated(orientation, motion->gravity, s_Motion.gravity);
    StoreCompensated(orientation, motion->userAcceleration, s_Motion.userAcceleration);
    StoreAttitude(orientation, motion->attitude.quaternion, s_Motion.attitude);
}

bool TrelmIsGyroAvailable()
{
    return s_MotionManager != nullptr && s_MotionManager->isGyroAvailable();
}

bool TrelmSensorQueryStub()
{
    return false;
}

int IPhoneGetAccelerometerFrequency()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->accelerometerFrequency : 60;
}

void PushAccelerationSample(float x, float y, float z, double timestamp)
{
    AccelerationQueue& queue = Accelerations();
    const uint32_t frame = IPhoneInputFrameCounter();
    Mutex::AutoLock lock(queue.mutex);
    // Clearing waits for the first sample of a new frame; until then readers still get the
    // previous frame's events.
    if (queue.frameStamp != frame)
        ClearLocked(queue);
    // Subtracted as doubles and only then narrowed, since a large timestamp would lose the small
    // difference in a float.
    const float deltaTime = queue.lastTime > 0.0 ? float(timestamp - queue.lastTime) : 0.0f;
    if (queue.events.size() < size_t(kMaxAccelerationEvents))
        queue.events.push_back(AccelerationEvent{ x, y, z, deltaTime });
    queue.last[0] = x;
    queue.last[1] = y;
    queue.last[2] = z;
    queue.lastTime = timestamp;
    queue.frameStamp = frame;
}

void ClearAccelerationQueue()
{
    AccelerationQueue& queue = Accelerations();
    Mutex::AutoLock lock(queue.mutex);
    ClearLocked(queue);
}

void GetAccelerationQueue(AccelerationQueueState& state)
{
    AccelerationQueue& queue = Accelerations();
    Mutex::AutoLock lock(queue.mutex);
    // PushAccelerationSample caps the queue, so count fits state.events. Entries from count on are
    // left unwritten.
    state.count = int(queue.events.size());
    for (int i = 0; i < state.count; ++i)
        state.events[i] = queue.events[size_t(i)];
    for (int i = 0; i < 3; ++i)
        state.lastAcceleration[i] = queue.last[i];
}

MotionValues GetMotionValues()
{
    return s_Motion;
}

void ResetMotionSensorState()
{
    AccelerationQueue& queue = Accelerations();
    {
        Mutex::AutoLock lock(queue.mutex);
        ClearLocked(queue);
        queue.lastTime = -1.0;
        queue.frameStamp = 0;
    }
    s_Motion = kMotionAtLoad;
}
