/*
 * Serves readings from one feed, shared by the whole process, to the living managers, either by
 * polling or through queued handler calls. The fake's feed functions store a reading in s_Feed and
 * then offer it to each manager in s_Managers, whose QueueReading posts it only if a handler is
 * set. Polling returns pointers into s_Feed itself, so the next reading overwrites what they show.
 * Nothing here locks, so the feed, the list and the managers rely on use from one thread.
 */
#include "Platform/CoreMotion/CMMotionManager.h"

#include "Platform/Foundation/NSOperationQueue.h"

#include <algorithm>
#include <vector>

namespace
{
    struct Feed
    {
        // Separate from the availability flags: a feed may be installed with some or all sensors
        // missing.
        bool installed = false;
        bool accelerometerAvailable = false, gyroAvailable = false, deviceMotionAvailable = false;
        // Set by a sensor's first reading, so polling gives null until then instead of a default
        // reading of zeros.
        bool hasAccelerometer = false, hasGyro = false, hasDeviceMotion = false;
        CMAccelerometerData accelerometer;
        CMGyroData gyro;
        CMDeviceMotion deviceMotion;
    };
    Feed s_Feed;
    // Every living manager, for the feed's pushes.
    std::vector<CMMotionManager*> s_Managers;

    template<class Push>
    void ForEachManager(Push push)
    {
        // A handler runs later, on its queue, so the list cannot change under this walk.
        for (CMMotionManager* manager : s_Managers)
            push(manager);
    }
}

CMMotionManager::CMMotionManager()
{
    // The list holds a plain pointer and does not retain it, so the destructor must take it out
    // again.
    s_Managers.push_back(this);
}

CMMotionManager::~CMMotionManager()
{
    // The stops release the queues that running pushes still retain.
    stopAccelerometerUpdates();
    stopGyroUpdates();
    stopDeviceMotionUpdates();
    s_Managers.erase(std::remove(s_Managers.begin(), s_Managers.end(), this), s_Managers.end());
}

bool CMMotionManager::isAccelerometerAvailable() const
{
    return s_Feed.accelerometerAvailable;
}

bool CMMotionManager::isGyroAvailable() const
{
    return s_Feed.gyroAvailable;
}

bool CMMotionManager::isDeviceMotionAvailable() const
{
    return s_Feed.deviceMotionAvailable;
}

