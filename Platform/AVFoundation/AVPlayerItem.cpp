/*
 * Loads an asset for playback and publishes the outcome as a status, ready or failed. Loading
 * begins when a player first takes the item; FinishLoading() later builds the tracks and lets the
 * player start its time. Until then duration() is indefinite, which the player treats as no known
 * end. The position belongs to the player, so currentTime() and stepByCount() work through it.
 * Separately, hostProcessAudio() decodes a block of sound at the current time and runs it through
 * the taps of the audio mix.
 */
#include "Platform/AVFoundation/AVPlayerItem.h"

#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/AVFoundation/AVComposition.h"
#include "Platform/AVFoundation/MovieFile.h"
#include "Platform/CoreMedia/CMFormatDescription.h"
#include "Platform/CoreMedia/CMSampleBuffer.h"
#include "Platform/AVFoundation/AVAudioMix.h"
#include "Platform/AVFoundation/AVError.h"
#include "Platform/AVFoundation/AVPlayer.h"
#include "Platform/AVFoundation/AVPlayerItemOutput.h"
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSRunLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>

const char* const AVPlayerItemDidPlayToEndTimeNotification = "AVPlayerItemDidPlayToEndTimeNotification";
const char* const AVPlayerItemFailedToPlayToEndTimeNotification = "AVPlayerItemFailedToPlayToEndTimeNotification";
const char* const AVPlayerItemFailedToPlayToEndTimeErrorKey = "AVPlayerItemFailedToPlayToEndTimeErrorKey";
const char* const AVPlayerItemPlaybackStalledNotification = "AVPlayerItemPlaybackStalledNotification";
const char* const AVAudioTimePitchAlgorithmTimeDomain = "TimeDomain";
const char* const AVAudioTimePitchAlgorithmVarispeed = "Varispeed";

AVPlayerItemTrack::AVPlayerItemTrack(AVAssetTrack* track) : m_Track(static_cast<AVAssetTrack*>(track->retain()))
{
}

AVPlayerItemTrack::~AVPlayerItemTrack()
{
    m_Track->release();
}

// The asset must not be null, since it is retained unchecked; playerItemWithAsset() turns null
// away first.
AVPlayerItem::AVPlayerItem(AVAsset* asset)
    : NSKeyValueObservable(this), m_Asset(static_cast<AVAsset*>(asset->retain())), m_PitchAlgorithm(AVAudioTimePitchAlgorithmTimeDomain)
{
}

AVPlayerItem::~AVPlayerItem()
{
    for (AVPlayerItemVideoOutput* output : m_Outputs)
    {
        // An output may outlive the item, so it is detached before its reference is dropped.
        output->SetItem(nullptr);
        output->release();
    }
    for (AVPlayerItemTrack* track : m_Tracks)
        track->release();
    NSReleaseAndClear(m_AudioMix);
    NSReleaseAndClear(m_Error);
    m_Asset->release();
}

AVPlayerItem* AVPlayerItem::playerItemWithAsset(AVAsset* asset)
{
    if (asset == nullptr)
        return nullptr;
    return static_cast<AVPlayerItem*>((new AVPlayerItem(asset))->autorelease());
}

CMTime AVPlayerItem::duration() const
{
    return m_Status == AVPlayerItemStatusReadyToPlay ? m_Asset->duration() : kCMTimeIndefinite;
}

CMTime AVPlayerItem::currentTime() const
{
    return m_Player != nullptr ? m_Player->currentTime() : kCMTimeZero;
}

void AVPlayerItem::setAudioMix(AVAudioMix* mix)
{
    // Retained before the old mix is released, so setting the same mix again cannot destroy it.
    if (mix != nullptr)
        mix->retain();
    NSReleaseAndClear(m_AudioMix);
    m_AudioMix = mix;
}

// Names are compared by text, not by pointer. Null or an unknown name leaves the current algorithm
// in place.
void AVPlayerItem::setAudioTimePitchAlgorithm(const char* algorithm)
{
    // Kept as one of the two names: the texts outlive any caller's.
    if (algorithm != nullptr && std::strcmp(algorithm, AVAudioTimePitchAlgorithmVarispeed) == 0)
        m_PitchAlgorithm = AVAudioTimePitchAlgorithmVarispeed;
    else if (algorithm != nullptr && std::strcmp(algorithm, AVAudioTimePitchAlgorithmTimeDomain) == 0)
        m_PitchAlgorithm = AVAudioTimePitchAlgorithmTimeDomain;
}

