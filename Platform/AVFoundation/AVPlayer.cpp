/*
 * Derives a player's time from an anchor, a pair of item time and clock reading, instead of
 * advancing a counter: currentTime() adds the clock time passed since the anchor, multiplied by
 * the rate. A new item, a rate, a seek and the item becoming ready all pass through Anchor(),
 * which also reschedules the end timer and normally restarts the sound. The old time therefore has
 * to be read before the rate changes and anchored after it. EndTimerFired() settles the player at
 * the end before it posts the notification.
 */
#include "Platform/AVFoundation/AVPlayer.h"

#include "Platform/AVFoundation/AVPlayerItem.h"
#include "Platform/AVFoundation/AVPlayerSound.h"
#include "Platform/Foundation/NSNotificationCenter.h"

#include <cmath>

namespace
{
    // Clock readings become times at this scale: it holds the frame steps of 24, 25, 30 and
    // 60 a second exactly.
    const CMTimeScale kClockTimescale = 600;

    // How often a moving player hands out its sound (always kLeadSeconds ahead of its time).
    const double kSoundInterval = 0.01;

    double Now()
    {
        return NSRunLoop::mainRunLoop().now();
    }

    bool s_ReportItemsLate = false;
}

AVPlayer::AVPlayer() : NSKeyValueObservable(this), m_Sound(std::make_unique<AVPlayerSound>(*this))
{
}

AVPlayer::~AVPlayer()
{
    // The timer's callback holds a bare this, so it has to go before the player does.
    if (m_EndTimer != 0)
        NSRunLoop::mainRunLoop().invalidateTimer(m_EndTimer);
    StopSound(true);
    if (m_Item != nullptr)
    {
        // Others may keep the item alive, so its pointer back to this player is cleared before the
        // reference is given up.
        m_Item->SetPlayer(nullptr);
        m_Item->release();
    }
}

AVPlayer* AVPlayer::playerWithPlayerItem(AVPlayerItem* item)
{
    AVPlayer* player = new AVPlayer();
    player->replaceCurrentItemWithPlayerItem(item);
    return static_cast<AVPlayer*>(player->autorelease());
}

void AVPlayer::replaceCurrentItemWithPlayerItem(AVPlayerItem* item)
{
    // Setting the same item again neither rewinds it nor announces a change.
    if (item == m_Item)
        return;
    if (item != nullptr)
        item->retain();
    if (m_Item != nullptr)
    {
        m_Item->SetPlayer(nullptr);
        m_Item->release();
    }
    m_Item = item;
    m_HeldAtEnd = false;
    // The rate survives the change: an item that is already ready moves from here at once, another
    // waits for ItemBecameReady().
    Anchor(kCMTimeZero);
    if (m_Item != nullptr)
        m_Item->SetPlayer(this);
    m_ItemReported = m_Item == nullptr || !s_ReportItemsLate;
    if (!m_ItemReported)
    {
        ReportItemLate();
        return;
    }
    didChangeValueForKey("currentItem");
}

void AVPlayer::hostSetCurrentItemReportedLate(bool late)
{
    s_ReportItemsLate = late;
}

void AVPlayer::ReportItemLate()
{
    NSStrong<AVPlayerItem> item(m_Item);
    NSRunLoop::mainRunLoop().performAfterDelay(this, [this, item] {
        // A replaced item is dropped here. If it was taken out and put back, two checks are
        // pending: the first reports it and the second stops at m_ItemReported.
        if (m_Item != item.get() || m_ItemReported)
            return;
        // A failed item is reported as well; only an unknown status waits another turn.
        if (item->status() == AVPlayerItemStatusUnknown)
        {
            ReportItemLate();
            return;
        }
        m_ItemReported = true;
        didChangeValueForKey("currentItem");
    }, 0.0);
}

NSObject* AVPlayer::copyValueForKey(const std::string& key)
{
    // Asks currentItem() rather than m_Item, so an item not yet reported reads as NSNull.
    if (key == "currentItem" && currentItem() != nullptr)
        return currentItem()->retain();
    return NSNull::null()->retain();
}

bool AVPlayer::Moving() const
{
    // Stays true while m_HeldAtEnd is set; the clamp in currentTime() keeps the time at the end
    // then.
    return m_Rate != 0.0f && m_Item != nullptr && m_Item->status() == AVPlayerItemStatusReadyToPlay;
}

CMTime AVPlayer::currentTime() const
{
    if (!Moving())
        return m_AnchorTime;
    // Anchored at 2 s with rate 2, a reading 1.5 s later gives 2 + 3 = 5 s, or 4 s if the item
    // lasts only 4 s. A negative rate counts down to zero.
    const double elapsed = (Now() - m_AnchorClock) * double(m_Rate);
    CMTime time = CMTimeAdd(m_AnchorTime, CMTimeMakeWithSeconds(elapsed, kClockTimescale));
    const CMTime duration = m_Item->duration();
    if (CMTIME_IS_NUMERIC(duration) && CMTimeCompare(time, duration) > 0)
        time = duration;
    if (CMTimeCompare(time, kCMTimeZero) < 0)
        time = kCMTimeZero;
    return time;
}

