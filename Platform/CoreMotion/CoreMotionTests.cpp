#include "Platform/CoreMotion/CMMotionManager.h"

#include <gtest/gtest.h>

namespace
{
    struct FeedScope
    {
        FeedScope() { CMMotionManagerFake::Install(); }
        ~FeedScope() { CMMotionManagerFake::Remove(); }
    };
}

TEST(CoreMotionTests, WithoutTheFeedNoSensorStartsOrReads)
{
    CMMotionManager* manager = new CMMotionManager();
    EXPECT_FALSE(manager->isAccelerometerAvailable());
    EXPECT_FALSE(manager->isGyroAvailable());
    EXPECT_FALSE(manager->isDeviceMotionAvailable());
    manager->startAccelerometerUpdates();
    manager->startGyroUpdates();
    manager->startDeviceMotionUpdates();
    EXPECT_FALSE(manager->isAccelerometerActive() || manager->isGyroActive() || manager->isDeviceMotionActive());
    CMMotionManagerFake::FeedAccelerometer(CMAccelerometerData{ { 1, 2, 3 }, 4 });
    EXPECT_EQ(manager->accelerometerData(), nullptr);
    EXPECT_EQ(manager->gyroData(), nullptr);
    EXPECT_EQ(manager->deviceMotion(), nullptr);
    manager->release();
}

TEST(CoreMotionTests, TheFeedReachesOnlyActiveSensorsAndGoesWithItsRemoval)
{
    CMMotionManager* manager = new CMMotionManager();
    {
        FeedScope feed;
        manager->startAccelerometerUpdates();
        EXPECT_EQ(manager->accelerometerData(), nullptr) << "nothing fed yet";
        CMMotionManagerFake::FeedAccelerometer(CMAccelerometerData{ { 0.5, -1, 0.25 }, 2.5 });
        CMGyroData gyro;
        gyro.rotationRate = { 1, 2, 3 };
        CMMotionManagerFake::FeedGyro(gyro);
        ASSERT_NE(manager->accelerometerData(), nullptr);
        EXPECT_EQ(manager->accelerometerData()->acceleration.y, -1);
        EXPECT_EQ(manager->accelerometerData()->timestamp, 2.5);
        EXPECT_EQ(manager->gyroData(), nullptr) << "the gyroscope was not started";
        manager->startGyroUpdates();
        ASSERT_NE(manager->gyroData(), nullptr);
        EXPECT_EQ(manager->gyroData()->rotationRate.z, 3);
        manager->stopAccelerometerUpdates();
        EXPECT_EQ(manager->accelerometerData(), nullptr);
        manager->startAccelerometerUpdates();
    }
    EXPECT_EQ(manager->accelerometerData(), nullptr) << "a removed feed forgets its readings";
    manager->release();
}
