/*
 * Feeds Core Motion readings into the native input queue as state events. Each sensor object
 * registers its device or devices and prepares their event buffers when it is created, but
 * readings start only once an enable command arrives through IOCTL. From then on the motion
 * manager calls back on the main queue, and each reading is written into the prepared buffer and
 * queued. The sensors share one motion manager, each holding its own reference to it, and
 * destroying a sensor removes its devices and stops its updates.
 */
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputSensors.h"

#include "Player/Input/InputEventHeader.h"
#include "Platform/CoreMotion/CMMotionManager.h"
#include "Platform/Foundation/NSOperationQueue.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputState.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <cmath>
#include <cstring>

namespace iphone
{
namespace NewInput
{
    namespace
    {
        constexpr uint32_t kCommandDisable = InputFourCC('D', 'S', 'B', 'L');
        constexpr uint32_t kCommandEnable = InputFourCC('E', 'N', 'B', 'L');
        constexpr uint32_t kCommandQueryEnabled = InputFourCC('Q', 'E', 'N', 'B');
        constexpr uint32_t kCommandGetSamplingFrequency = InputFourCC('S', 'M', 'P', 'L');
        constexpr uint32_t kCommandSetSamplingFrequency = InputFourCC('S', 'S', 'P', 'L');

        // The sensor object passes itself as callbacks, which is how commands for the device reach
        // its IOCTL. It has to stay alive until the device is removed.
        int32_t RegisterSensor(const char* type, InputDeviceCallbacks* callbacks)
        {
            return NativeInputSystem::RegisterDeviceFromFields("iOS", type, "", "", "", "", callbacks);
        }

        // Writes the parts that stay the same for the device's whole life; the time and the values
        // are filled in at each reading.
        void PrepareEvent(uint8_t* event, uint32_t size, int32_t deviceId, uint32_t format)
        {
            InputEventHeader header = { kInputEventState, uint16_t(size), uint16_t(deviceId), 0, 0.0 };
            std::memcpy(event, &header, sizeof(header));
            PutInputEventField(event, 20, format);
        }

        // Works for any reading with x, y and z. The values are narrowed to float and go to bytes
        // 24, 28 and 32, after the format code at 20; the time replaces the header's 0 at byte 12.
        template<class Vector>
        void QueueVector(uint8_t* event, const Vector& value, double time)
        {
            PutInputEventField(event, 12, time);
            PutInputEventField(event, 24, float(value.x));
            PutInputEventField(event, 28, float(value.y));
            PutInputEventField(event, 32, float(value.z));
            NativeInputSystem::QueueEvent(event);
        }
    }

    SensorDevice::SensorDevice(CMMotionManager* manager) : m_Manager(manager)
    {
        // Keeps the shared manager alive for as long as this sensor exists, whatever the state
        // does with its own reference.
        m_Manager->retain();
    }

    // Runs after the derived destructor, which still needs the manager for its Stop.
    SensorDevice::~SensorDevice()
    {
        NSReleaseAndClear(m_Manager);
    }

    // Returns 1 when the command was carried out, and -1 for an unknown code, a buffer of the
    // wrong size or a value that cannot be used. The work goes through the virtual methods, so one
    // switch serves each kind of sensor.
    int64_t SensorDevice::IOCTL(uint32_t code, void* buffer, int32_t bufferSize)
    {
        switch (code)
        {
        case kCommandDisable: Stop(); return 1;
        case kCommandEnable: Start(); return 1;
        case kCommandQueryEnabled:
            // The answer is exactly one byte, 0 or 1.
            if (bufferSize != 1 || buffer == nullptr)
                return -1;
            *static_cast<uint8_t*>(buffer) = IsActive() ? 1 : 0;
            return 1;
        case kCommandGetSamplingFrequency:
        {
            if (bufferSize != 4 || buffer == nullptr)
                return -1;
            // The manager keeps an interval in seconds while script code deals in readings per
            // second: 0.02 becomes 50.
            const float frequency = float(1.0 / UpdateInterval());
            // Copied bytewise, since the caller's buffer need not be aligned for a float.
            std::memcpy(buffer, &frequency, sizeof(frequency));
            return 1;
        }
        case kCommandSetSamplingFrequency:
        {
            if (bufferSize != 4 || buffer == nullptr)
                return -1;
            float frequency;
            std::memcpy(&frequency, buffer, sizeof(frequency));
            // Script code may send 0, a negative value or NaN: no interval can come of those.
            if (!std::isfinite(frequency) || frequency <= 0.0f)
                return -1;
            // 50 readings per second become an interval of 0.02 seconds.
            SetUpdateInterval(1.0 / double(frequency));
            return 1;
        }
        default: return -1;
        }
    }

