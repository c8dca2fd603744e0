/*
 * Feeds readings through CMMotionManagerFake, or pushes samples directly, and checks the copies
 * that come back from the queue and the latest values. The fixture supplies player settings for
 * the accelerometer frequency and a started input for the frame counter. Sensor state is global,
 * so it is reset both before and after each test.
 */
#include "PlatformDependent/iPhonePlayer/MotionSensors.h"

#include "Platform/CoreMotion/CMMotionManager.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/PlayerSettings.h"

#include <gtest/gtest.h>

namespace
{
class MotionSensorsTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Settings = CreateObjectFromCode<PlayerSettings>();
        SetManagerBySlot(ManagerContext::kPlayerSettings, m_Settings);
        // The queue follows the input's frames, which run only with the input started.
        IPhoneInitInput();
        ResetMotionSensorState();
    }
    void TearDown() override
    {
        // The sensors stop while the fake is still installed. Further down, the settings slot is
        // emptied before its object is destroyed, so it does not point at a dead object.
        TrelmStopMotionSensors();
        CMMotionManagerFake::Remove();
        TrelmGyroscopeEnabled = false;
        ResetMotionSensorState();
        IPhoneShutdownInput();
        SetManagerBySlot(ManagerContext::kPlayerSettings, nullptr);
        Object::DestroyObject(m_Settings);
    }

    static AccelerationQueueState Queue()
    {
        // Not initialised: only count, lastAcceleration and the events below count are filled in.
        AccelerationQueueState state;
        GetAccelerationQueue(state);
        return state;
    }

    // Sets only what the manager reports; the queue sees it when TrelmUpdateAccelerometer runs.
    static void Feed(double x, double y, double z, double t)
    {
        CMMotionManagerFake::FeedAccelerometer(CMAccelerometerData{ { x, y, z }, t });
    }

    PlayerSettings* m_Settings = nullptr;
};
}

TEST_F(MotionSensorsTests, WithoutSensorsNothingIsQueuedAndNoGyroscopeIsReported)
{
    EXPECT_FALSE(TrelmIsGyroAvailable()) << "no manager yet";
    // Enabled on purpose, so that the missing sensor and not the flag is what keeps the gyroscope
    // off.
    TrelmGyroscopeEnabled = true;
    TrelmStartMotionSensors();
    EXPECT_FALSE(TrelmIsGyroAvailable()) << "the host has no sensor";
    TrelmUpdateGyroAndMotion(1);
    TrelmUpdateAccelerometer(1);
    EXPECT_EQ(Queue().count, 0);
    const MotionValues motion = GetMotionValues();
    EXPECT_EQ(motion.attitude[3], 1.0f);
    EXPECT_FALSE(TrelmSensorQueryStub());
}

TEST_F(MotionSensorsTests, FedAccelerationIsTurnedToTheOrientation)
{
    // Installed before the start, which checks availability before it starts a sensor.
    CMMotionManagerFake::Install();
    TrelmStartMotionSensors();
    // (orientation, device x, y) -> (x, y); z is never changed.
    const struct { int orientation; float x, y; } cases[] = { { 1, 1, 0 }, { 2, -1, 0 }, { 3, 0, 1 }, { 4, 0, -1 }, { 0, 1, 0 } };
    for (const auto& c : cases)
    {
        IPhoneInputUpdate(); // a new frame: the queue starts again
        Feed(1, 0, 0.5, 1.0);
        TrelmUpdateAccelerometer(c.orientation);
        const AccelerationQueueState queue = Queue();
        ASSERT_EQ(queue.count, 1) << c.orientation;
        EXPECT_FLOAT_EQ(queue.events[0].x, c.x) << c.orientation;
        EXPECT_FLOAT_EQ(queue.events[0].y, c.y) << c.orientation;
        EXPECT_FLOAT_EQ(queue.events[0].z, 0.5f) << c.orientation;
    }
}

TEST_F(MotionSensorsTests, AFrameKeepsItsFirst120SamplesWhileTheLastFollowsEvery)
{
    // Sample i has x = i and time 10 + i * 0.01, so event 119 is sample 120, and the last one,
    // sample 130, is at 11.3.
    for (int i = 1; i <= 130; ++i)
        PushAccelerationSample(float(i), 0, 0, 10.0 + i * 0.01);
    AccelerationQueueState queue = Queue();
    EXPECT_EQ(queue.count, kMaxAccelerationEvents);
    EXPECT_EQ(queue.events[0].deltaTime, 0.0f) << "the first sample after load";
    EXPECT_NEAR(queue.events[1].deltaTime, 0.01f, 1e-5);
    EXPECT_EQ(queue.events[119].x, 120.0f);
    EXPECT_EQ(queue.lastAcceleration[0], 130.0f);

    IPhoneInputUpdate();
    PushAccelerationSample(7, 0, 0, 20.0);
    queue = Queue();
    EXPECT_EQ(queue.count, 1) << "a sample of the next frame clears the queue";
    // 11.3 is the time of a sample the full queue dropped: the clock follows dropped samples and
    // outlives the clearing of the queue.
    EXPECT_NEAR(queue.events[0].deltaTime, 20.0 - 11.3, 1e-4);

    ClearAccelerationQueue();
    queue = Queue();
    EXPECT_EQ(queue.count, 0);
    EXPECT_EQ(queue.lastAcceleration[0], 0.0f);
}

TEST_F(MotionSensorsTests, FrequencyZeroLeavesTheAccelerometerOff)
{
    CMMotionManagerFake::Install();
    // Set before the start, the only point where the sensor code reads the frequency.
    m_Settings->accelerometerFrequency = 0;
    TrelmStartMotionSensors();
    Feed(1, 2, 3, 1.0);
    TrelmUpdateAccelerometer(1);
    EXPECT_EQ(Queue().count, 0);
    EXPECT_EQ(IPhoneGetAccelerometerFrequency(), 0);
}

TEST_F(MotionSensorsTests, GyroscopeAndMotionStartOnlyWhenEnabled)
{
    CMMotionManagerFake::Install();
    CMGyroData gyro;
    gyro.rotationRate = { 1, 0, 2 };
    CMMotionManagerFake::FeedGyro(gyro);
    CMDeviceMotion motion;
    motion.gravity = { 0, -1, 0 };
    CMMotionManagerFake::FeedDeviceMotion(motion);

    TrelmStartMotionSensors();
    // Availability tells that the sensor exists, not that it runs: the flag is still off here.
    EXPECT_TRUE(TrelmIsGyroAvailable());
    TrelmUpdateGyroAndMotion(1);
    EXPECT_EQ(GetMotionValues().gyroRotationRate[0], 0.0f) << "the setting is off";

    TrelmGyroscopeEnabled = true;
    TrelmStartMotionSensors(); // a second start restarts gyroscope and motion only
    TrelmUpdateGyroAndMotion(2);
    const MotionValues values = GetMotionValues();
    // Orientation 2 negates x and y, so rate x 1 becomes -1 and gravity y -1 becomes 1, while rate
    // z stays 2.
    EXPECT_EQ(values.gyroRotationRate[0], -1.0f);
    EXPECT_EQ(values.gyroRotationRate[2], 2.0f);
    EXPECT_EQ(values.gravity[1], 1.0f);
    // The identity attitude turned half about Z: (0, 0, 1, 0) up to rounding.
    EXPECT_NEAR(values.attitude[2], 1.0f, 1e-6);
    EXPECT_NEAR(values.attitude[3], 0.0f, 1e-6);
}
