/*
 * Presents one range of a source asset as an asset with its own timeline. insertTimeRange() fixes
 * the source and range once, scaleTimeRange() changes only the gap before it and its playing time,
 * and sourceTimeForTime() maps back to the source by their ratio. The other calls go to the
 * source, or give empty answers before an insertion. A mutex guards the shared fields.
 */
#include "Platform/AVFoundation/AVComposition.h"

#include "Platform/AVFoundation/AVError.h"
#include "Platform/Foundation/NSError.h"

AVMutableComposition* AVMutableComposition::composition()
{
    return static_cast<AVMutableComposition*>((new AVMutableComposition())->autorelease());
}

AVMutableComposition::~AVMutableComposition()
{
    NSReleaseAndClear(m_Source);
}

bool AVMutableComposition::insertTimeRange(CMTimeRange range, AVAsset* asset, CMTime at, NSError** error)
{
    // The error is autoreleased, so a caller that keeps it must retain it.
    auto fail = [error](const char* reason) {
        if (error != nullptr)
            *error = static_cast<NSError*>((new NSError(AVFoundationErrorDomain, AVErrorUnknown, reason))->autorelease());
        return false;
    };
    if (asset == nullptr || asset->statusOfValueForKey("duration", nullptr) != AVKeyValueStatusLoaded)
        return fail("The asset's duration has not loaded");
    const CMTime sourceDuration = asset->duration();
    // Times must be numeric before the comparisons mean anything. A range may end exactly at the
    // source's end, but its duration must be above zero, as scaling divides by it.
    if (!CMTIME_IS_NUMERIC(range.start) || !CMTIME_IS_NUMERIC(range.duration) || !CMTIME_IS_NUMERIC(at) || CMTimeCompare(range.duration, kCMTimeZero) <= 0
        || CMTimeCompare(range.start, kCMTimeZero) < 0 || CMTimeCompare(CMTimeRangeGetEnd(range), sourceDuration) > 0 || CMTimeCompare(at, kCMTimeZero) < 0)
        return fail("The range lies outside the asset");
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Source != nullptr)
        return fail("This composition holds one range");
    m_Source = static_cast<AVAsset*>(asset->retain());
    m_Range = range;
    m_At = at;
    m_Scaled = range.duration;
    return true;
}

void AVMutableComposition::scaleTimeRange(CMTimeRange range, CMTime duration)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Source == nullptr || !CMTIME_IS_NUMERIC(duration) || CMTimeCompare(duration, kCMTimeZero) <= 0)
        return;
    // Compared with the current duration, so a second scaling must name the result of the first.
    if (CMTimeCompare(range.start, kCMTimeZero) != 0 || CMTimeCompare(range.duration, CMTimeAdd(m_At, m_Scaled)) != 0)
        return;
    // The leading gap before the range scales with it.
    const double factor = CMTimeGetSeconds(duration) / CMTimeGetSeconds(range.duration);
    // With a gap of 1 s and a range of 3 s, scaling 4 s to 2 s gives a factor of 0.5, a gap of 0.5
    // s and 1.5 s for the range.
    m_At = CMTimeMultiplyByFloat64(m_At, factor);
    // Taken as the remainder, so that gap and range add up to the asked duration whatever the
    // multiplication rounded.
    m_Scaled = CMTimeSubtract(duration, m_At);
}

CMTime AVMutableComposition::sourceTimeForTime(CMTime time) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Source == nullptr || !CMTIME_IS_NUMERIC(time))
        return time;
    // A time inside the leading gap maps to the range's start.
    const CMTime into = CMTimeMaximum(CMTimeSubtract(time, m_At), kCMTimeZero);
    // For 3 s of source played in 1.5 s the ratio is 2, so 0.5 s into the range is 1 s into the
    // source.
    const double ratio = CMTimeGetSeconds(m_Range.duration) / CMTimeGetSeconds(m_Scaled);
    return CMTimeAdd(m_Range.start, CMTimeMultiplyByFloat64(into, ratio));
}

void AVMutableComposition::loadValuesAsynchronouslyForKeys(const std::vector<std::string>& keys, CompletionHandler handler)
{
    AVAsset* source = nullptr;
    {
        // The lock ends before the source is called, as the handler may call back into this
        // composition and m_Lock is not recursive.
        std::lock_guard<std::mutex> lock(m_Lock);
        source = m_Source;
    }
    if (source == nullptr)
    {
        // With no source there is nothing to load, and the handler runs on the caller's thread
        // before this returns.
        handler();
        return;
    }
    source->loadValuesAsynchronouslyForKeys(keys, std::move(handler));
}

AVKeyValueStatus AVMutableComposition::statusOfValueForKey(const std::string& key, NSError** error)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Source != nullptr ? m_Source->statusOfValueForKey(key, error) : AVKeyValueStatusLoaded;
}

bool AVMutableComposition::playable()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Source != nullptr && m_Source->playable();
}

CMTime AVMutableComposition::duration()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Source != nullptr ? CMTimeAdd(m_At, m_Scaled) : kCMTimeZero;
}

std::vector<AVAssetTrack*> AVMutableComposition::tracks()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Source != nullptr ? m_Source->tracks() : std::vector<AVAssetTrack*>();
}