    // --- Accelerometer ---

    AccelerometerDevice::AccelerometerDevice(CMMotionManager* manager) : SensorDevice(manager)
    {
        // The id has to exist before the event is prepared, because its header carries it.
        m_DeviceId = RegisterSensor("Accelerometer", this);
        PrepareEvent(m_Event, kSensorEventSize, m_DeviceId, InputFourCC('A', 'C', 'C', 'L'));
    }

    AccelerometerDevice::~AccelerometerDevice()
    {
        NativeInputSystem::RemoveDevice(m_DeviceId, -1.0);
        // Called here and not in the base destructor, where a virtual call would no longer reach
        // this class's version.
        Stop();
    }

    void AccelerometerDevice::Start()
    {
        // Stopping clears the handler before this object goes, so it never outlives it.
        m_Manager->startAccelerometerUpdatesToQueue(NSOperationQueue::mainQueue(), [this](const CMAccelerometerData* data) {
            // A callback without data, as Core Motion makes when it reports an error, queues
            // nothing.
            if (data != nullptr)
                OnReading(*data);
        });
    }

    void AccelerometerDevice::Stop() { m_Manager->stopAccelerometerUpdates(); }
    bool AccelerometerDevice::IsActive() const { return m_Manager->isAccelerometerActive(); }
    double AccelerometerDevice::UpdateInterval() const { return m_Manager->accelerometerUpdateInterval(); }
    void AccelerometerDevice::SetUpdateInterval(double seconds) { m_Manager->setAccelerometerUpdateInterval(seconds); }

    void AccelerometerDevice::OnReading(const CMAccelerometerData& data)
    {
        // Stamped with the time the reading was taken, converted to input time, so a wait on the
        // main queue does not shift it.
        QueueVector(m_Event, data.acceleration, NewInputTimeFromSystem(data.timestamp));
    }

    // --- Gyroscope ---

    GyroscopeDevice::GyroscopeDevice(CMMotionManager* manager) : SensorDevice(manager)
    {
        // Same order as for the accelerometer: the id first, then the event that holds it.
        m_DeviceId = RegisterSensor("Gyroscope", this);
        PrepareEvent(m_Event, kSensorEventSize, m_DeviceId, InputFourCC('G', 'Y', 'R', 'O'));
    }

    GyroscopeDevice::~GyroscopeDevice()
    {
        NativeInputSystem::RemoveDevice(m_DeviceId, -1.0);
        // Ends the updates whose handler holds this object's address.
        Stop();
    }

    void GyroscopeDevice::Start()
    {
        // The main queue again, so m_Event is filled on the same thread as the other sensors'
        // buffers.
        m_Manager->startGyroUpdatesToQueue(NSOperationQueue::mainQueue(), [this](const CMGyroData* data) {
            if (data != nullptr)
                OnReading(*data);
        });
    }

    void GyroscopeDevice::Stop() { m_Manager->stopGyroUpdates(); }
    bool GyroscopeDevice::IsActive() const { return m_Manager->isGyroActive(); }
    double GyroscopeDevice::UpdateInterval() const { return m_Manager->gyroUpdateInterval(); }
    void GyroscopeDevice::SetUpdateInterval(double seconds) { m_Manager->setGyroUpdateInterval(seconds); }

    void GyroscopeDevice::OnReading(const CMGyroData& data)
    {
        // The rotation rate is in radians per second and is passed on without conversion.
        QueueVector(m_Event, data.rotationRate, NewInputTimeFromSystem(data.timestamp));
    }

    // --- Device motion ---

