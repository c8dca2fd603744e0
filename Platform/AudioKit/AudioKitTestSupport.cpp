/*
 * Gives the kit's tests a fixture with a system on the memory output, so that they can pull mixed
 * frames on demand and compare them with computed values. Start builds the system, MakeSound and
 * Play feed it, and Mix returns the resulting frames. A separate part counts allocations made
 * while mixing: MarkMixing flags the current thread between the mix callbacks, and the sanitizer's
 * malloc hook counts only on a flagged thread.
 */
#include "Platform/AudioKit/AudioKitTestSupport.h"

#include <cmath>

#if defined(TRELM_ADDRESS_SANITIZER)
// The sanitizer runtime's allocator hooks (GCC ships no header for them).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
#endif

namespace AudioKitTest
{
using namespace AudioKit;

std::atomic<int> g_MixerAllocations{0};

namespace
{
// Kept per thread, so allocations that other threads make during a mix are not counted. The mix
// callbacks must therefore arrive on the thread that does the mixing.
thread_local bool t_Mixing = false;

#if defined(TRELM_ADDRESS_SANITIZER)
// Runs inside malloc itself, so it must not allocate; it does no more than test a flag and add to
// an atomic.
void OnMalloc(const volatile void*, size_t)
{
    if (t_Mixing)
        g_MixerAllocations.fetch_add(1);
}
void OnFree(const volatile void*) {}
#endif
} // namespace

// The static makes the installation happen once, however many tests ask. False means nothing is
// being counted, so a g_MixerAllocations of 0 then proves nothing.
bool CountMixerAllocations()
{
#if defined(TRELM_ADDRESS_SANITIZER)
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    return installed;
#else
    return false;
#endif
}

// Has the shape of a system callback. Types other than mix begin and end leave the flag alone and
// still answer ResultOk.
Result MarkMixing(System*, int32_t type, void*, void*)
{
    if (type == SystemMixBegin)
        t_Mixing = true;
    else if (type == SystemMixEnd)
        t_Mixing = false;
    return ResultOk;
}

std::vector<float> Sine(uint32_t frames, double hz)
{
    std::vector<float> samples(frames);
    // Each phase is computed from the frame index in double and not summed up, so rounding errors
    // do not grow along the buffer.
    for (uint32_t i = 0; i < frames; ++i)
        samples[i] = float(std::sin(2.0 * M_PI * hz * double(i) / kRate));
    return samples;
}

void KitFixture::SetUp() { Start(); }

// May be called again in a test to swap the system for one with other limits; the old one is
// released first. Settings come before Init, which locks them, and the master group is fetched
// after it. A failed ASSERT leaves only this function, not the test that called it.
void KitFixture::Start(int virtualChannels, int realChannels, int resampler)
{
    if (m_System != nullptr)
    {
        ASSERT_EQ(m_System->Release(), ResultOk);
    }
    ASSERT_EQ(CreateSystem(&m_System), ResultOk);
    ASSERT_EQ(m_System->SetOutput(OutputMemory), ResultOk);
    ASSERT_EQ(m_System->SetDSPBufferSize(kBlock, 4), ResultOk);
    ASSERT_EQ(m_System->SetSoftwareFormat(kRate, FormatPcmFloat, 0, 0, resampler), ResultOk);
    ASSERT_EQ(m_System->SetSoftwareChannels(realChannels), ResultOk);
    ASSERT_EQ(m_System->Init(virtualChannels, 0, nullptr), ResultOk);
    ASSERT_EQ(m_System->GetMasterChannelGroup(&m_Master), ResultOk);
}

void KitFixture::TearDown()
{
    // The pointer is still null if CreateSystem failed without setting it, and then there is
    // nothing to release.
    if (m_System != nullptr)
    {
        EXPECT_EQ(m_System->Release(), ResultOk);
    }
    m_System = nullptr;
}

Sound KitFixture::MakeSound(const std::vector<float>& samples, int channels, uint32_t mode)
{
    CreateSoundInfo info;
    // The length is in bytes, not frames: 4096 mono samples give 16384.
    info.length = uint32_t(samples.size() * sizeof(float));
    info.numChannels = channels;
    info.defaultFrequency = kRate;
    info.format = FormatPcmFloat;
    Sound sound;
    EXPECT_EQ(m_System->CreateSound(reinterpret_cast<const char*>(samples.data()), ModeOpenRaw | ModeOpenMemory | mode, &info, &sound), ResultOk);
    return sound;
}

Channel KitFixture::Play(Sound sound, bool paused)
{
    Channel channel;
    // Started paused in either case and released afterwards if wanted, so the caller's channel
    // handle is filled in before the sound can be heard.
    EXPECT_EQ(m_System->PlaySound(-1, sound, true, &channel), ResultOk);
    if (!paused)
    {
        EXPECT_EQ(channel.SetPaused(false), ResultOk);
    }
    return channel;
}

std::vector<float> KitFixture::Mix(uint32_t frames)
{
    EXPECT_EQ(m_System->MixFrames(frames), ResultOk);
    const float* samples = nullptr;
    uint32_t mixed = 0;
    int channels = 0;
    EXPECT_EQ(m_System->GetMixedFrames(&samples, &mixed, &channels), ResultOk);
    // The count is frames times channels, so 100 stereo frames give 200 floats. The result is a
    // copy and does not depend on the kit's buffer afterwards.
    return std::vector<float>(samples, samples + size_t(mixed) * size_t(channels));
}

// The sizes must match before the samples are compared by index. Only the first sample off by more
// than 1e-6 is reported, so one wrong gain does not flood the output.
void ExpectSamples(const std::vector<float>& actual, const std::vector<double>& expected, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        if (std::fabs(double(actual[i]) - expected[i]) > 1e-6)
        {
            // Frame and channel are worked out for interleaved stereo: sample 7 is frame 3,
            // channel 1. For other layouts only the sample index applies.
            ADD_FAILURE() << what << ": sample " << i << " (frame " << i / 2 << ", channel " << i % 2 << ") is " << actual[i]
                          << ", expected " << expected[i];
            return;
        }
}
} // namespace AudioKitTest
