#pragma once
// A fixture for audio manager tests: managers made as the loader makes them (reset, not yet
// awoken), the kit's test hooks reset and its call log on around each test.

#include "Modules/Audio/Public/AudioManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class AudioManagerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Reset, not awoken; destroyed by TearDown unless the test destroyed it.
    AudioManager* Make();
    // Make, then AwakeFromLoad: the kit system running on the memory output.
    AudioManager* MakeStarted();
    void Destroy(AudioManager* manager);

    std::vector<AudioManager*> m_Made;
};

// The names of a group's child groups, in order.
std::vector<std::string> ChildGroupNames(AudioKit::ChannelGroup group);
// The lines of a call log that start with prefix.
std::vector<std::string> CallsStartingWith(const std::vector<std::string>& log, const char* prefix);
