#pragma once
// A mutable composition: one time range of one asset, played from a composition time, whose
// whole range can be scaled to another duration (played faster or slower). Its keys, tracks and
// playability are the source asset's; its duration is the scaled one, and a composition time
// maps to the source's time by the scale. Only the whole range is scaled here, and one range of
// one asset inserted. Main thread, but for what AVAsset reads on any thread.

#include "Platform/AVFoundation/AVAsset.h"

#include <mutex>

class AVMutableComposition : public AVAsset
{
public:
    static AVMutableComposition* composition(); // autoreleased

    // The source's range from time at; the source's "duration" has loaded. False, with *error set
    // when asked, for a second range, an empty or unloaded source or a range outside it.
    bool insertTimeRange(CMTimeRange range, AVAsset* asset, CMTime at, NSError** error);
    // The whole composition ([0, its duration]) to play in duration (numeric, above 0); any other
    // range or duration is left alone.
    void scaleTimeRange(CMTimeRange range, CMTime duration);
    // The source's time at a composition time.
    CMTime sourceTimeForTime(CMTime time) const;
    AVAsset* sourceAsset() const { return m_Source; }

    void loadValuesAsynchronouslyForKeys(const std::vector<std::string>& keys, CompletionHandler handler) override;
    AVKeyValueStatus statusOfValueForKey(const std::string& key, NSError** error) override;
    bool playable() override;
    // The scaled duration: at plus the range's duration as scaled; kCMTimeZero while empty.
    CMTime duration() override;
    std::vector<AVAssetTrack*> tracks() override;

private:
    AVMutableComposition() = default;
    ~AVMutableComposition() override;

    mutable std::mutex m_Lock;
    AVAsset* m_Source = nullptr; // retained
    CMTimeRange m_Range{};       // of the source
    CMTime m_At = kCMTimeZero;
    CMTime m_Scaled = kCMTimeZero; // what the range plays in
};
