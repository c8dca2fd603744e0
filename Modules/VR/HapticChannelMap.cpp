/*
 * Keeps one heap-allocated DeviceState per registered device id and moves haptic samples from
 * callers to the plug-in. InitDevice must succeed for an id before the other methods find anything
 * for it. SendImpulse and SendBuffer put bytes in a channel and rewind it, and StreamBuffers later
 * hands over the part between position and length. Equal length and position mean that nothing is
 * waiting, which is how both a drained and a stopped channel are expressed. The plug-in entries
 * are read from the shared context at each call, and a null entry counts as an absent feature.
 */
#include "Modules/VR/HapticChannelMap.h"

#include "Modules/VR/VRDeviceRecords.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    // The context holds its entries under one common type, so each is cast back to its real
    // signature before the call. A null entry stays null through the cast, which lets callers test
    // the typed pointer.
    template<class Function>
    Function EntryAs(VRDeviceContext::Entry entry)
    {
        return reinterpret_cast<Function>(entry);
    }
}

HapticChannelMap::HapticChannelMap(const VRDeviceContext* context)
    : m_Context(context)
{
}

HapticChannelMap::~HapticChannelMap()
{
    // The flag lives on the stack of a running StreamBuffers, so it outlives this object and tells
    // that call to stop touching members.
    if (m_DestroyedFlag != nullptr)
        *m_DestroyedFlag = true;
    for (const auto& entry : m_Devices)
        TRELM_DELETE(entry.value(), kMemVR);
}

HapticChannelMap::DeviceState* HapticChannelMap::Find(uint32_t deviceId) const
{
    const auto found = m_Devices.find(int(deviceId));
    return found != m_Devices.end() ? found.value() : nullptr;
}

// Gives nullptr for an unregistered device, a negative index or one past the end. The pointer aims
// into the channels array, so it is good only until the device is initialised again.
HapticChannelMap::Channel* HapticChannelMap::FindChannel(uint32_t deviceId, int32_t channel) const
{
    DeviceState* state = Find(deviceId);
    if (state == nullptr || channel < 0 || size_t(channel) >= state->channels.size())
        return nullptr;
    return &state->channels[size_t(channel)];
}

bool HapticChannelMap::FetchCapabilities(uint32_t deviceId, HapticCapabilities& out) const
{
    const VRGetHapticCapabilities get = EntryAs<VRGetHapticCapabilities>(m_Context->getHapticCapabilities);
    if (get == nullptr)
        return false;
    // Zeroed first, so a field that the plug-in leaves unwritten reads as 0 and not as garbage.
    out = HapticCapabilities{};
    return get(deviceId, &out) != 0;
}

bool HapticChannelMap::InitDevice(uint32_t deviceId)
{
    HapticCapabilities capabilities;
    // Refusal comes before the lookup, so a device that is already registered keeps its earlier
    // channels and capabilities when this fails.
    if (!FetchCapabilities(deviceId, capabilities) || (capabilities.supportsImpulse == 0 && capabilities.supportsBuffer == 0))
        return false;
    DeviceState* state = Find(deviceId);
    if (state == nullptr)
    {
        state = TRELM_NEW(DeviceState, kMemVR)();
        m_Devices.insert(int(deviceId), state);
    }
    // The plug-in's counts size memory: bounded, and a device initialised again gets its channels
    // anew rather than more of them.
    state->channels.clear();
    // A reported count of 200 gives 64 channels, and a bufferMaxSize of 1000000 reserves 65536
    // bytes in each.
    const uint32_t channels = std::min(capabilities.numChannels, kMaxChannels);
    for (uint32_t i = 0; i < channels; ++i)
    {
        Channel& channel = state->channels.emplace_back();
        if (capabilities.supportsBuffer != 0)
            channel.data.reserve(std::min(capabilities.bufferMaxSize, kMaxReservedSamples));
    }
    state->playing = false;
    state->capabilities = capabilities;
    return true;
}

bool HapticChannelMap::GetCapabilities(uint32_t deviceId, HapticCapabilities& out) const
{
    const DeviceState* state = Find(deviceId);
    if (state == nullptr)
        return false;
    out = state->capabilities;
    return true;
}

bool HapticChannelMap::SendImpulse(uint32_t deviceId, int32_t channel, float amplitude, float duration)
{
    Channel* record = FindChannel(deviceId, channel);
    if (record == nullptr)
        return false;
    // A duration from a command payload: not finite or not above 0 is refused (it would size
    // the rendered buffer), as is an amplitude that is not a number.
    if (!std::isfinite(duration) || !(duration > 0.0f) || std::isnan(amplitude))
        return false;
    // With an impulse entry the channel's buffer is left alone and the plug-in's nonzero answer
    // means success. The channel must still exist, as it was looked up above.
    if (const VRSendHapticImpulse impulse = EntryAs<VRSendHapticImpulse>(m_Context->sendHapticImpulse))
        return impulse(deviceId, channel, amplitude, duration) != 0;
    if (m_Context->sendHapticBuffer == nullptr)
        return false;
    HapticCapabilities capabilities;
    if (!FetchCapabilities(deviceId, capabilities))
        return false;
    // At 320 Hz, 0.1 s gives 32 samples of one byte each. The product is capped as a double before
    // the cast, because a very long duration would not fit in uint32_t.
    const double samples = std::floor(double(capabilities.bufferFrequencyHz) * double(duration));
    const uint32_t n = uint32_t(std::min(samples, double(capabilities.bufferMaxSize)));
    // The clamp keeps the product within 0..255 and the cast drops the fraction: 0.5 becomes 127
    // (from 127.5), and 2.0 becomes 255.
    const uint8_t value = uint8_t(int(std::clamp(amplitude, 0.0f, 1.0f) * 255.0f));
    if (!record->data.reserve(n))
        return false;
    record->data.resize_initialized(n, value);
    // Overwrites every byte, including those left from an earlier buffer. Rewinding position then
    // makes the new impulse replace whatever was still unsent.
    std::fill(record->data.begin(), record->data.end(), value);
    record->length = n;
    record->position = 0;
    return true;
}

