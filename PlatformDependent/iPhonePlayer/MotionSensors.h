#pragma once
// The motion sensors over the one CMMotionManager: started at graphics start-up, stopped at
// termination, sampled once a frame before the touches are published. Readings are turned to the
// root view's orientation; accelerations go into the frame's acceleration queue (at most 120,
// its own mutex), gyroscope and device-motion values are kept as the latest. Nothing in the
// engine reads them yet. Main thread, except the queue (any thread).

#include <cstdint>

// Gyroscope and device motion start only while set; the platform start-up clears it.
extern bool TrelmGyroscopeEnabled;

// Creates the manager when absent. Gyroscope and device motion start when enabled; the
// accelerometer starts at 1/f seconds, f the player settings' frequency, only when this call
// made the manager and f is at least 1.
void TrelmStartMotionSensors();
// Stops the three sensors and releases the manager.
void TrelmStopMotionSensors();
// One sample each of the frame; orientation is the root view's content orientation (1-4).
void TrelmUpdateAccelerometer(int orientation);
void TrelmUpdateGyroAndMotion(int orientation);
// False without a manager.
bool TrelmIsGyroAvailable();
// Always false (a capability the analytics set reports).
bool TrelmSensorQueryStub();
// The player settings' "accelerometerFrequency" (60 without settings).
int IPhoneGetAccelerometerFrequency();

// (x, y) turned by the orientation: 2 (−x, −y), 3 (−y, x), 4 (y, −x), others unchanged.
void CompensateOrientation(int orientation, float& x, float& y);

struct AccelerationEvent
{
    float x, y, z;    // g
    float deltaTime;  // seconds since the previous sample, 0 for the first
};

constexpr int kMaxAccelerationEvents = 120;

// Appends one sample of the current input frame (a sample of a new frame clears the queue
// first); a full queue drops the event but the last acceleration and time still follow it.
void PushAccelerationSample(float x, float y, float z, double timestamp);
// Empties the queue and zeroes the last acceleration.
void ClearAccelerationQueue();

// Copies of the queue and latest values, for readers on any thread.
struct AccelerationQueueState
{
    int count;
    AccelerationEvent events[kMaxAccelerationEvents];
    float lastAcceleration[3];
};
void GetAccelerationQueue(AccelerationQueueState& state);

struct MotionValues
{
    float gyroRotationRate[3];
    float rotationRate[3];
    float gravity[3];
    float userAcceleration[3];
    float attitude[4]; // x, y, z, w
};
MotionValues GetMotionValues();
// Forgets the last sample time and the latest values (as at load); tests.
void ResetMotionSensorState();
