/*
 * Exercises the motion sensors from outside, with a fake motion manager in place of the hardware.
 * A test that needs sensors installs them in the fake before Start, because the device objects are
 * made at start-up for whatever sensors the manager then has. It calls Events once to drain the
 * start-up events, finds device ids by their JSON description, and sends commands through the
 * callbacks registered with the engine's input system. Readings fed to the fake then come back as
 * recorded state events, whose bytes, times and order are compared.
 */
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputSensors.h"

#include "Platform/CoreMotion/CMMotionManager.h"
#include "Platform/Host/HostClock.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputDeviceFixture.h"
#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"

#include <cmath>
#include <limits>

namespace
{
    constexpr uint32_t kDisable = InputFourCC('D', 'S', 'B', 'L');
    constexpr uint32_t kEnable = InputFourCC('E', 'N', 'B', 'L');
    constexpr uint32_t kQueryEnabled = InputFourCC('Q', 'E', 'N', 'B');
    constexpr uint32_t kGetFrequency = InputFourCC('S', 'M', 'P', 'L');
    constexpr uint32_t kSetFrequency = InputFourCC('S', 'S', 'P', 'L');

    class NewInputSensorsTests : public NewInputDeviceFixture
    {
    protected:
        // The fake goes last, so it is still installed while the base fixture tears down.
        void TearDown() override
        {
            NewInputDeviceFixture::TearDown();
            CMMotionManagerFake::Remove();
        }

        // Searches the engine's own device list, so a command takes the route the engine would
        // use. Null when no registered device has the id.
        InputDeviceCallbacks* CallbacksOf(int32_t deviceId)
        {
            for (const NativeInputDevice& device : NativeInputSystem::GetState().m_Devices)
                if (device.id == deviceId)
                    return device.callbacks;
            return nullptr;
        }

        // EXPECT_NE records a missing device but does not end the test, so the call is guarded.
        // The 0 returned then is neither 1 (handled) nor -1 (not handled), and a caller expecting
        // either of those fails as well.
        int64_t Command(int32_t deviceId, uint32_t code, void* buffer = nullptr, int32_t size = 0)
        {
            InputDeviceCallbacks* callbacks = CallbacksOf(deviceId);
            EXPECT_NE(nullptr, callbacks);
            return callbacks != nullptr ? callbacks->IOCTL(code, buffer, size) : 0;
        }
    };
}

TEST_F(NewInputSensorsTests, WithoutSensorsNothingIsRegistered)
{
    Start();
    Events();
    EXPECT_TRUE(DevicesWith("\"type\":\"Accelerometer\"").empty());
    EXPECT_TRUE(DevicesWith("\"type\":\"Gravity\"").empty());
    EXPECT_EQ(nullptr, m_State->accelerometer);
    EXPECT_NE(nullptr, m_State->motionManager) << "the manager is made all the same";
}