void AVPlayerItem::addOutput(AVPlayerItemVideoOutput* output)
{
    // Refusing duplicates keeps one reference per output, which a single removeOutput() gives
    // back.
    if (output == nullptr || std::find(m_Outputs.begin(), m_Outputs.end(), output) != m_Outputs.end())
        return;
    m_Outputs.push_back(static_cast<AVPlayerItemVideoOutput*>(output->retain()));
    output->SetItem(this);
}

void AVPlayerItem::removeOutput(AVPlayerItemVideoOutput* output)
{
    auto found = std::find(m_Outputs.begin(), m_Outputs.end(), output);
    // An output that is not in this item's list is left alone, as it may be attached to another
    // item.
    if (found == m_Outputs.end())
        return;
    m_Outputs.erase(found);
    // Detached before the release, because the list's reference may have been the last one.
    output->SetItem(nullptr);
    output->release();
}

// Returns one number for each tap that ran: the bytes it left in its buffer list. Parameters
// without a tap, a matching track or a format add nothing, so the result can be shorter than the
// list of parameters.
std::vector<uint32_t> AVPlayerItem::hostProcessAudio(CMItemCount frames, bool emptyRange)
{
    std::vector<uint32_t> played;
    if (m_AudioMix == nullptr || m_Status != AVPlayerItemStatusReadyToPlay || frames <= 0)
        return played;
    AVAsset* source = m_Asset;
    CMTime time = currentTime();
    if (AVMutableComposition* composition = dynamic_cast<AVMutableComposition*>(m_Asset))
    {
        // A composition runs on its own timeline, while tracks and bytes are read from its source,
        // so the time is translated too.
        source = composition->sourceAsset();
        time = composition->sourceTimeForTime(time);
    }
    for (AVAudioMixInputParameters* parameters : m_AudioMix->inputParameters())
    {
        MTAudioProcessingTapRef tap = parameters->audioTapProcessor();
        AVAssetTrack* track = nullptr;
        for (AVAssetTrack* candidate : source->tracksWithMediaType(AVMediaTypeAudio))
            if (candidate->trackID() == parameters->trackID())
                track = candidate;
        if (tap == nullptr || track == nullptr || track->formatDescriptions().empty())
            continue;
        const AudioStreamBasicDescription& format = track->formatDescriptions().front()->audioFormat().mASBD;
        // Samples are interleaved, so all sizes below are frames times channels; a format that
        // states 0 channels counts as one.
        const uint32_t channels = std::max<uint32_t>(format.mChannelsPerFrame, 1);
        // The track's samples from the time on; silence past its end or when it cannot decode.
        std::vector<float> samples;
        std::string error;
        // Opened anew for each tap, so every decode starts at the same time whatever the previous
        // one consumed.
        std::unique_ptr<MovieByteSource> bytes = source->openByteSource(error);
        std::unique_ptr<MovieFile> movie = bytes != nullptr ? MovieFile::open(std::move(bytes), error) : nullptr;
        if (movie != nullptr && movie->startDecoding(track->streamIndex(), time, kCMTimeInvalid, error))
        {
            double first = -1.0;
            while (samples.size() < size_t(frames) * channels)
            {
                CMSampleBuffer* sample = movie->nextSample(error);
                if (sample == nullptr)
                    break;
                const std::vector<float>& decoded = sample->audioSamples();
                size_t skip = 0;
                if (first < 0.0)
                {
                    // The block starts at the time, inside the first decoded sample.
                    first = CMTimeGetSeconds(sample->presentationTime());
                    const double into = CMTimeGetSeconds(time) - first;
                    // With a sample starting at 1 s, a time of 1.125 s and 8000 Hz stereo, 0.125 *
                    // 8000 = 1000 frames, or 2000 values, are skipped. Rounding to whole frames
                    // before multiplying keeps the channels in step.
                    skip = into > 0.0 ? size_t(into * format.mSampleRate) * channels : 0;
                }
                if (skip < decoded.size())
                    samples.insert(samples.end(), decoded.begin() + long(skip), decoded.end());
                sample->release();
            }
        }
        // Decoding stops at sample boundaries and may overshoot: 512 stereo frames need exactly
        // 1024 values, so a surplus is cut and a shortage filled with zeros.
        samples.resize(size_t(frames) * channels, 0.0f);
        // With emptyRange the tap still gets the full block of samples, but a range of no length.
        // Otherwise the sample rate is the timescale, so 512 frames at 48000 Hz last exactly
        // 512/48000 s.
        const CMTimeRange range = emptyRange ? CMTimeRangeMake(time, kCMTimeZero)
                                             : CMTimeRangeMake(time, CMTimeMakeWithSeconds(double(frames) / format.mSampleRate, int32_t(format.mSampleRate)));
        AudioBufferList list{};
        tap->hostProcess(samples.data(), frames, channels, format.mSampleRate, range, list);
        uint32_t left = 0;
        for (uint32_t c = 0; c < list.mNumberBuffers; ++c)
            left += list.mBuffers[c].mDataByteSize;
        played.push_back(left);
    }
    return played;
}

