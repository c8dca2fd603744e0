// Haptics over a recording plug-in: impulses rendered into buffers when the plug-in has no
// impulse entry, buffers streamed within the plug-in's free space over several frames, Stop
// discarding the rest, devices without haptics left unregistered, and the refused durations.
#include "Modules/VR/HapticChannelMap.h"

#include "Modules/VR/VRDeviceRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
    // What the fake plug-in answers and what it was asked to do. A test changes the answers
    // through m_Plugin, before or between calls to the map.
    struct Plugin
    {
        // One channel, no impulse support, buffer support, 320 Hz, at most 1024 bytes, optimal
        // size 16.
        HapticCapabilities capabilities = {1, 0, 1, 320, 1024, 16};
        // 1000 bytes free and none queued, so the optimal size of 16 is what limits a piece by
        // default.
        HapticBufferState buffer = {1000, 0};
        std::vector<std::vector<uint8_t>> sent;
        std::vector<float> impulses;
        int stops = 0;
    };
    // The entries are plain functions with no user pointer, so they reach the current fixture's
    // Plugin through this global. SetUp points it at the fixture and TearDown clears it.
    Plugin* s_Plugin = nullptr;

    int32_t Impulse(uint32_t, int32_t, float amplitude, float)
    {
        s_Plugin->impulses.push_back(amplitude);
        return 1;
    }
    // Copies the bytes, since the pointer aims into the channel's own storage, which a later call
    // may overwrite.
    void Buffer(uint32_t, int32_t, const uint8_t* bytes, uint32_t count) { s_Plugin->sent.emplace_back(bytes, bytes + count); }
    void StopAll(uint32_t) { ++s_Plugin->stops; }
    uint8_t Capabilities(uint32_t, HapticCapabilities* out)
    {
        *out = s_Plugin->capabilities;
        return 1;
    }
    void BufferState(uint32_t, int32_t, HapticBufferState* out) { *out = s_Plugin->buffer; }

    // The reverse of the map's EntryAs: stores a typed function under the context's common entry
    // type.
    template<class Function>
    VRDeviceContext::Entry Entry(Function function)
    {
        return reinterpret_cast<VRDeviceContext::Entry>(function);
    }

    class HapticChannelMapTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            s_Plugin = &m_Plugin;
            // Clears every entry, so the ones not assigned below read as absent. sendHapticImpulse
            // is one of them, which makes SendImpulse render into the buffer unless a test sets
            // it.
            memset(&m_Context, 0, sizeof(m_Context));
            m_Context.sendHapticBuffer = Entry(&Buffer);
            m_Context.stopHaptics = Entry(&StopAll);
            m_Context.getHapticCapabilities = Entry(&Capabilities);
            m_Context.getHapticBufferState = Entry(&BufferState);
        }
        void TearDown() override { s_Plugin = nullptr; }

        Plugin m_Plugin;
        VRDeviceContext m_Context;
    };
}

TEST_F(HapticChannelMapTests, AnImpulseWithoutAnImpulseEntryIsRenderedIntoTheChannelBuffer)
{
    HapticChannelMap map(&m_Context);
    ASSERT_TRUE(map.InitDevice(4));
    struct Case
    {
        float amplitude, duration;
        uint32_t bytes;
        uint8_t value;
    };
    // 320 Hz for 0.1 s is 32 bytes and for 0.05 s is 16. Amplitude 0.5 becomes 127, and 2.0 is
    // clamped to give 255. The duration of 1e9 s is cut to the 1024 bytes of bufferMaxSize. Each
    // case replaces the previous one in the same channel, so the shorter third case also shows
    // that no older bytes remain.
    const Case cases[] = {{0.5f, 0.1f, 32, 127}, {1.0f, 0.1f, 32, 255}, {2.0f, 0.05f, 16, 255}, {0.5f, 1e9f, 1024, 127}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(map.SendImpulse(4, 0, c.amplitude, c.duration)) << c.amplitude;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        ASSERT_TRUE(map.GetChannelBuffer(4, 0, bytes));
        EXPECT_EQ(c.bytes, bytes.size()) << "at most the device's buffer size";
        for (uint8_t b : bytes)
            ASSERT_EQ(c.value, b);
    }
    // The device has one channel, so index 1 is already past the end.
    EXPECT_FALSE(map.SendImpulse(4, 1, 0.5f, 0.1f)) << "one channel";
    EXPECT_FALSE(map.SendImpulse(4, -1, 0.5f, 0.1f));
    EXPECT_FALSE(map.SendImpulse(5, 0, 0.5f, 0.1f)) << "unregistered";
}