TEST_F(NewInputSensorsTests, AnAccelerometerAloneRegistersOneDeviceWhoseReadingsFlowWhileEnabled)
{
    CMMotionManagerFake::Install(true, false, false);
    Start();
    Events();
    const std::vector<int32_t> accelerometers = DevicesWith("\"type\":\"Accelerometer\"");
    ASSERT_EQ(1u, accelerometers.size());
    EXPECT_TRUE(DevicesWith("\"type\":\"Gyroscope\"").empty());
    EXPECT_TRUE(DevicesWith("\"type\":\"Attitude\"").empty());
    const int32_t id = accelerometers[0];

    CMMotionManagerFake::FeedAccelerometer(CMAccelerometerData{ { 0.5, -1, 0.25 }, HostClock::SecondsSinceStartup() });
    EXPECT_TRUE(Events().empty()) << "nothing runs before ENBL";

    // Starts as neither 0 nor 1, so reading back 0 proves that the command wrote the byte.
    uint8_t active = 7;
    EXPECT_EQ(1, Command(id, kQueryEnabled, &active, 1));
    EXPECT_EQ(0, active);
    EXPECT_EQ(1, Command(id, kEnable));
    EXPECT_EQ(1, Command(id, kQueryEnabled, &active, 1));
    EXPECT_EQ(1, active);

    // Dated 0.125 s back so that the time check can tell the reading's own time from its arrival
    // time: an event stamped on arrival would land about 0.125 s above the upper bound, far beyond
    // the 1e-3 tolerance.
    const double taken = HostClock::SecondsSinceStartup() - 0.125;
    CMMotionManagerFake::FeedAccelerometer(CMAccelerometerData{ { 0.5, -1, 0.25 }, taken });
    // The engine clock's lead on the host clock, bracketed by two host readings: however long
    // the thread waits between the readings, the reading's time lies between.
    const double hostBefore = HostClock::SecondsSinceStartup();
    const double engine = GetTimeSinceStartup();
    const double hostAfter = HostClock::SecondsSinceStartup();
    const std::vector<RecordedEvent> events = Events();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(kInputEventState, events[0].header.type);
    // 20 bytes of header, 4 of format code, then x, y and z as 4-byte floats at 24, 28 and 32,
    // which ends at 36.
    EXPECT_EQ(36u, events[0].header.sizeInBytes);
    EXPECT_EQ(id, events[0].header.deviceId);
    EXPECT_EQ(InputFourCC('A', 'C', 'C', 'L'), Format(events[0]));
    EXPECT_FLOAT_EQ(0.5f, NewInputFieldAt<float>(events[0], 24));
    EXPECT_FLOAT_EQ(-1.0f, NewInputFieldAt<float>(events[0], 28)) << "no orientation compensation";
    EXPECT_FLOAT_EQ(0.25f, NewInputFieldAt<float>(events[0], 32));
    const double time = events[0].header.time; // a packed field: read by value
    // With engine 10.0, host readings 110.0 and 110.2 and a reading taken at 109.9, the event must
    // lie between 10.0 - 110.2 + 109.9 = 9.7 and 10.0 - 110.0 + 109.9 = 9.9, give or take a
    // millisecond.
    EXPECT_GE(time, engine - hostAfter + taken - 1e-3) << "the reading's time on the engine clock";
    EXPECT_LE(time, engine - hostBefore + taken + 1e-3) << "the reading's time on the engine clock";

    EXPECT_EQ(1, Command(id, kDisable));
    EXPECT_EQ(1, Command(id, kQueryEnabled, &active, 1));
    EXPECT_EQ(0, active);
    CMMotionManagerFake::FeedAccelerometer(CMAccelerometerData{ { 1, 1, 1 }, taken });
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(-1, Command(id, InputFourCC('N', 'O', 'P', 'E')));
}

// The sampling frequency commands check their buffers; only a finite frequency above 0 sets an
// interval.
TEST_F(NewInputSensorsTests, SamplingFrequencyCommands)
{
    CMMotionManagerFake::Install(true, false, false);
    Start();
    Events();
    // at() throws on an empty list, so a sensor that did not register fails the test here instead
    // of indexing past the end.
    const int32_t id = DevicesWith("\"type\":\"Accelerometer\"").at(0);
    CMMotionManager* manager = m_State->motionManager;

    // A frequency is a 4-byte float and does not fit in 2 bytes. The marker values would show a
    // partial write.
    uint8_t small[2] = { 0xAB, 0xCD };
    EXPECT_EQ(-1, Command(id, kGetFrequency, small, 2));
    EXPECT_EQ(0xAB, small[0]);
    EXPECT_EQ(0xCD, small[1]) << "nothing written";
    // Too large a buffer is refused too: the query wants exactly 1 byte.
    uint8_t flag[2] = {};
    EXPECT_EQ(-1, Command(id, kQueryEnabled, flag, 2));

    float frequency = 50.0f;
    EXPECT_EQ(1, Command(id, kSetFrequency, &frequency, 4));
    // The manager keeps an interval, not a frequency: 50 Hz is stored as 1 / 50 = 0.02 s, and
    // reading the frequency back gives 1 / 0.02 = 50.
    EXPECT_DOUBLE_EQ(0.02, manager->accelerometerUpdateInterval());
    float read = 0.0f;
    EXPECT_EQ(1, Command(id, kGetFrequency, &read, 4));
    EXPECT_FLOAT_EQ(50.0f, read);

    // NaN compares false with everything, so a test for "0 or less" would let it through. Infinity
    // is above 0 but would give an interval of 1 / infinity = 0.
    const float refused[] = { 0.0f, -0.0f, -10.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() };
    for (float value : refused)
    {
        frequency = value;
        EXPECT_EQ(-1, Command(id, kSetFrequency, &frequency, 4)) << value;
        // Still the interval set by the 50 Hz command, so a refused value changes nothing.
        EXPECT_DOUBLE_EQ(0.02, manager->accelerometerUpdateInterval()) << value;
    }
    EXPECT_EQ(-1, Command(id, kSetFrequency, &frequency, 8));
}

