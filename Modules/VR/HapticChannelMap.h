#pragma once
// HapticChannelMap: the haptics of the legacy VR device's controllers, one state per device id.
// An impulse goes to the plug-in's impulse entry, or (without one) is rendered into the
// channel's buffer at constant amplitude; buffers are streamed to the plug-in each frame in
// pieces that fit its free space. Durations that are not finite or not above 0 are refused, and
// a rendered impulse is at most the device's buffer size. Main thread.

#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct VRDeviceContext;

// Filled by the plug-in's getHapticCapabilities (20 bytes).
struct HapticCapabilities
{
    uint32_t numChannels;
    uint8_t supportsImpulse;
    uint8_t supportsBuffer;
    uint32_t bufferFrequencyHz;
    uint32_t bufferMaxSize;     // bytes
    uint32_t bufferOptimalSize; // bytes
};
static_assert(sizeof(HapticCapabilities) == 20, "the plug-in fills 20 bytes");

// Filled by the plug-in's getHapticBufferState.
struct HapticBufferState
{
    uint32_t available;
    uint32_t queued;
};

// The haptics entries of the device context, as the map calls them.
typedef int32_t (*VRSendHapticImpulse)(uint32_t deviceId, int32_t channel, float amplitude, float duration);
typedef void (*VRSendHapticBuffer)(uint32_t deviceId, int32_t channel, const uint8_t* bytes, uint32_t byteCount);
typedef void (*VRStopHaptics)(uint32_t deviceId);
typedef uint8_t (*VRGetHapticCapabilities)(uint32_t deviceId, HapticCapabilities* out);
typedef void (*VRGetHapticBufferState)(uint32_t deviceId, int32_t channel, HapticBufferState* out);

class HapticChannelMap
{
public:
    explicit HapticChannelMap(const VRDeviceContext* context);
    ~HapticChannelMap();
    HapticChannelMap(const HapticChannelMap&) = delete;
    HapticChannelMap& operator=(const HapticChannelMap&) = delete;

    // Only devices that support impulses or buffers are registered.
    bool InitDevice(uint32_t deviceId);
    bool GetCapabilities(uint32_t deviceId, HapticCapabilities& out) const;
    // amplitude 0..1 (clamped), duration in seconds.
    bool SendImpulse(uint32_t deviceId, int32_t channel, float amplitude, float duration);
    bool SendBuffer(uint32_t deviceId, int32_t channel, const uint8_t* bytes, uint32_t count);
    // The channel's queued bytes.
    bool GetChannelBuffer(uint32_t deviceId, int32_t channel, dynamic_array<uint8_t>& out) const;
    // The channel's queued and sent byte counts.
    bool GetChannelState(uint32_t deviceId, int32_t channel, uint32_t& length, uint32_t& position) const;
    void Stop(uint32_t deviceId);
    // Once a frame: pieces of every unsent buffer, within the plug-in's free space.
    void StreamBuffers();

    bool IsPlaying(uint32_t deviceId) const;

private:
    // Bounds on what a plug-in's capabilities make us hold: channels per device, and the samples
    // reserved up front per channel (more are taken when a buffer needs them).
    static constexpr uint32_t kMaxChannels = 64;
    static constexpr uint32_t kMaxReservedSamples = 65536;

    struct Channel
    {
        dynamic_array<uint8_t> data{kMemVR};
        uint32_t length = 0;
        uint32_t position = 0;
    };
    struct DeviceState
    {
        HapticCapabilities capabilities = {};
        dynamic_array<Channel> channels{kMemVR};
        bool playing = false;
    };

    DeviceState* Find(uint32_t deviceId) const;
    Channel* FindChannel(uint32_t deviceId, int32_t channel) const;
    bool FetchCapabilities(uint32_t deviceId, HapticCapabilities& out) const;

    core::hash_map<int, DeviceState*> m_Devices{kMemVR};
    const VRDeviceContext* m_Context;
    // Set while StreamBuffers calls the plug-in: the destructor marks it.
    bool* m_DestroyedFlag = nullptr;
};
