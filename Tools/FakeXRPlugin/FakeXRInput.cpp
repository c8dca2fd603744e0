/*
 * Registers an input subsystem with the engine and answers its calls for a head and two hands from
 * values held in memory. Load finds the interface and hands over the lifecycle; Initialize then
 * registers the provider through which the engine ticks, describes, reads and commands the
 * devices. The exported functions write the atomics that UpdateState copies into the engine's
 * state. A separate churn thread may be queueing connections meanwhile, so Stop and Shutdown both
 * join it.
 */
#include "Tools/FakeXRPlugin/FakeXRInput.h"

#include "Modules/XR/Subsystems/Input/XRInputInterface.h"
#include "Modules/XR/Tracing/XRTrace.h"
#include "Modules/XR/XRInterfaceGUIDs.h"
#include "Runtime/PluginInterface/PluginInterface.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#define FAKE_XR_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
    enum : uint32_t
    {
        // Ids 1 to 3 double as indices into s_Values, which is why kDeviceSlots is 4. Device 100
        // lies outside the array and has no stored values.
        kHead = 1,
        kLeftHand = 2,
        kRightHand = 3,
        kChurnDevice = 100,
        kDeviceSlots = 4,
    };

    // Feature indices, in the order FillDeviceDefinition adds them.
    enum : uint32_t
    {
        // AddTracking adds 0 to 3 and Fill adds 4 to 6 after it, so a feature inserted in either
        // place shifts the numbers UpdateState writes to.
        kPosition = 0,
        kRotation = 1,
        kIsTracked = 2,
        kTrackingState = 3,
        kTrigger = 4,
        kStick = 5,
        kButton = 6,
    };

    // The 20-byte capabilities record of the haptics commands.
    struct HapticCapabilities
    {
        uint32_t numChannels;
        uint8_t supportsImpulse;
        uint8_t supportsBuffer;
        uint32_t bufferFrequencyHz;
        uint32_t bufferMaxSize;
        uint32_t bufferOptimalSize;
    };
    // The two one-byte flags leave 2 bytes of padding before bufferFrequencyHz: 4 + 1 + 1 + 2 + 12
    // = 20. Command compares the caller's size with this and copies the record whole.
    static_assert(sizeof(HapticCapabilities) == 20, "20 bytes");
    constexpr uint32_t kHapticCapabilitiesCommand = 0x58484330; // "XHC0"
    constexpr uint32_t kHapticImpulseCommand = 0x58484930;      // "XHI0"

    // Each value is atomic on its own; the two stick axes are not stored as one pair.
    struct DeviceValues
    {
        std::atomic<float> trigger{0};
        std::atomic<float> stickX{0};
        std::atomic<float> stickY{0};
        std::atomic<bool> button{false};
    };

    const XRInputInterface* s_Input = nullptr;
    const XRTraceInterface* s_Trace = nullptr;
    XRSubsystemHandle s_Handle = nullptr;
    DeviceValues s_Values[kDeviceSlots];
    std::atomic<uint32_t> s_Impulses{0};
    // The trigger of the right hand rises to 1 on this Tick (frame), 0 for never.
    uint32_t s_TriggerFrame = 0;
    uint32_t s_Ticks = 0;

    // Guards s_Churn, both the thread object and the decision to start a new one.
    std::mutex s_ChurnMutex;
    std::thread s_Churn;

    void Trace(const char* text)
    {
        if (s_Trace != nullptr)
            s_Trace->Trace(3, "FakeInput %s\n", text);
    }

    // Waits for the run to finish its full count, as nothing cancels it early. The churn thread
    // never takes s_ChurnMutex, so joining under the lock cannot deadlock on it. With no thread
    // this returns at once.
    void StopChurn()
    {
        std::lock_guard<std::mutex> lock(s_ChurnMutex);
        if (s_Churn.joinable())
            s_Churn.join();
    }

    int32_t Tick(XRSubsystemHandle, void*)
    {
        // Counted before the comparison, so the first Tick is 1: with s_TriggerFrame 3 the trigger
        // rises on the third Tick after Initialize and stays up until FakeXRInput_SetTrigger
        // changes it.
        ++s_Ticks;
        if (s_TriggerFrame != 0 && s_Ticks == s_TriggerFrame)
            s_Values[kRightHand].trigger = 1.0f;
        return 0;
    }

    // The number before each usage goes with the setter UpdateState calls for that feature: 5 with
    // SetAxis3DValue, 6 with SetRotationValue, 1 with SetBinaryValue, 2 with
    // SetDiscreteStateValue. Change both together.
    void AddTracking(TrelmXRInputDeviceDefinition* definition)
    {
        s_Input->AddFeatureWithUsage(definition, "Position", 5, "DevicePosition");
        s_Input->AddFeatureWithUsage(definition, "Rotation", 6, "DeviceRotation");
        s_Input->AddFeatureWithUsage(definition, "IsTracked", 1, "IsTracked");
        s_Input->AddFeatureWithUsage(definition, "TrackingState", 2, "TrackingState");
    }

    int32_t Fill(XRSubsystemHandle, void*, uint32_t id, TrelmXRInputDeviceDefinition* definition)
    {
        s_Input->SetManufacturer(definition, "FakeXR");
        switch (id)
        {
            case kHead:
                s_Input->SetName(definition, "FakeHead");
                s_Input->SetSerialNumber(definition, "head-1");
                s_Input->SetRole(definition, 1);
                AddTracking(definition);
                // A second usage on the features just added, not new ones: the centre eye reads
                // the same pose as the device, and the indices stay as they are.
                s_Input->AddUsage(definition, kPosition, "CenterEyePosition");
                s_Input->AddUsage(definition, kRotation, "CenterEyeRotation");
                return 0;
            case kLeftHand:
            case kRightHand:
            case kChurnDevice:
                s_Input->SetName(definition, id == kLeftHand ? "FakeLeftHand" : id == kRightHand ? "FakeRightHand" : "FakeTracker");
                s_Input->SetSerialNumber(definition, id == kLeftHand ? "left-1" : id == kRightHand ? "right-1" : "tracker-1");
                s_Input->SetRole(definition, id == kLeftHand ? 2 : id == kRightHand ? 3 : 6);
                AddTracking(definition);
                s_Input->AddFeatureWithUsage(definition, "Trigger", 3, "Trigger");
                s_Input->AddFeatureWithUsage(definition, "Primary2DAxis", 4, "Primary2DAxis");
                s_Input->AddFeatureWithUsage(definition, "PrimaryButton", 1, "PrimaryButton");
                return 0;
            default:
                return 1;
        }
    }

    int32_t UpdateState(XRSubsystemHandle, void*, uint32_t id, uint32_t, XRInputDeviceState* state)
    {
        const float height = id == kHead ? 1.6f : 1.0f;
        const float side = id == kLeftHand ? -0.2f : id == kRightHand ? 0.2f : 0.0f;
        s_Input->SetAxis3DValue(state, kPosition, side, height, 0.0f);
        s_Input->SetRotationValue(state, kRotation, 0, 0, 0, 1);
        s_Input->SetBinaryValue(state, kIsTracked, 1);
        s_Input->SetDiscreteStateValue(state, kTrackingState, 3);
        // The head declares no controls, and device 100 declares them but has no slot: indexing
        // s_Values with 100 would run past its end.
        if (id == kHead || id >= kDeviceSlots)
            return 0;
        const DeviceValues& values = s_Values[id];
        s_Input->SetAxis1DValue(state, kTrigger, values.trigger);
        s_Input->SetAxis2DValue(state, kStick, values.stickX, values.stickY);
        s_Input->SetBinaryValue(state, kButton, values.button ? 1 : 0);
        return 0;
    }

    int32_t Command(XRSubsystemHandle, void*, uint32_t command, uint64_t deviceId, void* data, uint32_t size)
    {
        const uint32_t id = uint32_t(deviceId);
        // Haptics belong to the hands alone; the head and the churn device get 1, as does an
        // unknown command.
        if (id != kLeftHand && id != kRightHand)
            return 1;
        // The size must match exactly, so a buffer of 16 or 24 bytes is refused rather than partly
        // filled.
        if (command == kHapticCapabilitiesCommand && size == sizeof(HapticCapabilities) && data != nullptr)
        {
            const HapticCapabilities capabilities = {1, 1, 1, 320, 1024, 32};
            memcpy(data, &capabilities, sizeof(capabilities));
            return 0;
        }
        // An impulse is only counted; its data and size are not looked at.
        if (command == kHapticImpulseCommand)
        {
            ++s_Impulses;
            return 0;
        }
        return 1;
    }

    int32_t Initialize(XRSubsystemHandle handle, void*)
    {
        const XRInputProvider provider = {nullptr, &Tick, &Fill, &UpdateState, &Command};
        s_Handle = handle;
        // The trigger frame counts anew from each Initialize, while s_Values and s_Impulses carry
        // over.
        s_Ticks = 0;
        Trace("Initialize");
        return s_Input->RegisterInputProvider(handle, &provider);
    }

    int32_t Start(XRSubsystemHandle handle, void*)
    {
        Trace("Start");
        for (uint32_t id : {kHead, kLeftHand, kRightHand})
            s_Input->DeviceConnected(handle, id);
        return 0;
    }

    // The churn thread may still be queueing: it ends before the subsystem stops.
    void Stop(XRSubsystemHandle handle, void*)
    {
        Trace("Stop");
        StopChurn();
        for (uint32_t id : {kHead, kLeftHand, kRightHand})
            s_Input->DeviceDisconnected(handle, id);
    }

    void Shutdown(XRSubsystemHandle, void*)
    {
        Trace("Shutdown");
        // s_Handle stays set after Stop, so a run may have begun since; it is joined here too.
        // Clearing the handle afterwards makes FakeXRInput_StartChurn refuse.
        StopChurn();
        s_Handle = nullptr;
    }
}

