#pragma once
// A player's item: an asset prepared for playing. It loads once a player takes it: the asset's
// keys load on their worker and the item's "status" turns ready (or failed, with the reason)
// on the main thread, observed through key-value observation. Its time is its player's.
// Main thread.

#include "Platform/CoreMedia/CMTime.h"
#include "Platform/AVFoundation/MTAudioProcessingTap.h"
#include "Platform/Foundation/NSKeyValueObserving.h"

#include <vector>

class AVAsset;
class AVAssetTrack;
class AVAudioMix;
class AVPlayer;
class AVPlayerItemVideoOutput;
class NSError;

extern const char* const AVPlayerItemDidPlayToEndTimeNotification;
// Never posted here (a file never fails mid-play, nor stalls); observable names all the same.
extern const char* const AVPlayerItemFailedToPlayToEndTimeNotification;
extern const char* const AVPlayerItemFailedToPlayToEndTimeErrorKey;
extern const char* const AVPlayerItemPlaybackStalledNotification;
// The names of the ways sound follows a rate other than 1; accepted and kept (every rate plays
// as varispeed).
extern const char* const AVAudioTimePitchAlgorithmTimeDomain;
extern const char* const AVAudioTimePitchAlgorithmVarispeed;

enum AVPlayerItemStatus : long
{
    AVPlayerItemStatusUnknown = 0,
    AVPlayerItemStatusReadyToPlay = 1,
    AVPlayerItemStatusFailed = 2,
};

// One of the item's tracks; a disabled track is not played.
class AVPlayerItemTrack : public NSObject
{
public:
    explicit AVPlayerItemTrack(AVAssetTrack* track);
    AVAssetTrack* assetTrack() const { return m_Track; }
    bool isEnabled() const { return m_Enabled; }
    void setEnabled(bool enabled) { m_Enabled = enabled; }

private:
    ~AVPlayerItemTrack() override;
    AVAssetTrack* m_Track; // retained
    bool m_Enabled = true;
};

class AVPlayerItem : public NSObject, public NSKeyValueObservable
{
public:
    static AVPlayerItem* playerItemWithAsset(AVAsset* asset); // autoreleased; null for no asset

    AVAsset* asset() const { return m_Asset; }
    AVPlayerItemStatus status() const { return m_Status; }
    NSError* error() const { return m_Error; }
    // kCMTimeIndefinite until ready; then the asset's, which a composition's scaling changes.
    CMTime duration() const;
    // Its player's time (kCMTimeZero without one).
    CMTime currentTime() const;
    AVAudioMix* audioMix() const { return m_AudioMix; }
    void setAudioMix(AVAudioMix* mix);
    // Empty until ready.
    const std::vector<AVPlayerItemTrack*>& tracks() const { return m_Tracks; }
    // AVAudioTimePitchAlgorithmTimeDomain until set.
    const char* audioTimePitchAlgorithm() const { return m_PitchAlgorithm; }
    void setAudioTimePitchAlgorithm(const char* algorithm);
    // Each output once, retained while added.
    void addOutput(AVPlayerItemVideoOutput* output);
    void removeOutput(AVPlayerItemVideoOutput* output);
    const std::vector<AVPlayerItemVideoOutput*>& outputs() const { return m_Outputs; }
    // --- Host side ---
    // Runs every tap of the audio mix over the next frames of its track from the item's time
    // (decoded on this thread; a tap's first call prepares it). With emptyRange the block
    // carries a time range of no duration. Per tapped track in the mix's order, the bytes the
    // tap left in the played buffers (0: the track plays silence).
    std::vector<uint32_t> hostProcessAudio(CMItemCount frames, bool emptyRange = false);

    // Ready in a player, with an enabled video track, before the end.
    bool canStepForward() const;
    // Moves the player's time by count frames of the first enabled video track.
    void stepByCount(long count);

protected:
    NSObject* copyValueForKey(const std::string& key) override;

private:
    friend class AVPlayer;
    explicit AVPlayerItem(AVAsset* asset);
    ~AVPlayerItem() override;
    // A player took the item (null: it let it go); the first time starts the load.
    void SetPlayer(AVPlayer* player);
    void FinishLoading();
    AVAssetTrack* FirstEnabledVideoTrack() const;

    AVAsset* m_Asset; // retained
    AVPlayer* m_Player = nullptr; // not retained: the player holds its item
    bool m_LoadStarted = false;
    AVPlayerItemStatus m_Status = AVPlayerItemStatusUnknown;
    NSError* m_Error = nullptr; // retained
    AVAudioMix* m_AudioMix = nullptr; // retained
    std::vector<AVPlayerItemTrack*> m_Tracks; // held
    const char* m_PitchAlgorithm;
    std::vector<AVPlayerItemVideoOutput*> m_Outputs; // held
};