void CMMotionManager::startAccelerometerUpdates()
{
    // Assigns the availability instead of just setting true, so a start after the feed was removed
    // also clears a flag left over from before. A handler set by an earlier push start stays in
    // place.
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

void CMMotionManager::stopAccelerometerUpdates()
{
    StopPush(m_AccelerometerPush, m_AccelerometerActive);
}

void CMMotionManager::stopGyroUpdates()
{
    StopPush(m_GyroPush, m_GyroActive);
}

void CMMotionManager::stopDeviceMotionUpdates()
{
    StopPush(m_DeviceMotionPush, m_DeviceMotionActive);
}

void CMMotionManager::startAccelerometerUpdatesToQueue(NSOperationQueue* queue, CMAccelerometerHandler handler)
{
    StartPush(m_AccelerometerPush, m_AccelerometerActive, isAccelerometerAvailable(), queue, std::move(handler));
}

void CMMotionManager::startGyroUpdatesToQueue(NSOperationQueue* queue, CMGyroHandler handler)
{
    StartPush(m_GyroPush, m_GyroActive, isGyroAvailable(), queue, std::move(handler));
}

void CMMotionManager::startDeviceMotionUpdatesToQueue(NSOperationQueue* queue, CMDeviceMotionHandler handler)
{
    StartPush(m_DeviceMotionPush, m_DeviceMotionActive, isDeviceMotionAvailable(), queue, std::move(handler));
}

template<class Data>
void CMMotionManager::StartPush(Push<Data>& push, bool& active, bool available, NSOperationQueue* queue, std::function<void(const Data*)> handler)
{
    // A refused start leaves an earlier push running with its old queue and handler.
    if (!available || queue == nullptr || !handler)
        return;
    // Retained before the old queue is released: both may be the same object, and the release
    // could otherwise drop its last reference.
    queue->retain();
    NSReleaseAndClear(push.queue);
    push.queue = queue;
    push.handler = std::move(handler);
    // Makes the blocks queued for the previous handler out of date, so they cannot call the new
    // one with old readings.
    ++push.generation;
    active = true;
}

template<class Data>
void CMMotionManager::StopPush(Push<Data>& push, bool& active)
{
    active = false;
    // Raised even when nothing was pushing, which is harmless because generations are only
    // compared for equality.
    ++push.generation;
    push.handler = nullptr;
    NSReleaseAndClear(push.queue);
}

template<class Data>
void CMMotionManager::QueueReading(Push<Data> CMMotionManager::*member, const Data& data)
{
    Push<Data>& push = this->*member;
    if (!push.handler)
        return;
    // Keeps the manager alive while the block waits. An owner may release it in between and the
    // reading still arrives, since the destructor and its stops cannot run before the block lets
    // go.
    NSStrong<CMMotionManager> hold(this);
    const uint64_t generation = push.generation;
    // The reading is captured by value, because the caller's data may be gone when the queue runs
    // the block. The member pointer lets one template serve the three sensors.
    push.queue->addOperationWithBlock([hold, member, generation, data] {
        Push<Data>& current = hold.get()->*member;
        // A reading queued at generation 1 is dropped if a stop has since raised the generation to
        // 2, even if a restart then installed a new handler.
        if (current.generation != generation || !current.handler)
            return;
        // The handler may stop the sensor, which clears the stored handler.
        const std::function<void(const Data*)> handler = current.handler;
        handler(&data);
    });
}

void CMMotionManager::hostPushAccelerometer(const CMAccelerometerData& data)
{
    QueueReading(&CMMotionManager::m_AccelerometerPush, data);
}

void CMMotionManager::hostPushGyro(const CMGyroData& data)
{
    QueueReading(&CMMotionManager::m_GyroPush, data);
}

void CMMotionManager::hostPushDeviceMotion(const CMDeviceMotion& motion)
{
    QueueReading(&CMMotionManager::m_DeviceMotionPush, motion);
}

const CMAccelerometerData* CMMotionManager::accelerometerData() const
{
    // The active flag alone is not enough: it stays set on the manager after the feed is removed,
    // while the feed's own flag is cleared.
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
    void Install(bool accelerometer, bool gyro, bool deviceMotion)
    {
        // Installing over an existing feed changes only the availability. Stored readings and the
        // managers' active flags remain.
        s_Feed.installed = true;
        s_Feed.accelerometerAvailable = accelerometer;
        s_Feed.gyroAvailable = gyro;
        s_Feed.deviceMotionAvailable = deviceMotion;
    }

    void Remove()
    {
        // Resets the feed but not the managers. Their handlers stay, so a push started earlier
        // receives readings again once a feed is installed.
        s_Feed = Feed();
    }

    bool IsInstalled()
    {
        return s_Feed.installed;
    }

    void FeedAccelerometer(const CMAccelerometerData& data)
    {
        // Tests for the feed, not for the sensor's availability. A reading for a missing sensor is
        // stored, but a manager whose start was refused has no handler to receive it.
        if (!s_Feed.installed)
            return;
        s_Feed.accelerometer = data;
        s_Feed.hasAccelerometer = true;
        ForEachManager([&](CMMotionManager* manager) { manager->hostPushAccelerometer(data); });
    }

    void FeedGyro(const CMGyroData& data)
    {
        if (!s_Feed.installed)
            return;
        s_Feed.gyro = data;
        s_Feed.hasGyro = true;
        ForEachManager([&](CMMotionManager* manager) { manager->hostPushGyro(data); });
    }

    void FeedDeviceMotion(const CMDeviceMotion& data)
    {
        if (!s_Feed.installed)
            return;
        s_Feed.deviceMotion = data;
        s_Feed.hasDeviceMotion = true;
        ForEachManager([&](CMMotionManager* manager) { manager->hostPushDeviceMotion(data); });
    }
}