namespace FakeXRInput
{
void Load(const PluginInterfaceRegistryTable* registry, const XRTraceInterface* trace)
{
    s_Trace = trace;
    s_Input = registry != nullptr ? static_cast<const XRInputInterface*>(registry->LookUpInterfaceByHalves(kXRInputInterfaceGUID.high, kXRInputInterfaceGUID.low))
                                  : nullptr;
    // Without the interface no lifecycle is registered, so the callbacks, which use s_Input
    // unchecked, are not handed to the engine.
    if (s_Input == nullptr)
        return;
    // Text that is not a number parses as 0, which leaves the trigger alone.
    if (const char* frame = getenv("FAKEXR_TRIGGER_FRAME"))
        s_TriggerFrame = uint32_t(strtoul(frame, nullptr, 10));
    const XRLifecycleProvider lifecycle = {nullptr, &Initialize, &Start, &Stop, &Shutdown};
    // Quiet unless the manifest lists the descriptor (a bundle without it refuses the id).
    if (s_Input->RegisterLifecycleProvider("FakeXR", kDescriptorId, &lifecycle) == 0 && s_Trace != nullptr)
        s_Trace->Trace(3, "FakeXR registered %s: 0\n", kDescriptorId);
}
}

// The side channel of the tests: values of the hands (2 left, 3 right) read at the next update.
FAKE_XR_EXPORT void FakeXRInput_SetTrigger(uint32_t device, float value)
{
    // Ids from 4 up, the churn device's 100 among them, are ignored.
    if (device < kDeviceSlots)
        s_Values[device].trigger = value;
}

