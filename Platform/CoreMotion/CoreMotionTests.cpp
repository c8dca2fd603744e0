/*
 * Exercises the motion manager without a feed, then by polling, then by pushes through the main
 * queue. The feed and the main run loop are shared by the process, so FeedScope and RunLoopScope
 * clean them up at scope end, even when an ASSERT leaves a test early. A pushed reading waits
 * until the test turns the run loop, which gives room to stop or release the manager while it is
 * queued.
 */
#include "Platform/CoreMotion/CMMotionManager.h"

#include "Platform/Foundation/NSOperationQueue.h"
#include "Platform/Foundation/NSRunLoop.h"

#include <gtest/gtest.h>

#include <vector>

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
    // Ignored because no feed is installed, so nothing is stored that a later test could see.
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
        // These numbers are exact in binary, so the checks below can compare with EXPECT_EQ.
        CMMotionManagerFake::FeedAccelerometer(CMAccelerometerData{ { 0.5, -1, 0.25 }, 2.5 });
        CMGyroData gyro;
        gyro.rotationRate = { 1, 2, 3 };
        // Stored in the feed although no manager has its gyroscope active.
        CMMotionManagerFake::FeedGyro(gyro);
        ASSERT_NE(manager->accelerometerData(), nullptr);
        EXPECT_EQ(manager->accelerometerData()->acceleration.y, -1);
        EXPECT_EQ(manager->accelerometerData()->timestamp, 2.5);
        EXPECT_EQ(manager->gyroData(), nullptr) << "the gyroscope was not started";
        // Starting after the feed call is enough: polling reads the feed's stored reading, so z is
        // 3 at once.
        manager->startGyroUpdates();
        ASSERT_NE(manager->gyroData(), nullptr);
        EXPECT_EQ(manager->gyroData()->rotationRate.z, 3);
        manager->stopAccelerometerUpdates();
        EXPECT_EQ(manager->accelerometerData(), nullptr);
        // Started again so that the sensor is still active when the feed goes. The null below then
        // comes from the removed reading and not from a stopped sensor.
        manager->startAccelerometerUpdates();
    }
    EXPECT_EQ(manager->accelerometerData(), nullptr) << "a removed feed forgets its readings";
    manager->release();
}

namespace
{
    struct RunLoopScope
    {
        ~RunLoopScope() { NSRunLoop::mainRunLoop().reset(); }
    };
}

// Pushed readings go through the main queue; a stop drops what is still queued, and only the
// sensors the feed offers can start.
TEST(CoreMotionTests, PushedReadingsArriveOnTheMainQueueUntilStopped)
{
    // Declared before the feed scope and so destroyed after it: the feed is removed first, then
    // the run loop is reset.
    RunLoopScope runLoop;
    FeedScope feed;
    // Replaces the availability set by FeedScope to take the gyroscope away; the scope's
    // destructor still removes the feed.
    CMMotionManagerFake::Install(true, false, true);
    CMMotionManager* manager = new CMMotionManager();
    EXPECT_TRUE(manager->isAccelerometerAvailable());
    EXPECT_FALSE(manager->isGyroAvailable());
    std::vector<double> times;
    manager->startAccelerometerUpdatesToQueue(NSOperationQueue::mainQueue(), [&](const CMAccelerometerData* data) { times.push_back(data->timestamp); });
    // The start is refused, so this handler is not stored and the gyroscope reading fed below
    // finds nothing to call.
    manager->startGyroUpdatesToQueue(NSOperationQueue::mainQueue(), [&](const CMGyroData*) { ADD_FAILURE() << "no gyroscope"; });
    EXPECT_TRUE(manager->isAccelerometerActive());
    EXPECT_FALSE(manager->isGyroActive());
    CMMotionManagerFake::FeedAccelerometer(CMAccelerometerData{ { 1, 0, 0 }, 1.5 });
    CMMotionManagerFake::FeedGyro(CMGyroData{});
    EXPECT_TRUE(times.empty()) << "handlers run on the queue";
    NSRunLoop::mainRunLoop().runTurn();
    EXPECT_EQ(times, std::vector<double>{ 1.5 });

    // Queued at generation 1, from the first start. The stop below raises it to 2, so the block
    // returns without calling the handler.
    CMMotionManagerFake::FeedAccelerometer(CMAccelerometerData{ { 1, 0, 0 }, 2.5 });
    manager->stopAccelerometerUpdates();
    EXPECT_FALSE(manager->isAccelerometerActive());
    NSRunLoop::mainRunLoop().runTurn();
    EXPECT_EQ(times, std::vector<double>{ 1.5 }) << "a reading queued before the stop is dropped";

    // The restart raises the generation to 3, which the 3.5 reading then carries, so it is
    // delivered.
    manager->startAccelerometerUpdatesToQueue(NSOperationQueue::mainQueue(), [&](const CMAccelerometerData* data) { times.push_back(data->timestamp); });
    CMMotionManagerFake::FeedAccelerometer(CMAccelerometerData{ { 1, 0, 0 }, 3.5 });
    // Gives up the test's only reference. The queued block holds another, so the manager is
    // destroyed only after the block is done with it.
    manager->release();
    NSRunLoop::mainRunLoop().runTurn();
    EXPECT_EQ(times, (std::vector<double>{ 1.5, 3.5 })) << "a queued reading keeps its manager until it runs";
}

// A handler may stop its sensor and release the manager's last reference.
TEST(CoreMotionTests, AHandlerMayStopItsSensorAndReleaseTheManager)
{
    RunLoopScope runLoop;
    FeedScope feed;
    CMMotionManager* manager = new CMMotionManager();
    int calls = 0;
    manager->startDeviceMotionUpdatesToQueue(NSOperationQueue::mainQueue(), [&](const CMDeviceMotion* motion) {
        ++calls;
        EXPECT_EQ(0.5, motion->gravity.x);
        // Clears the stored handler while this lambda is running. QueueReading calls a copy, so
        // the captures used on the next line still exist.
        manager->stopDeviceMotionUpdates();
        // The blocks' own references outlast this release, so the manager is still there when the
        // second block checks its generation.
        manager->release();
    });
    CMDeviceMotion motion;
    motion.gravity.x = 0.5;
    // Both readings are queued at the same generation before either runs. The first call's stop
    // raises it, and the second block then drops its reading.
    CMMotionManagerFake::FeedDeviceMotion(motion);
    CMMotionManagerFake::FeedDeviceMotion(motion);
    NSRunLoop::mainRunLoop().runTurn();
    EXPECT_EQ(1, calls) << "the second reading went with the stop";
}
