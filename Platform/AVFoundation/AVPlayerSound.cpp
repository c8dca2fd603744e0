/*
 * Feeds an item's sound tracks to the one audio output of the process. Start picks the tracks that
 * can be heard and opens a decoder for each, RenderTo decodes and hands out frames up to a little
 * ahead of the given time, and Stop forgets the tracks and tells the output. A held item means
 * that sound is playing. The output may call back into the player while it takes frames, so a
 * generation count tells RenderTo when its tracks are no longer the ones it began with.
 */
#include "Platform/AVFoundation/AVPlayerSound.h"

#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/AVFoundation/AVAudioMix.h"
#include "Platform/AVFoundation/AVComposition.h"
#include "Platform/AVFoundation/AVPlayer.h"
#include "Platform/AVFoundation/AVPlayerItem.h"
#include "Platform/AVFoundation/MovieFile.h"
#include "Platform/CoreMedia/CMFormatDescription.h"
#include "Platform/CoreMedia/CMSampleBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    AVPlayerAudioOutput* s_Output = nullptr;

    // Frames handed in one call at most: the output's queue takes them in pieces of this size.
    const int64_t kMaxHandFrames = 4096;

    // The item's track that plays the asset track, or null.
    const AVPlayerItemTrack* ItemTrackOf(const AVPlayerItem& item, const AVAssetTrack* track)
    {
        for (const AVPlayerItemTrack* candidate : item.tracks())
            if (candidate->assetTrack() == track)
                return candidate;
        return nullptr;
    }
}

// The output is not owned: it must live until another one, or null, is set.
void AVPlayerSetAudioOutput(AVPlayerAudioOutput* output)
{
    s_Output = output;
}

AVPlayerAudioOutput* AVPlayerGetAudioOutput()
{
    return s_Output;
}

AVPlayerSound::AVPlayerSound(const AVPlayer& player) : m_Player(player)
{
}

AVPlayerSound::~AVPlayerSound()
{
    Stop(true);
}

void AVPlayerSound::Start(AVPlayerItem* item, CMTime time, float rate)
{
    Stop(true);
    // Stop leaves the count alone when nothing was playing, so it also rises here.
    ++m_Generation;
    // Written as a negated comparison so that a rate that is no number is refused too.
    if (item == nullptr || s_Output == nullptr || !(rate > 0.0f) || item->status() != AVPlayerItemStatusReadyToPlay)
        return;
    // A composition's time runs through its scale: its sound is not played.
    if (dynamic_cast<AVMutableComposition*>(item->asset()) != nullptr)
        return;
    const AVAudioMix* mix = item->audioMix();
    for (AVAssetTrack* track : item->asset()->tracksWithMediaType(AVMediaTypeAudio))
    {
        const AVPlayerItemTrack* itemTrack = ItemTrackOf(*item, track);
        if (itemTrack == nullptr || !itemTrack->isEnabled() || !track->playable() || track->formatDescriptions().empty())
            continue;
        const AVAudioMixInputParameters* parameters = mix != nullptr ? mix->parametersForTrackID(track->trackID()) : nullptr;
        if (parameters != nullptr && parameters->audioTapProcessor() != nullptr)
            continue;
        const AudioStreamBasicDescription& format = track->formatDescriptions().front()->audioFormat().mASBD;
        // RenderTo divides by the channel count, so a track without channels must not get in.
        if (!(format.mSampleRate > 0.0) || format.mChannelsPerFrame == 0)
            continue;
        Track sound;
        sound.trackID = track->trackID();
        sound.channels = format.mChannelsPerFrame;
        sound.sampleRate = format.mSampleRate;
        std::string error;
        // Each track reads through its own source and movie, so one track's decoding does not move
        // another's position.
        std::unique_ptr<MovieByteSource> bytes = item->asset()->openByteSource(error);
        sound.movie = bytes != nullptr ? MovieFile::open(std::move(bytes), error) : nullptr;
        if (sound.movie == nullptr || !sound.movie->startDecoding(track->streamIndex(), time, kCMTimeInvalid, error))
            continue;
        // The start as a frame count: 1.6 s at 44100 Hz is frame 70560.
        sound.nextFrame = int64_t(std::llround(CMTimeGetSeconds(time) * sound.sampleRate));
        m_Tracks.push_back(std::move(sound));
    }
    // With no track to play the item stays null, which makes RenderTo and Stop do nothing.
    if (m_Tracks.empty())
        return;
    m_Item = static_cast<AVPlayerItem*>(item->retain());
    m_Rate = rate;
}

