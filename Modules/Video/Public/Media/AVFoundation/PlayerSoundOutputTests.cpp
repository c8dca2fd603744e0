#include "Modules/Video/Public/Media/AVFoundation/PlayerSoundOutput.h"

#include "Modules/Audio/Public/AudioSourceTestSupport.h"
#include "Modules/Audio/Public/provider/AudioSampleProviderChannel.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The players' sound through a started audio manager on the memory output (players stand in as
// keys: the output only tells them apart).

namespace
{
class PlayerSoundOutputTests : public AudioSourceTest
{
protected:
    const AVPlayer* Player(int n) const { return reinterpret_cast<const AVPlayer*>(&m_Keys[n]); }
    char m_Keys[2] = {};
    PlayerSoundOutput m_Output;
};
} // namespace

TEST_F(PlayerSoundOutputTests, EachTrackOfEachPlayerPlaysOnAChannelOfItsOwnUntilItsSoundEnds)
{
    const size_t before = AudioSampleProviderChannel::GetLiveCount();
    const std::vector<float> level(2 * 2048, 0.25f);
    m_Output.playerAudio(Player(0), 1, level.data(), 2048, 1, 48000.0);
    m_Output.playerAudio(Player(0), 2, level.data(), 1024, 2, 48000.0);
    m_Output.playerAudio(Player(1), 1, level.data(), 2048, 1, 48000.0);
    m_Output.playerAudioHanded(Player(0));
    EXPECT_EQ(3u, m_Output.GetTrackCount());
    EXPECT_EQ(before + 3, AudioSampleProviderChannel::GetLiveCount());
    // Three tracks of 0.25 (the mono ones on both speakers), after the first block of filling.
    std::vector<float> mixed = Mix(1024);
    EXPECT_NEAR(0.75f, mixed[2 * 1000], 1e-6f);

    // The second player's end lets its queue play out; the first's pause drops its own.
    m_Output.playerAudioEnded(Player(1), false);
    m_Output.playerAudioEnded(Player(0), true);
    EXPECT_EQ(3u, m_Output.GetTrackCount());
    mixed = Mix(1024);
    EXPECT_NEAR(0.25f, mixed[2 * 1000], 1e-6f);
    Mix(2048);
    // Played out: released at the next call.
    m_Output.playerAudioEnded(Player(1), false);
    EXPECT_EQ(0u, m_Output.GetTrackCount());
    EXPECT_EQ(before, AudioSampleProviderChannel::GetLiveCount());

    // A track whose format changes plays on a new channel; the old one plays out first.
    m_Output.playerAudio(Player(0), 1, level.data(), 1024, 1, 48000.0);
    m_Output.playerAudio(Player(0), 1, level.data(), 1024, 1, 44100.0);
    EXPECT_EQ(2u, m_Output.GetTrackCount());
}

TEST_F(PlayerSoundOutputTests, NothingIsMadeForEmptyOrImpossibleHandOuts)
{
    TestLogCapture log;
    const std::vector<float> level(1024, 0.25f);
    m_Output.playerAudio(Player(0), 1, level.data(), 0, 1, 48000.0);
    m_Output.playerAudio(Player(0), 1, level.data(), 1024, 0, 48000.0);
    m_Output.playerAudio(Player(0), 1, level.data(), 1024, 1, std::nan(""));
    m_Output.playerAudio(Player(0), 1, level.data(), 1024, 1, 0.5);
    EXPECT_EQ(0u, m_Output.GetTrackCount());
    EXPECT_EQ(0u, log.Count());
}

TEST_F(PlayerSoundOutputTests, AChannelTheSoundSystemReleasedIsMadeAgainAtTheNextHandOut)
{
    const std::vector<float> level(1024, 0.25f);
    m_Output.playerAudio(Player(0), 1, level.data(), 1024, 1, 48000.0);
    EXPECT_EQ(1u, m_Output.GetTrackCount());
    // As the sound system's close does.
    AudioSampleProviderChannel::ReleaseAll();
    m_Output.playerAudio(Player(0), 1, level.data(), 1024, 1, 48000.0);
    m_Output.playerAudioHanded(Player(0));
    // The old record, which nothing plays, goes; the new one plays.
    EXPECT_EQ(1u, m_Output.GetTrackCount());
    const std::vector<float> mixed = Mix(1024);
    EXPECT_NEAR(0.25f, mixed[2 * 1000], 1e-6f);
}