TEST_F(HapticChannelMapTests, DurationsThatAreNotFiniteOrNotPositiveAreRefused)
{
    HapticChannelMap map(&m_Context);
    ASSERT_TRUE(map.InitDevice(1));
    for (float duration : {-1.0f, 0.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_FALSE(map.SendImpulse(1, 0, 0.5f, duration)) << duration;
    // Here the duration is valid and the amplitude alone causes the refusal.
    EXPECT_FALSE(map.SendImpulse(1, 0, std::numeric_limits<float>::quiet_NaN(), 0.1f));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(map.GetChannelBuffer(1, 0, bytes));
    // The refusals happen before the channel is written, so nothing has been queued.
    EXPECT_TRUE(bytes.empty());
}

TEST_F(HapticChannelMapTests, AnImpulseEntryTakesTheImpulseDirectly)
{
    // The buffer entry from SetUp is still present, so this also shows that the impulse entry is
    // preferred when both exist.
    m_Context.sendHapticImpulse = Entry(&Impulse);
    m_Plugin.capabilities.supportsImpulse = 1;
    HapticChannelMap map(&m_Context);
    ASSERT_TRUE(map.InitDevice(1));
    EXPECT_TRUE(map.SendImpulse(1, 0, 0.75f, 0.2f));
    ASSERT_EQ(1u, m_Plugin.impulses.size());
    EXPECT_EQ(0.75f, m_Plugin.impulses[0]);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(map.GetChannelBuffer(1, 0, bytes));
    // An impulse taken by the plug-in must not also be rendered, or StreamBuffers would play it a
    // second time.
    EXPECT_TRUE(bytes.empty());
}

TEST_F(HapticChannelMapTests, ABufferLongerThanTheFreeSpaceGoesOutOverSeveralFrames)
{
    m_Plugin.buffer = {10, 4}; // optimal 16 - 4 queued = 12, available 10
    HapticChannelMap map(&m_Context);
    ASSERT_TRUE(map.InitDevice(2));
    std::vector<uint8_t> samples(25);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = uint8_t(i);
    ASSERT_TRUE(map.SendBuffer(2, 0, samples.data(), uint32_t(samples.size())));
    std::vector<size_t> pieces;
    std::vector<bool> playing;
    // The 25 bytes leave as 10, 10 and 5, as the fake never changes its reported space. The fourth
    // frame finds position equal to length, sends nothing and so turns playing off.
    for (int frame = 0; frame < 4; ++frame)
    {
        m_Plugin.sent.clear();
        map.StreamBuffers();
        pieces.push_back(m_Plugin.sent.empty() ? 0 : m_Plugin.sent[0].size());
        playing.push_back(map.IsPlaying(2));
    }
    EXPECT_EQ((std::vector<size_t>{10, 10, 5, 0}), pieces);
    EXPECT_EQ((std::vector<bool>{true, true, true, false}), playing);
    // A null pointer and a zero count are each refused on their own.
    EXPECT_FALSE(map.SendBuffer(2, 0, nullptr, 4));
    EXPECT_FALSE(map.SendBuffer(2, 0, samples.data(), 0));
}

TEST_F(HapticChannelMapTests, WithoutABufferStateEntryABufferGoesOutWhole)
{
    // Free space then counts as unlimited, so all 40 bytes go in one call although the optimal
    // size is 16.
    m_Context.getHapticBufferState = nullptr;
    HapticChannelMap map(&m_Context);
    ASSERT_TRUE(map.InitDevice(2));
    const uint8_t samples[40] = {};
    ASSERT_TRUE(map.SendBuffer(2, 0, samples, 40));
    map.StreamBuffers();
    ASSERT_EQ(1u, m_Plugin.sent.size());
    EXPECT_EQ(40u, m_Plugin.sent[0].size());
}

TEST_F(HapticChannelMapTests, StopHalfWayDiscardsTheRest)
{
    // The first frame sends min(16, 10) = 10 of the 30 bytes, so 20 are still waiting when Stop is
    // called.
    m_Plugin.buffer = {10, 0};
    HapticChannelMap map(&m_Context);
    ASSERT_TRUE(map.InitDevice(2));
    const uint8_t samples[30] = {};
    ASSERT_TRUE(map.SendBuffer(2, 0, samples, 30));
    map.StreamBuffers();
    map.Stop(2);
    EXPECT_EQ(1, m_Plugin.stops);
    EXPECT_FALSE(map.IsPlaying(2));
    m_Plugin.sent.clear();
    map.StreamBuffers();
    // Stop set length and position to 0, so the remaining 20 bytes are never sent.
    EXPECT_TRUE(m_Plugin.sent.empty());
}

TEST_F(HapticChannelMapTests, ADeviceWithoutImpulseOrBufferSupportIsNotRegistered)
{
    // Impulse support is already 0 in the defaults, so this leaves the device with neither kind.
    m_Plugin.capabilities.supportsBuffer = 0;
    HapticChannelMap map(&m_Context);
    EXPECT_FALSE(map.InitDevice(3));
    HapticCapabilities capabilities;
    EXPECT_FALSE(map.GetCapabilities(3, capabilities));
    EXPECT_FALSE(map.SendImpulse(3, 0, 0.5f, 0.1f));
    const uint8_t samples[4] = {};
    EXPECT_FALSE(map.SendBuffer(3, 0, samples, 4));
    map.Stop(3);
    // Stop returns at the failed lookup, before it reaches the plug-in's stop entry.
    EXPECT_EQ(0, m_Plugin.stops);

    // The map keeps a pointer to the context, so clearing the entry takes effect on an existing
    // map.
    m_Context.getHapticCapabilities = nullptr;
    EXPECT_FALSE(map.InitDevice(3)) << "no capabilities entry";
}

namespace
{
    // What a plug-in's streaming call does to the map from inside: unload the device (the map
    // goes) or make the engine register more devices and initialise the streamed one again.
    HapticChannelMap* s_Streamed = nullptr;
    int s_Sends = 0;

    // Deletes the map while its own StreamBuffers is still on the call stack. The map must
    // therefore be heap-allocated.
    void SendThenUnload(uint32_t, int32_t, const uint8_t*, uint32_t)
    {
        ++s_Sends;
        delete s_Streamed;
        s_Streamed = nullptr;
    }
    // Answers first, then changes the map. Forty new ids make the device table grow, and
    // re-initialising the queried device clears the very channels being streamed.
    void StateThenReinitialise(uint32_t deviceId, int32_t, HapticBufferState* out)
    {
        *out = s_Plugin->buffer;
        for (uint32_t id = 100; id < 140; ++id)
            s_Streamed->InitDevice(id);
        s_Streamed->InitDevice(deviceId);
    }
    void CountSends(uint32_t, int32_t, const uint8_t*, uint32_t) { ++s_Sends; }
}

TEST_F(HapticChannelMapTests, APluginCallThatDestroysOrChangesTheMapEndsTheStreamSafely)
{
    const uint8_t samples[30] = {};
    // With two channels and two devices, sends could still follow the one that destroys the map.
    m_Plugin.capabilities.numChannels = 2;

    m_Context.sendHapticBuffer = Entry(&SendThenUnload);
    s_Sends = 0;
    s_Streamed = new HapticChannelMap(&m_Context);
    for (uint32_t id : {1u, 2u})
    {
        ASSERT_TRUE(s_Streamed->InitDevice(id));
        ASSERT_TRUE(s_Streamed->SendBuffer(id, 0, samples, 30));
        ASSERT_TRUE(s_Streamed->SendBuffer(id, 1, samples, 30));
    }
    s_Streamed->StreamBuffers();
    // Four buffers were queued, but the loop over channels and the loop over devices both end
    // after the first send.
    EXPECT_EQ(1, s_Sends);
    EXPECT_EQ(nullptr, s_Streamed);

    m_Context.sendHapticBuffer = Entry(&CountSends);
    m_Context.getHapticBufferState = Entry(&StateThenReinitialise);
    // The counter is shared by both halves of the test, so it starts again from 0.
    s_Sends = 0;
    HapticChannelMap map(&m_Context);
    s_Streamed = &map;
    ASSERT_TRUE(map.InitDevice(1));
    ASSERT_TRUE(map.SendBuffer(1, 0, samples, 30));
    ASSERT_TRUE(map.SendBuffer(1, 1, samples, 30));
    map.StreamBuffers();
    s_Streamed = nullptr;
    // The re-initialised device's channels hold nothing more to send.
    EXPECT_EQ(0, s_Sends);
    // Starting at 1 shows that the 0 checked below was written by the map.
    uint32_t length = 1, position = 1;
    ASSERT_TRUE(map.GetChannelState(1, 1, length, position));
    EXPECT_EQ(0u, length);
    EXPECT_FALSE(map.IsPlaying(1));
}
