#pragma once
// The new input system's motion sensors: five devices ("Accelerometer", "Gyroscope", "Gravity",
// "Attitude", "LinearAcceleration") served by three device objects over one motion manager of
// their own. A sensor runs only between the engine's "ENBL" and "DSBL" commands; its readings
// arrive on the main queue and are queued as state events at once, with no orientation
// compensation. Main thread.

#include "Player/Input/NativeInputSystem.h"

#include <cstdint>

class CMMotionManager;
struct CMAccelerometerData;
struct CMDeviceMotion;
struct CMGyroData;
struct NewInputState;

namespace iphone
{
namespace NewInput
{
    constexpr uint32_t kSensorEventSize = 36;
    constexpr uint32_t kAttitudeEventSize = 40;

    // The commands every sensor device answers (1 handled, -1 not): "DSBL", "ENBL", "QENB"
    // (1 byte: active), "SMPL" (float32 frequency written), "SSPL" (float32 frequency read; only
    // a finite one above 0 is taken).
    class SensorDevice : public InputDeviceCallbacks
    {
    public:
        int64_t IOCTL(uint32_t code, void* buffer, int32_t bufferSize) override;
        void OnPoll() override {}
        bool NeedsPolling() override { return false; }
        ~SensorDevice() override;

    protected:
        explicit SensorDevice(CMMotionManager* manager);
        virtual void Start() = 0;
        virtual void Stop() = 0;
        virtual bool IsActive() const = 0;
        virtual double UpdateInterval() const = 0;
        virtual void SetUpdateInterval(double seconds) = 0;

        CMMotionManager* m_Manager; // retained
    };

    class AccelerometerDevice : public SensorDevice
    {
    public:
        explicit AccelerometerDevice(CMMotionManager* manager);
        ~AccelerometerDevice() override;
        int32_t DeviceId() const { return m_DeviceId; }

    private:
        void Start() override;
        void Stop() override;
        bool IsActive() const override;
        double UpdateInterval() const override;
        void SetUpdateInterval(double seconds) override;
        void OnReading(const CMAccelerometerData& data);

        int32_t m_DeviceId;
        alignas(8) uint8_t m_Event[kSensorEventSize] = {};
    };

    class GyroscopeDevice : public SensorDevice
    {
    public:
        explicit GyroscopeDevice(CMMotionManager* manager);
        ~GyroscopeDevice() override;
        int32_t DeviceId() const { return m_DeviceId; }

    private:
        void Start() override;
        void Stop() override;
        bool IsActive() const override;
        double UpdateInterval() const override;
        void SetUpdateInterval(double seconds) override;
        void OnReading(const CMGyroData& data);

        int32_t m_DeviceId;
        alignas(8) uint8_t m_Event[kSensorEventSize] = {};
    };

    // Gravity, attitude and linear acceleration from one device-motion reading; the three devices'
    // commands act on device motion alike.
    class MotionDevice : public SensorDevice
    {
    public:
        explicit MotionDevice(CMMotionManager* manager);
        ~MotionDevice() override;
        int32_t GravityDeviceId() const { return m_GravityId; }
        int32_t AttitudeDeviceId() const { return m_AttitudeId; }
        int32_t LinearAccelerationDeviceId() const { return m_LinearAccelerationId; }

    private:
        void Start() override;
        void Stop() override;
        bool IsActive() const override;
        double UpdateInterval() const override;
        void SetUpdateInterval(double seconds) override;
        void OnReading(const CMDeviceMotion& motion);

        int32_t m_GravityId, m_AttitudeId, m_LinearAccelerationId;
        alignas(8) uint8_t m_GravityEvent[kSensorEventSize] = {};
        alignas(8) uint8_t m_AttitudeEvent[kAttitudeEventSize] = {};
        alignas(8) uint8_t m_LinearAccelerationEvent[kSensorEventSize] = {};
    };
}
}

// Start-up: the motion manager, and a device object for each sensor the manager has.
void NewInputCreateSensors(NewInputState& state);
// Shut-down: each device object reports its devices removed and stops; then the manager goes.
void NewInputDestroySensors(NewInputState& state);