// Null until FinishLoading() has filled m_Tracks, and also when every video track is switched off.
AVAssetTrack* AVPlayerItem::FirstEnabledVideoTrack() const
{
    for (AVPlayerItemTrack* track : m_Tracks)
        if (track->isEnabled() && std::strcmp(track->assetTrack()->mediaType(), AVMediaTypeVideo) == 0)
            return track->assetTrack();
    return nullptr;
}

bool AVPlayerItem::canStepForward() const
{
    const AVAssetTrack* track = FirstEnabledVideoTrack();
    return m_Player != nullptr && m_Status == AVPlayerItemStatusReadyToPlay && track != nullptr && track->nominalFrameRate() > 0.0f
        && CMTimeCompare(currentTime(), duration()) < 0;
}

void AVPlayerItem::stepByCount(long count)
{
    // Only forward steps need room ahead; a negative count still works at the very end.
    if (!canStepForward() && count > 0)
        return;
    const AVAssetTrack* track = FirstEnabledVideoTrack();
    if (track == nullptr || m_Player == nullptr || track->nominalFrameRate() <= 0.0f)
        return;
    // A frame of the source lasts longer or shorter in a scaled composition.
    AVAsset* source = m_Asset;
    if (AVMutableComposition* composition = dynamic_cast<AVMutableComposition*>(m_Asset))
        source = composition->sourceAsset();
    // A 10 s source stretched to 20 s gives 2, so 3 frames at 30 a second move the time by 0.1 * 2
    // = 0.2 s. A ratio that is not finite and positive, as with an empty source, falls back to 1.
    const double scale = CMTimeGetSeconds(duration()) / CMTimeGetSeconds(source->duration());
    const double step = double(count) / double(track->nominalFrameRate()) * (std::isfinite(scale) && scale > 0.0 ? scale : 1.0);
    // The seek limits the result to the item, so stepping back past the start lands on zero.
    m_Player->seekToTime(CMTimeAdd(currentTime(), CMTimeMakeWithSeconds(step, track->naturalTimeScale())));
}

NSObject* AVPlayerItem::copyValueForKey(const std::string& key)
{
    if (key == "status")
        return NSNumber::numberWithLongLong(m_Status);
    return NSNull::null()->retain();
}

void AVPlayerItem::SetPlayer(AVPlayer* player)
{
    // Not retained: the player already retains the item, and a reference back would keep both
    // alive forever.
    m_Player = player;
    if (player == nullptr || m_LoadStarted)
        return;
    // Set before the request and never cleared, so moving the item to another player does not load
    // it again.
    m_LoadStarted = true;
    // Captured by both callbacks, this keeps the item alive until loading ends, even if the player
    // has dropped it.
    NSStrong<AVPlayerItem> item(this);
    m_Asset->loadValuesAsynchronouslyForKeys({ "tracks", "playable", "duration" }, [item] {
        dispatch_async_main([item] { item->FinishLoading(); });
    });
}

void AVPlayerItem::FinishLoading()
{
    NSError* error = nullptr;
    // The tracks are asked about first, so their error wins if both keys failed. An asset that
    // loaded but cannot be played brings no error of its own, so one is made below.
    if (m_Asset->statusOfValueForKey("tracks", &error) == AVKeyValueStatusFailed || m_Asset->statusOfValueForKey("playable", &error) == AVKeyValueStatusFailed)
        m_Error = static_cast<NSError*>(error->retain());
    else if (!m_Asset->playable())
        m_Error = new NSError(AVFoundationErrorDomain, AVErrorUnknown, "The item cannot be played");
    if (m_Error != nullptr)
        m_Status = AVPlayerItemStatusFailed;
    else
    {
        for (AVAssetTrack* track : m_Asset->tracks())
            m_Tracks.push_back(new AVPlayerItemTrack(track));
        // Set after the tracks exist and before the player is told: ItemBecameReady() relies on
        // the status to start moving and to learn the duration.
        m_Status = AVPlayerItemStatusReadyToPlay;
        // The player may have let go of the item while it loaded.
        if (m_Player != nullptr)
            m_Player->ItemBecameReady();
    }
    // Announced last and for both outcomes, so an observer finds the tracks or the error in place.
    didChangeValueForKey("status");
}
