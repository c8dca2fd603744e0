/*
 * Gives each audio manager test reset kit hooks, a running call log and the memory output, and
 * clears away what the test made. Managers are recorded in m_Made as they are created, and
 * TearDown destroys those still listed. The free functions turn channel groups and call logs into
 * string lists that a test can compare whole.
 */
#include "Modules/Audio/Public/AudioManagerTestFixture.h"

#include "Platform/AudioKit/AudioKitTestHooks.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Core/BootConfig/BootConfigData.h"

#include <algorithm>

void AudioManagerTest::SetUp()
{
    AudioKit::TestHooks::Reset();
    AudioKit::TestHooks::SetCallLogging(true);
    GetBootConfigData().Set("audio-output", "memory");
}

void AudioManagerTest::TearDown()
{
    // The managers go first, while the hooks the test set are still in force.
    for (AudioManager* manager : m_Made)
        Object::DestroyObject(manager);
    m_Made.clear();
    AudioKit::TestHooks::Reset();
    GetBootConfigData().Set("audio-output", "memory");
}

AudioManager* AudioManagerTest::Make()
{
    AudioManager* manager = NewUnstartedAudioManager();
    m_Made.push_back(manager);
    return manager;
}

AudioManager* AudioManagerTest::MakeStarted()
{
    AudioManager* manager = Make();
    manager->AwakeFromLoad(0);
    return manager;
}

void AudioManagerTest::Destroy(AudioManager* manager)
{
    // Taken off the list before it is destroyed, or TearDown would destroy it a second time.
    m_Made.erase(std::remove(m_Made.begin(), m_Made.end(), manager), m_Made.end());
    Object::DestroyObject(manager);
}

std::vector<std::string> ChildGroupNames(AudioKit::ChannelGroup group)
{
    std::vector<std::string> names;
    int count = 0;
    if (group.GetNumGroups(&count) != AudioKit::ResultOk)
        return names;
    for (int i = 0; i < count; ++i)
    {
        AudioKit::ChannelGroup child;
        char name[64] = {};
        if (group.GetGroup(i, &child) == AudioKit::ResultOk && child.GetName(name, sizeof(name)) == AudioKit::ResultOk)
            names.emplace_back(name);
    }
    return names;
}

std::vector<std::string> CallsStartingWith(const std::vector<std::string>& log, const char* prefix)
{
    std::vector<std::string> lines;
    // Searching backwards from position 0 can match only at the start of the line.
    for (const std::string& line : log)
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    return lines;
}