FAKE_XR_EXPORT void FakeXRInput_SetStick(uint32_t device, float x, float y)
{
    if (device < kDeviceSlots)
    {
        s_Values[device].stickX = x;
        s_Values[device].stickY = y;
    }
}

FAKE_XR_EXPORT void FakeXRInput_SetButton(uint32_t device, bool pressed)
{
    if (device < kDeviceSlots)
        s_Values[device].button = pressed;
}

FAKE_XR_EXPORT uint32_t FakeXRInput_ImpulseCount()
{
    return s_Impulses;
}

// Connects and disconnects device 100 count times from a thread of the plug-in's own; false
// when no subsystem is up or a run is under way.
FAKE_XR_EXPORT bool FakeXRInput_StartChurn(uint32_t count)
{
    std::lock_guard<std::mutex> lock(s_ChurnMutex);
    // A thread that has finished its loop stays joinable until joined, so a second run needs
    // FakeXRInput_WaitChurn, or the subsystem's Stop, in between.
    if (s_Handle == nullptr || s_Churn.joinable())
        return false;
    // The thread keeps its own copy of the handle and never reads s_Handle, which Shutdown clears.
    const XRSubsystemHandle handle = s_Handle;
    s_Churn = std::thread([handle, count] {
        for (uint32_t i = 0; i < count; ++i)
        {
            s_Input->DeviceConnected(handle, kChurnDevice);
            s_Input->DeviceDisconnected(handle, kChurnDevice);
        }
    });
    return true;
}

// Blocks until the current run has queued its last disconnection; after that a new run can start.
FAKE_XR_EXPORT void FakeXRInput_WaitChurn()
{
    StopChurn();
}