    MotionDevice::MotionDevice(CMMotionManager* manager) : SensorDevice(manager)
    {
        // One object serves three devices, because a single motion reading holds the data of all
        // three. They share its callbacks, so enabling, disabling or setting the frequency through
        // one of them acts on the other two as well.
        m_GravityId = RegisterSensor("Gravity", this);
        m_AttitudeId = RegisterSensor("Attitude", this);
        m_LinearAccelerationId = RegisterSensor("LinearAcceleration", this);
        PrepareEvent(m_GravityEvent, kSensorEventSize, m_GravityId, InputFourCC('G', 'R', 'V', ' '));
        // The attitude is a quaternion with four values, so its event has a size of its own.
        PrepareEvent(m_AttitudeEvent, kAttitudeEventSize, m_AttitudeId, InputFourCC('A', 'T', 'T', 'D'));
        PrepareEvent(m_LinearAccelerationEvent, kSensorEventSize, m_LinearAccelerationId, InputFourCC('L', 'A', 'C', 'C'));
    }

    MotionDevice::~MotionDevice()
    {
        // All three devices go before the one stop that ends their common updates.
        NativeInputSystem::RemoveDevice(m_GravityId, -1.0);
        NativeInputSystem::RemoveDevice(m_AttitudeId, -1.0);
        NativeInputSystem::RemoveDevice(m_LinearAccelerationId, -1.0);
        Stop();
    }

    void MotionDevice::Start()
    {
        m_Manager->startDeviceMotionUpdatesToQueue(NSOperationQueue::mainQueue(), [this](const CMDeviceMotion* motion) {
            if (motion != nullptr)
                OnReading(*motion);
        });
    }

    void MotionDevice::Stop() { m_Manager->stopDeviceMotionUpdates(); }
    bool MotionDevice::IsActive() const { return m_Manager->isDeviceMotionActive(); }
    double MotionDevice::UpdateInterval() const { return m_Manager->deviceMotionUpdateInterval(); }
    void MotionDevice::SetUpdateInterval(double seconds) { m_Manager->setDeviceMotionUpdateInterval(seconds); }

    void MotionDevice::OnReading(const CMDeviceMotion& motion)
    {
        // The three events of a reading share this time, so they can be matched with each other.
        const double time = NewInputTimeFromSystem(motion.timestamp);
        const CMQuaternion& attitude = motion.attitude.quaternion;
        // Written out field by field because QueueVector has no place for w, which goes to byte
        // 36.
        PutInputEventField(m_AttitudeEvent, 12, time);
        PutInputEventField(m_AttitudeEvent, 24, float(attitude.x));
        PutInputEventField(m_AttitudeEvent, 28, float(attitude.y));
        PutInputEventField(m_AttitudeEvent, 32, float(attitude.z));
        PutInputEventField(m_AttitudeEvent, 36, float(attitude.w));
        // The reading is queued as linear acceleration, then attitude, then gravity.
        QueueVector(m_LinearAccelerationEvent, motion.userAcceleration, time);
        NativeInputSystem::QueueEvent(m_AttitudeEvent);
        QueueVector(m_GravityEvent, motion.gravity, time);
    }
}
}

void NewInputCreateSensors(NewInputState& state)
{
    // This first reference belongs to the state. Each sensor created below adds its own, so with
    // all three there are four.
    CMMotionManager* manager = new CMMotionManager();
    state.motionManager = manager;
    // A sensor the hardware lacks gets no object and registers no device, so code that uses these
    // pointers has to check them for null.
    if (manager->isAccelerometerAvailable())
        state.accelerometer = TRELM_NEW(iphone::NewInput::AccelerometerDevice, kMemInput)(manager);
    if (manager->isGyroAvailable())
        state.gyroscope = TRELM_NEW(iphone::NewInput::GyroscopeDevice, kMemInput)(manager);
    if (manager->isDeviceMotionAvailable())
        state.motion = TRELM_NEW(iphone::NewInput::MotionDevice, kMemInput)(manager);
}

// The sensors go first, each stopping its updates and giving up its reference; the state's own
// reference to the manager goes last.
void NewInputDestroySensors(NewInputState& state)
{
    TRELM_DELETE(state.accelerometer, kMemInput);
    state.accelerometer = nullptr;
    TRELM_DELETE(state.gyroscope, kMemInput);
    state.gyroscope = nullptr;
    TRELM_DELETE(state.motion, kMemInput);
    state.motion = nullptr;
    NSReleaseAndClear(state.motionManager);
}