void AVPlayer::setRate(float rate)
{
    // NaN differs from 0, so Moving() would take it for a running rate.
    if (std::isnan(rate))
        return;
    // Read under the old rate: anchored at 10 s and paused 3 s later, the player must stop at 13
    // s, but with the rate already 0 this would return 10 s.
    const CMTime now = currentTime();
    m_Rate = rate;
    m_HeldAtEnd = false;
    Anchor(now);
}

void AVPlayer::seekToTime(CMTime time)
{
    seekToTime(time, kCMTimePositiveInfinity, kCMTimePositiveInfinity);
}

void AVPlayer::seekToTime(CMTime time, CMTime, CMTime, std::function<void(bool)> completion)
{
    if (CMTIME_IS_NUMERIC(time))
    {
        if (CMTimeCompare(time, kCMTimeZero) < 0)
            time = kCMTimeZero;
        // Until the item is ready its duration is indefinite, and only the lower bound applies.
        const CMTime duration = m_Item != nullptr ? m_Item->duration() : kCMTimeInvalid;
        if (CMTIME_IS_NUMERIC(duration) && CMTimeCompare(time, duration) > 0)
            time = duration;
        m_HeldAtEnd = false;
        Anchor(time);
    }
    if (completion)
    {
        // A time that is not numeric moved nothing, and its completion gets false.
        const bool moved = CMTIME_IS_NUMERIC(time);
        NSRunLoop::mainRunLoop().performAfterDelay(this, [completion, moved] { completion(moved); }, 0.0);
    }
}

void AVPlayer::ItemBecameReady()
{
    // The time stood still while the item loaded, but the clock did not. Without a fresh anchor, 5
    // s of loading after play() would appear as a jump to 5 s.
    Anchor(m_AnchorTime);
}

void AVPlayer::Anchor(CMTime time, bool keepSound)
{
    m_AnchorTime = time;
    m_AnchorClock = Now();
    ScheduleEnd();
    // Comes last, since the output fed from here may release this player.
    if (!keepSound)
        RestartSound(time);
}

void AVPlayer::RestartSound(CMTime time)
{
    StopSound(true);
    if (!Moving() || m_Rate <= 0.0f || m_HeldAtEnd || AVPlayerGetAudioOutput() == nullptr)
        return;
    m_Sound->Start(m_Item, time, m_Rate);
    if (!m_Sound->Playing())
        return;
    m_SoundTimer = NSRunLoop::mainRunLoop().scheduleTimer(kSoundInterval, true, [this] { SoundTimerFired(); });
    // The output may pause, seek or release this player.
    NSStrong<AVPlayer> keep(this);
    m_Sound->RenderTo(time);
}

void AVPlayer::StopSound(bool discard)
{
    if (m_SoundTimer != 0)
        NSRunLoop::mainRunLoop().invalidateTimer(m_SoundTimer);
    m_SoundTimer = 0;
    m_Sound->Stop(discard);
}

void AVPlayer::SoundTimerFired()
{
    NSStrong<AVPlayer> keep(this);
    m_Sound->RenderTo(currentTime());
}

void AVPlayer::ScheduleEnd()
{
    NSRunLoop& loop = NSRunLoop::mainRunLoop();
    if (m_EndTimer != 0)
        loop.invalidateTimer(m_EndTimer);
    m_EndTimer = 0;
    if (!Moving() || m_Rate < 0.0f || m_HeldAtEnd || !CMTIME_IS_NUMERIC(m_Item->duration()))
        return;
    // A 10 s item anchored at 4 s with rate 2 ends after 3 s of clock time.
    const double remaining = CMTimeGetSeconds(CMTimeSubtract(m_Item->duration(), m_AnchorTime)) / double(m_Rate);
    m_EndTimer = loop.scheduleTimer(std::max(remaining, 0.0), false, [this] { EndTimerFired(); });
}

void AVPlayer::EndTimerFired()
{
    m_EndTimer = 0;
    if (!Moving())
        return;
    const CMTime duration = m_Item->duration();
    if (CMTimeCompare(currentTime(), duration) < 0)
    {
        // The clock's rounding stopped just short: the rest is a tick away at most.
        Anchor(currentTime(), true);
        return;
    }
    // An output or an observer may release this player or replace its item.
    NSStrong<AVPlayer> keep(this);
    NSStrong<AVPlayerItem> item(m_Item);
    // The sound handed out reaches the end: it plays out.
    m_Sound->RenderTo(duration);
    // If the output paused the player or changed its item meanwhile, this end no longer counts.
    if (m_Item != item.get() || !Moving())
        return;
    StopSound(false);
    // With no action the rate stays: the time holds at the end until a seek moves it.
    if (m_ActionAtItemEnd != AVPlayerActionAtItemEndNone)
        m_Rate = 0.0f;
    else
        m_HeldAtEnd = true;
    // The rate or m_HeldAtEnd is set by now, so this schedules no new end; otherwise a timer with
    // 0 s remaining would fire again and again.
    Anchor(duration);
    NSNotificationCenter::defaultCenter().postNotificationName(AVPlayerItemDidPlayToEndTimeNotification, item.get());
}