void AVPlayerSound::Decode(Track& track)
{
    std::string error;
    // A sample may add no frames, so reading goes on until some are pending or the track ends.
    while (track.pending.empty() && !track.ended)
    {
        CMSampleBuffer* sample = track.movie->nextSample(error);
        if (sample == nullptr)
        {
            track.ended = true;
            break;
        }
        const std::vector<float>& decoded = sample->audioSamples();
        size_t skip = 0;
        if (track.skipToStart)
        {
            // The first sample holds the start time: its frames before it are not heard.
            track.skipToStart = false;
            const int64_t first = int64_t(std::llround(CMTimeGetSeconds(sample->presentationTime()) * track.sampleRate));
            // Counted in floats, not frames: a stereo sample from frame 1000 with 1200 wanted next
            // loses 400 values. A sample that starts at or after the wanted frame loses none.
            skip = track.nextFrame > first ? size_t(track.nextFrame - first) * track.channels : 0;
        }
        if (skip < decoded.size())
            track.pending.insert(track.pending.end(), decoded.begin() + long(skip), decoded.end());
        sample->release();
    }
}

void AVPlayerSound::RenderTo(CMTime time)
{
    if (m_Item == nullptr || s_Output == nullptr)
        return;
    // An output call may stop this sound, which releases m_Item; this reference keeps the item and
    // its mix alive until the return.
    NSStrong<AVPlayerItem> item(m_Item);
    const uint64_t generation = m_Generation;
    // The lead is scaled by the rate because it counts listening time: at rate 2, 0.25 s ahead
    // takes 0.5 s of the item.
    double until = CMTimeGetSeconds(time) + kLeadSeconds * double(m_Rate);
    const CMTime duration = item->duration();
    if (CMTIME_IS_NUMERIC(duration))
        until = std::min(until, CMTimeGetSeconds(duration));
    const float gain = m_Player.isMuted() ? 0.0f : m_Player.volume();
    const AVAudioMix* mix = item->audioMix();
    for (size_t t = 0; t < m_Tracks.size(); ++t)
    {
        Track& track = m_Tracks[t];
        const int64_t target = int64_t(std::llround(until * track.sampleRate));
        while (track.nextFrame < target)
        {
            Decode(track);
            if (track.pending.empty())
                break;
            // The smallest of what is still due, what is decoded and the piece size. If enough is
            // decoded, 11025 due frames go out as 4096, 4096 and 2833.
            const int64_t frames = std::min<int64_t>({ target - track.nextFrame, int64_t(track.pending.size() / track.channels), kMaxHandFrames });
            const CMTime at = CMTimeMake(track.nextFrame, int32_t(std::lround(track.sampleRate)));
            const AVAudioMixInputParameters* parameters = mix != nullptr ? mix->parametersForTrackID(track.trackID) : nullptr;
            // The mix volume is read once per piece, at the time of its first frame.
            float volume = gain * (parameters != nullptr ? parameters->volumeAtTime(at) : 1.0f);
            // A mix volume that is no number plays as silence.
            if (!std::isfinite(volume))
                volume = 0.0f;
            const size_t count = size_t(frames) * track.channels;
            m_Scaled.assign(track.pending.begin(), track.pending.begin() + long(count));
            if (volume != 1.0f)
                for (float& sample : m_Scaled)
                    sample *= volume;
            // The track is brought up to date before the output is called: the call may clear
            // m_Tracks, and then the reference to the track must not be used.
            track.pending.erase(track.pending.begin(), track.pending.begin() + long(count));
            track.nextFrame += frames;
            s_Output->playerAudio(&m_Player, track.trackID, m_Scaled.data(), uint32_t(frames), track.channels, track.sampleRate * double(m_Rate));
            // The output may have stopped or restarted this sound (or replaced the output).
            if (generation != m_Generation || s_Output == nullptr)
                return;
        }
    }
    s_Output->playerAudioHanded(&m_Player);
}

void AVPlayerSound::Stop(bool discard)
{
    if (m_Item == nullptr)
        return;
    // All state is cleared before the output hears of the end, so a Stop made from inside that
    // call finds no item and returns.
    ++m_Generation;
    m_Tracks.clear();
    AVPlayerItem* item = m_Item;
    m_Item = nullptr;
    if (s_Output != nullptr)
        s_Output->playerAudioEnded(&m_Player, discard);
    item->release();
}
