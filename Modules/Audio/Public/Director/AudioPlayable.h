#pragma once
// AudioPlayable: the base of playables of the audio kind (1). A playable that mixes its inputs
// owns a kit channel group while its graph plays; before the sound system closes or restarts,
// the release walk (AudioPlayableOutput::ReleaseResources) calls each one's release operation
// and then releases the group it owns, so that it makes a new one against the next system.
// Main thread.

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Director/Core/Playable.h"

class AudioPlayable : public Playable
{
public:
    static constexpr int32_t kKindAudio = 1;

    explicit AudioPlayable(int32_t kind = kKindAudio) : Playable(kind) {}

    // Lets go of what the playable made against the sound system (null when the audio manager
    // is absent or has no system). The walk releases m_ChannelGroup itself afterwards.
    virtual void ReleaseResources(AudioKit::System* system);

    AudioKit::ChannelGroup m_ChannelGroup;
    bool m_OwnsChannelGroup = false;
};
