// The script filters' managed buffers: made on first use, made again when a reload raised the
// DSP length, lent in parts to a C++ stand-in for a script filter, and a request above the
// array refused. Its own program: it starts the script runtime, whose collector ThreadSanitizer
// cannot follow.
#include "Modules/Audio/Public/ScriptFilterBuffers.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/AudioSourceTestSupport.h"
#include "Modules/Audio/Public/clip/AudioClip.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <atomic>
#include <cstring>

class ScriptFilterBuffersTests : public AudioSourceTest
{
};

namespace
{
    // A C++ stand-in for a script filter: each block it borrows the shared sample buffer for
    // length x channels floats, fills it from the input and copies it out, as the script filter
    // read does around the script's call.
    struct BorrowingFilter
    {
        ScriptFilterBuffers* buffers = nullptr;
        std::atomic<int> borrowed { 0 };
        std::atomic<int> refused { 0 };
        std::atomic<int> lastCount { 0 };

        static AudioKit::Result Read(AudioKit::DspState* state, const float* in, float* out, uint32_t length, int, int outChannels)
        {
            BorrowingFilter& filter = *static_cast<BorrowingFilter*>(state->pluginData);
            std::memcpy(out, in, size_t(length) * size_t(outChannels) * sizeof(float));
            const int32_t count = int32_t(length) * outChannels;
            Mutex::AutoLock held(filter.buffers->bufferLock);
            ScriptingArrayPtr array = LendScriptFilterSampleBuffer(*filter.buffers, count);
            if (array == nullptr)
            {
                ++filter.refused;
                return AudioKit::ResultOk;
            }
            float* samples = static_cast<float*>(Scripting::GetArrayElementAddress(array, 0, sizeof(float)));
            std::memcpy(samples, in, size_t(count) * sizeof(float));
            std::memcpy(out, samples, size_t(count) * sizeof(float));
            filter.lastCount = Scripting::GetArrayLength(array);
            ++filter.borrowed;
            return AudioKit::ResultOk;
        }
    };
}

// The mended pool: a reload that raises the DSP length makes the arrays again; until they are
// asked for again a longer request is refused (logged once), never answered from the short array.
TEST_F(ScriptFilterBuffersTests, AReloadDoublingTheDspLengthRemakesTheArrays)
{
    ScriptFilterBuffers& buffers = m_Audio->GetScriptFilterBuffers();
    EXPECT_EQ(ScriptFilterBuffers::kSpectrumLength, buffers.spectrumLength);
    const int32_t length = m_Audio->GetDSPBufferSize();
    ASSERT_EQ(length * 8, buffers.sampleLength) << "DSP length x max(2 outputs, 8 inputs)";
    const ScriptingObjectPtr before = buffers.sampleBuffer.GetTarget();
    m_Audio->SetRequestedDSPBufferSize(length * 2);
    {
        TestLogCapture quiet;
        m_Audio->AwakeFromLoad(0);
    }
    ASSERT_EQ(length * 2, m_Audio->GetDSPBufferSize());
    ScriptFilterBuffers& again = m_Audio->GetScriptFilterBuffers();
    EXPECT_EQ(&buffers, &again);
    EXPECT_EQ(length * 2 * 8, again.sampleLength);
    EXPECT_NE(before, again.sampleBuffer.GetTarget());
    EXPECT_EQ(length * 2 * 8, Scripting::GetArrayLength(reinterpret_cast<ScriptingArrayPtr>(again.sampleBuffer.GetTarget())));
}

TEST_F(ScriptFilterBuffersTests, AFilterBorrowsWhatItsBlockNeedsAcrossAReload)
{
    ScriptFilterBuffers& buffers = m_Audio->GetScriptFilterBuffers();
    BorrowingFilter state;
    state.buffers = &buffers;
    AudioClip& clip = Clip(Constant(96000, 0.5f));
    AudioSource& source = Source(&clip);
    TestAudioFilter& filter = AddFilter(ObjectOf(source), false);
    std::strcpy(filter.description.name, "BorrowingFilter");
    filter.description.read = &BorrowingFilter::Read;
    filter.description.userData = &state;
    source.Play(0.0);
    AudioUpdate();
    Mix(1024);
    EXPECT_GT(state.borrowed.load(), 0);
    EXPECT_EQ(1024 * 2, state.lastCount.load()) << "the length scripts see";

    // Eight times the DSP length: each block needs more than the old array held.
    m_Audio->SetRequestedDSPBufferSize(8192);
    {
        TestLogCapture quiet;
        m_Audio->AwakeFromLoad(0);
    }
    ASSERT_EQ(8192, m_Audio->GetDSPBufferSize());
    EXPECT_EQ(8192 * 8, buffers.sampleLength) << "made again by the reload";
    source.Play(0.0);
    AudioUpdate();
    state.borrowed = 0;
    TestLogCapture log;
    Mix(2 * 8192);
    EXPECT_EQ(2, state.borrowed.load());
    EXPECT_EQ(0, state.refused.load());
    EXPECT_EQ(8192 * 2, state.lastCount.load());
    EXPECT_EQ(0u, log.Count());
}

TEST_F(ScriptFilterBuffersTests, ARequestAboveTheArrayIsRefusedAndLoggedOnce)
{
    ScriptFilterBuffers& buffers = m_Audio->GetScriptFilterBuffers();
    const int32_t length = buffers.sampleLength;
    Mutex::AutoLock held(buffers.bufferLock);
    TestLogCapture log;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(nullptr, LendScriptFilterSampleBuffer(buffers, length + 1));
    ASSERT_EQ(1u, log.Count());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("more than its buffer of " + std::to_string(length) + " holds"));
    ScriptingArrayPtr whole = LendScriptFilterSampleBuffer(buffers, length);
    ASSERT_NE(nullptr, whole);
    EXPECT_EQ(length, Scripting::GetArrayLength(whole));
    EXPECT_EQ(16, Scripting::GetArrayLength(LendScriptFilterSampleBuffer(buffers, 16)));
    EXPECT_EQ(length, Scripting::GetArrayLength(LendScriptFilterSampleBuffer(buffers, length))) << "back up to what it holds";
}

TEST_F(ScriptFilterBuffersTests, APoolMadeWhileAudioIsDisabledHoldsNoArrays)
{
    AudioManager* disabled = Make();
    disabled->SetDisableAudio(true);
    disabled->AwakeFromLoad(0);
    ScriptFilterBuffers& buffers = disabled->GetScriptFilterBuffers();
    EXPECT_FALSE(buffers.sampleBuffer.HasHandle());
    EXPECT_FALSE(buffers.spectrumBuffer.HasHandle());
    EXPECT_EQ(0, buffers.sampleLength);
    Mutex::AutoLock held(buffers.bufferLock);
    EXPECT_EQ(nullptr, LendScriptFilterSampleBuffer(buffers, 16));
}
