/*
 * Keeps volume settings and an optional tap for each track, and finds them by track ID.
 * setVolume() holds the entries in time order without duplicates, and volumeAtTime() relies on
 * that order. Mixes and parameters own what they point to by retain counts.
 */
#include "Platform/AVFoundation/AVAudioMix.h"

#include "Platform/AVFoundation/AVAsset.h"

#include <algorithm>

float AVAudioMixInputParameters::volumeAtTime(CMTime time) const
{
    float volume = 1.0f;
    // The last entry not after time wins: with 0.5 at 1 s and 0.2 at 3 s, 2 s gives 0.5 and 0 s
    // gives 1.
    for (const auto& [at, value] : m_Volumes)
        if (CMTimeCompare(at, time) <= 0)
            volume = value;
    return volume;
}

AVAudioMixInputParameters::~AVAudioMixInputParameters()
{
    NSReleaseAndClear(m_Tap);
}

AVMutableAudioMixInputParameters* AVMutableAudioMixInputParameters::audioMixInputParameters()
{
    return static_cast<AVMutableAudioMixInputParameters*>((new AVMutableAudioMixInputParameters())->autorelease());
}

AVMutableAudioMixInputParameters* AVMutableAudioMixInputParameters::audioMixInputParametersWithTrack(AVAssetTrack* track)
{
    AVMutableAudioMixInputParameters* parameters = audioMixInputParameters();
    parameters->m_TrackID = track != nullptr ? track->trackID() : 0;
    return parameters;
}

void AVMutableAudioMixInputParameters::setAudioTapProcessor(MTAudioProcessingTapRef tap)
{
    // Retained before the old one is released, so setting the same tap again does not destroy it.
    if (tap != nullptr)
        tap->retain();
    NSReleaseAndClear(m_Tap);
    m_Tap = tap;
}

void AVMutableAudioMixInputParameters::setVolume(float volume, CMTime atTime)
{
    // The first entry at or after atTime is either the one to replace or the place to insert
    // before.
    auto found = std::find_if(m_Volumes.begin(), m_Volumes.end(), [&](const auto& entry) { return CMTimeCompare(entry.first, atTime) >= 0; });
    if (found != m_Volumes.end() && CMTimeCompare(found->first, atTime) == 0)
        found->second = volume;
    else
        m_Volumes.insert(found, { atTime, volume });
}

AVAudioMix::~AVAudioMix()
{
    for (AVAudioMixInputParameters* parameters : m_Parameters)
        parameters->release();
}

AVAudioMixInputParameters* AVAudioMix::parametersForTrackID(int trackID) const
{
    for (AVAudioMixInputParameters* parameters : m_Parameters)
        if (parameters->trackID() == trackID)
            return parameters;
    return nullptr;
}

AVMutableAudioMix* AVMutableAudioMix::audioMix()
{
    return static_cast<AVMutableAudioMix*>((new AVMutableAudioMix())->autorelease());
}

void AVMutableAudioMix::setInputParameters(const std::vector<AVAudioMixInputParameters*>& parameters)
{
    // New ones are retained first, as an object may be in both lists.
    for (AVAudioMixInputParameters* p : parameters)
        p->retain();
    for (AVAudioMixInputParameters* p : m_Parameters)
        p->release();
    m_Parameters = parameters;
}