// One device-motion reading gives linear acceleration, attitude and gravity, in that order, at one
// time; a command to any of the three devices acts on device motion. Shut-down removes all five.
TEST_F(NewInputSensorsTests, DeviceMotionFeedsThreeDevicesAndShutDownRemovesEachSensor)
{
    // Without arguments the fake offers the accelerometer, the gyroscope and device motion, as the
    // lookups below require.
    CMMotionManagerFake::Install();
    Start();
    Events();
    ASSERT_EQ(1u, DevicesWith("\"type\":\"Gyroscope\"").size());
    const int32_t gravity = DevicesWith("\"type\":\"Gravity\"").at(0);
    const int32_t attitude = DevicesWith("\"type\":\"Attitude\"").at(0);
    const int32_t linear = DevicesWith("\"type\":\"LinearAcceleration\"").at(0);
    // Enabled through one id, queried through a second and disabled further down through the
    // third, which shows that the three share one running state.
    EXPECT_EQ(1, Command(attitude, kEnable));
    uint8_t active = 0;
    EXPECT_EQ(1, Command(gravity, kQueryEnabled, &active, 1));
    EXPECT_EQ(1, active);

    CMDeviceMotion motion;
    motion.attitude.quaternion = { 0.1, 0.2, 0.3, 0.9 };
    motion.gravity = { 0, -1, 0 };
    motion.userAcceleration = { 0.5, 0.25, 0.125 };
    motion.timestamp = HostClock::SecondsSinceStartup();
    CMMotionManagerFake::FeedDeviceMotion(motion);
    const std::vector<RecordedEvent> events = Events();
    ASSERT_EQ(3u, events.size());
    EXPECT_EQ(linear, events[0].header.deviceId);
    EXPECT_EQ(InputFourCC('L', 'A', 'C', 'C'), Format(events[0]));
    EXPECT_FLOAT_EQ(0.125f, NewInputFieldAt<float>(events[0], 32));
    EXPECT_EQ(attitude, events[1].header.deviceId);
    EXPECT_EQ(InputFourCC('A', 'T', 'T', 'D'), Format(events[1]));
    EXPECT_EQ(40u, events[1].header.sizeInBytes);
    // The quaternion's fourth component, w: 24 + 3 * 4 = 36. It makes this event 4 bytes longer
    // than the three-component ones.
    EXPECT_FLOAT_EQ(0.9f, NewInputFieldAt<float>(events[1], 36));
    EXPECT_EQ(gravity, events[2].header.deviceId);
    EXPECT_EQ(InputFourCC('G', 'R', 'V', ' '), Format(events[2]));
    EXPECT_EQ(36u, events[2].header.sizeInBytes);
    EXPECT_FLOAT_EQ(-1.0f, NewInputFieldAt<float>(events[2], 28));
    const double times[] = { events[0].header.time, events[1].header.time, events[2].header.time };
    // Compared exactly, because the clock conversion reads both clocks on each call: three
    // separate conversions could differ slightly, one shared by the events cannot.
    EXPECT_EQ(times[0], times[1]);
    EXPECT_EQ(times[0], times[2]);

    const int32_t accelerometer = DevicesWith("\"type\":\"Accelerometer\"").at(0);
    const int32_t gyroscope = DevicesWith("\"type\":\"Gyroscope\"").at(0);
    EXPECT_EQ(1, Command(linear, kDisable));
    CMMotionManagerFake::FeedDeviceMotion(motion);
    Stop();
    const std::vector<RecordedEvent> removals = Events();
    std::vector<int32_t> removed;
    for (const RecordedEvent& event : removals)
    {
        EXPECT_EQ(kInputEventDeviceRemoved, event.header.type) << "a stopped sensor sends nothing more";
        removed.push_back(event.header.deviceId);
    }
    // Comparing the whole list checks order and count too, so a repeated or missing removal fails.
    // The touch screen and the other devices registered at start-up send no removal.
    EXPECT_EQ((std::vector<int32_t>{ accelerometer, gyroscope, gravity, attitude, linear }), removed);
}

// A reading queued before shut-down is dropped with its device.
TEST_F(NewInputSensorsTests, AReadingQueuedBeforeShutDownIsDropped)
{
    CMMotionManagerFake::Install();
    Start();
    Events();
    const int32_t id = DevicesWith("\"type\":\"Gyroscope\"").at(0);
    EXPECT_EQ(1, Command(id, kEnable));
    // Events is not called between this feed and Stop, so the reading is still waiting when its
    // device is removed.
    CMMotionManagerFake::FeedGyro(CMGyroData{ { 1, 2, 3 }, HostClock::SecondsSinceStartup() });
    Stop();
    for (const RecordedEvent& event : Events())
        EXPECT_EQ(kInputEventDeviceRemoved, event.header.type);
}
