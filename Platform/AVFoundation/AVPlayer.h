#pragma once
// A player: plays one item at a time on the engine's clock (the main run loop's clock, which the
// host sets: the fixed ticks when headless, so a headless run plays a clip frame for frame). Its
// time starts moving once the item is ready and the rate is not 0; at the item's end (rate > 0)
// it stops there, its rate 0, and posts AVPlayerItemDidPlayToEndTimeNotification from the item.
// Seeks are exact, whatever the tolerances. "currentItem" is observable. Nothing is drawn (frames
// reach the screen through an asset reader); its sound goes to the host's audio output while it
// moves (AVPlayerSound). Main thread.

#include "Platform/CoreMedia/CMTime.h"
#include "Platform/Foundation/NSKeyValueObserving.h"
#include "Platform/Foundation/NSRunLoop.h"

#include <cmath>
#include <functional>
#include <memory>

class AVPlayerItem;
class AVPlayerSound;

// What the player does at its item's end: advance (like pause here: one item), pause, or nothing
// (its rate stays and its time stays at the end).
enum AVPlayerActionAtItemEnd : long
{
    AVPlayerActionAtItemEndAdvance = 0,
    AVPlayerActionAtItemEndPause = 1,
    AVPlayerActionAtItemEndNone = 2,
};

class AVPlayer : public NSObject, public NSKeyValueObservable
{
public:
    static AVPlayer* playerWithPlayerItem(AVPlayerItem* item); // autoreleased
    AVPlayer();

    // The item taken (null until it is reported, see hostSetCurrentItemReportedLate).
    AVPlayerItem* currentItem() const { return m_ItemReported ? m_Item : nullptr; }
    // The new item starts at zero; null leaves the player empty.
    void replaceCurrentItemWithPlayerItem(AVPlayerItem* item);

    float rate() const { return m_Rate; }
    void setRate(float rate);
    void play() { setRate(1.0f); }
    void pause() { setRate(0.0f); }
    // Within [0, the item's duration].
    CMTime currentTime() const;
    void seekToTime(CMTime time);
    // completion (may be empty) runs in the next run-loop turn with true.
    void seekToTime(CMTime time, CMTime toleranceBefore, CMTime toleranceAfter, std::function<void(bool)> completion = {});

    bool allowsExternalPlayback() const { return m_AllowsExternalPlayback; }
    void setAllowsExternalPlayback(bool allows) { m_AllowsExternalPlayback = allows; }
    float volume() const { return m_Volume; }
    // A value that is not finite changes nothing.
    void setVolume(float volume)
    {
        if (std::isfinite(volume))
            m_Volume = volume;
    }
    bool isMuted() const { return m_Muted; }
    void setMuted(bool muted) { m_Muted = muted; }
    // --- Host side (tests) ---
    // From now on a player reports an item it takes ("currentItem" and its change) only once the
    // item's status has turned, in a later turn of the run loop: its tracks are read first. Off,
    // the item is reported as it is taken.
    static void hostSetCurrentItemReportedLate(bool late);

    AVPlayerActionAtItemEnd actionAtItemEnd() const { return m_ActionAtItemEnd; }
    void setActionAtItemEnd(AVPlayerActionAtItemEnd action) { m_ActionAtItemEnd = action; }

protected:
    ~AVPlayer() override;
    NSObject* copyValueForKey(const std::string& key) override;

private:
    friend class AVPlayerItem;
    void ItemBecameReady();
    // Reports the item once its status has turned (each turn until then).
    void ReportItemLate();
    // Restarts the time from time now, and the end timer; the sound starts again there unless
    // the time only goes on (keepSound).
    void Anchor(CMTime time, bool keepSound = false);
    void RestartSound(CMTime time);
    void StopSound(bool discard);
    void SoundTimerFired();
    void ScheduleEnd();
    void EndTimerFired();
    bool Moving() const;

    AVPlayerItem* m_Item = nullptr; // retained
    bool m_ItemReported = true;
    float m_Rate = 0.0f;
    CMTime m_AnchorTime = kCMTimeZero;
    double m_AnchorClock = 0.0;
    NSRunLoop::TimerToken m_EndTimer = 0;
    bool m_AllowsExternalPlayback = true;
    float m_Volume = 1.0f;
    bool m_Muted = false;
    AVPlayerActionAtItemEnd m_ActionAtItemEnd = AVPlayerActionAtItemEndPause;
    // Reached the end with no action: no end is scheduled until a seek, a rate or an item.
    bool m_HeldAtEnd = false;
    std::unique_ptr<AVPlayerSound> m_Sound;
    NSRunLoop::TimerToken m_SoundTimer = 0;
};