bool HapticChannelMap::SendBuffer(uint32_t deviceId, int32_t channel, const uint8_t* bytes, uint32_t count)
{
    if (bytes == nullptr || count == 0)
        return false;
    Channel* record = FindChannel(deviceId, channel);
    // A failed reserve returns before length and position change, so the channel's earlier
    // contents stay queued.
    if (record == nullptr || !record->data.reserve(count))
        return false;
    record->data.resize_uninitialized(count);
    memcpy(record->data.data(), bytes, count);
    record->length = count;
    record->position = 0;
    return true;
}

bool HapticChannelMap::GetChannelBuffer(uint32_t deviceId, int32_t channel, dynamic_array<uint8_t>& out) const
{
    const Channel* record = FindChannel(deviceId, channel);
    if (record == nullptr)
        return false;
    // After Stop, length is 0 while data keeps its old size, so length decides how much is handed
    // out.
    const size_t length = std::min<size_t>(record->length, record->data.size());
    out.resize_uninitialized(length);
    if (length != 0)
        memcpy(out.data(), record->data.data(), length);
    return true;
}

bool HapticChannelMap::GetChannelState(uint32_t deviceId, int32_t channel, uint32_t& length, uint32_t& position) const
{
    const Channel* record = FindChannel(deviceId, channel);
    if (record == nullptr)
        return false;
    length = record->length;
    position = record->position;
    return true;
}

void HapticChannelMap::Stop(uint32_t deviceId)
{
    DeviceState* state = Find(deviceId);
    if (state == nullptr)
        return;
    if (state->capabilities.supportsBuffer != 0 && state->playing)
        for (Channel& channel : state->channels)
            channel.length = channel.position = 0;
    state->playing = false;
    if (const VRStopHaptics stop = EntryAs<VRStopHaptics>(m_Context->stopHaptics))
        stop(deviceId);
}

void HapticChannelMap::StreamBuffers()
{
    const VRSendHapticBuffer send = EntryAs<VRSendHapticBuffer>(m_Context->sendHapticBuffer);
    const VRGetHapticBufferState getState = EntryAs<VRGetHapticBufferState>(m_Context->getHapticBufferState);
    // Each plug-in call may unload the device (this map with it) or add and re-initialise
    // devices: the map is checked after every call, and devices and channels are found again.
    bool destroyed = false;
    // The previous flag is kept because a plug-in call may enter StreamBuffers again. The
    // destructor marks just the innermost flag.
    bool* const outer = m_DestroyedFlag;
    m_DestroyedFlag = &destroyed;
    // The ids are copied first, as a plug-in call can insert into m_Devices while this pass runs.
    // A device added meanwhile waits for the next pass.
    dynamic_array<int> ids(kMemTempAlloc);
    for (const auto& entry : m_Devices)
        ids.push_back(entry.key());
    for (const int id : ids)
    {
        const DeviceState* state = Find(uint32_t(id));
        if (state == nullptr || state->capabilities.supportsBuffer == 0)
            continue;
        bool sent = false;
        // The channel is looked up anew at each step, so the loop also ends correctly if the
        // device now has fewer channels.
        for (int32_t i = 0; Channel* channel = FindChannel(uint32_t(id), i); ++i)
        {
            if (channel->length == channel->position)
                continue;
            // Without a buffer-state entry the plug-in takes a whole buffer at once.
            uint32_t space = UINT32_MAX;
            if (getState != nullptr)
            {
                HapticBufferState buffer = {0, 0};
                getState(uint32_t(id), i, &buffer);
                if (destroyed)
                    break;
                // The query may have re-initialised this device, so both pointers from before it
                // are dropped. A channel found here implies that its state exists too.
                channel = FindChannel(uint32_t(id), i);
                state = Find(uint32_t(id));
                if (channel == nullptr)
                    break;
                // Tops the plug-in's queue up to its optimal size. With optimal 16, queued 4 and
                // available 10, the target is 12 and the piece 10. The comparison prevents
                // unsigned wrap-around when more than the optimal size is queued.
                const uint32_t optimal = state->capabilities.bufferOptimalSize > buffer.queued ? state->capabilities.bufferOptimalSize - buffer.queued : 0;
                space = std::min(optimal, buffer.available);
            }
            const uint32_t n = std::min(channel->length - channel->position, space);
            if (n == 0 || send == nullptr)
                continue;
            const uint32_t from = channel->position;
            // Position moves before the call, because afterwards the channel, or the whole map,
            // may be gone.
            channel->position += n;
            sent = true;
            send(uint32_t(id), i, channel->data.data() + from, n);
            if (destroyed)
                break;
        }
        if (destroyed)
        {
            // Passes the news to an enclosing StreamBuffers, then returns without restoring
            // m_DestroyedFlag, which is no longer there to write.
            if (outer != nullptr)
                *outer = true;
            return;
        }
        // Playing means that this pass sent something for the device, so it turns false one pass
        // after the last piece.
        if (DeviceState* after = Find(uint32_t(id)))
            after->playing = sent;
    }
    m_DestroyedFlag = outer;
}

bool HapticChannelMap::IsPlaying(uint32_t deviceId) const
{
    const DeviceState* state = Find(deviceId);
    return state != nullptr && state->playing;
}
