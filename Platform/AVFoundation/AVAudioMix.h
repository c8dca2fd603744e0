#pragma once
// Audio mixes: per-track volume settings an item plays its sound tracks with. The volumes are
// kept and read back; a player's own sound (AVPlayerSound) plays at them. Main thread.

#include "Platform/AVFoundation/MTAudioProcessingTap.h"
#include "Platform/CoreMedia/CMTime.h"
#include "Platform/Foundation/NSObject.h"

#include <utility>

class AVAssetTrack;
#include <vector>

class AVAudioMixInputParameters : public NSObject
{
public:
    int trackID() const { return m_TrackID; }
    // The volume set for the latest time at or before time (1 when none is).
    float volumeAtTime(CMTime time) const;
    // The tap the track's samples go through, or null.
    MTAudioProcessingTapRef audioTapProcessor() const { return m_Tap; }

protected:
    ~AVAudioMixInputParameters() override;
    int m_TrackID = 0;
    MTAudioProcessingTapRef m_Tap = nullptr; // retained
    std::vector<std::pair<CMTime, float>> m_Volumes; // in time order
};

class AVMutableAudioMixInputParameters : public AVAudioMixInputParameters
{
public:
    static AVMutableAudioMixInputParameters* audioMixInputParameters(); // autoreleased
    // For the track's ID (0 for null); autoreleased.
    static AVMutableAudioMixInputParameters* audioMixInputParametersWithTrack(AVAssetTrack* track);
    void setAudioTapProcessor(MTAudioProcessingTapRef tap);
    void setTrackID(int trackID) { m_TrackID = trackID; }
    // Replaces a volume set for the same time.
    void setVolume(float volume, CMTime atTime);
};

class AVAudioMix : public NSObject
{
public:
    const std::vector<AVAudioMixInputParameters*>& inputParameters() const { return m_Parameters; }
    // The parameters of trackID, or null.
    AVAudioMixInputParameters* parametersForTrackID(int trackID) const;

protected:
    ~AVAudioMix() override;
    std::vector<AVAudioMixInputParameters*> m_Parameters; // held
};

class AVMutableAudioMix : public AVAudioMix
{
public:
    static AVMutableAudioMix* audioMix(); // autoreleased
    // Each retained; the previous ones released.
    void setInputParameters(const std::vector<AVAudioMixInputParameters*>& parameters);
};
