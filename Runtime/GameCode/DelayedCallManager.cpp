/*
 * Stores calls as records ordered by due time and makes them from Update, which looks the target
 * object up by instance ID only when its call is due. CallDelayed turns a delay into an absolute
 * time and stamps the record with the current pass number. Update raises that number before it
 * walks, so it can tell records added during its own walk from older ones. Removal goes through
 * Erase, which moves the shared m_NextIterator off the record, so callbacks can cancel calls in
 * mid-pass. A stored record is erased before its callback or clean-up runs.
 */
#include "Runtime/GameCode/DelayedCallManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ScriptingBackend/ManagedTempMemScope.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <cstdlib>

#define TRELM_LOG_SOURCE "Runtime/GameCode/DelayedCallManager"

TRELM_IMPLEMENT_OBJECT_CLASS(DelayedCallManager)

DelayedCallManager::DelayedCallManager(MemLabelId label)
    : GlobalGameManager(label)
    , m_NextIterator(m_CallObjects.end())
    , m_TimeStamp(0)
{
}

void DelayedCallManager::CallDelayed(DelayedCallFunction callback, int32_t objectInstanceID, void* userData,
    DelayedCallCleanupFunction cleanup, int mode, float delay, float repeatRate)
{
    // A NaN time would break the set's ordering and stop every later call for good. An
    // infinite delay is a wait that never comes due (until cancelled or cleared).
    const bool waitsForever = delay == std::numeric_limits<float>::infinity();
    // NaN and -infinity fail isfinite and are not waitsForever, so they are refused. The repeat
    // rate has no such exception: an infinite rate is refused even with an infinite delay.
    if ((!std::isfinite(delay) && !waitsForever) || !std::isfinite(repeatRate))
    {
        TRELM_ERROR_OBJECT(objectInstanceID,
            "Delayed call refused: the delay (%g s) and the repeat rate (%g s) must be finite.", double(delay), double(repeatRate));
        // The clean-up runs before CallDelayed returns, so after a refusal the caller must not
        // count on userData still being valid.
        if (cleanup != nullptr)
            cleanup(userData);
        return;
    }

    const TimeSource& clock = GetTimeSource();
    // DBL_MAX loses to whichever clock is read first, so with both bits set the earlier clock
    // wins: fixed 10, frame 12 and delay 1 give a due time of 11.
    double baseTime = DBL_MAX;
    if ((mode & kRunFixedFrameRate) != 0)
        baseTime = clock.GetFixedTime();
    if ((mode & kRunDynamicFrameRate) != 0 && clock.GetFrameTime() < baseTime)
        baseTime = clock.GetFrameTime();
    if ((mode & (kRunFixedFrameRate | kRunDynamicFrameRate)) == 0)
        baseTime = clock.GetCurTime();

    DelayedCallRecord record;
    record.time = baseTime + double(delay);
    // Scheduled in frame 7, this stores 8, and Update skips the record while 8 is greater than the
    // current frame.
    record.frame = (mode & kWaitForNextFrame) != 0 ? clock.GetFrameCount() + 1 : -1;
    record.repeatRate = repeatRate;
    record.repeat = repeatRate != 0.0f;
    record.userData = userData;
    record.callback = callback;
    record.cleanup = cleanup;
    record.objectInstanceID = objectInstanceID;
    record.mode = mode;
    record.timeStamp = m_TimeStamp;
    m_CallObjects.insert(record);
}

void DelayedCallManager::Erase(Container::iterator position)
{
    // The step must come before the erase, which invalidates iterators to this one element. It
    // matters between passes too, since a pass that stops early leaves m_NextIterator on a waiting
    // record.
    if (m_NextIterator == position)
        ++m_NextIterator;
    m_CallObjects.erase(position);
}

void DelayedCallManager::Cancel(Container::iterator position)
{
    // Both values are copied because the record they live in is gone after Erase.
    const DelayedCallCleanupFunction cleanup = position->cleanup;
    void* const userData = position->userData;
    Erase(position);
    if (cleanup != nullptr)
        cleanup(userData);
}

void DelayedCallManager::CancelCallDelayed(int32_t objectInstanceID, DelayedCallFunction callback, DelayedCallMatchFunction match, void* matchData)
{
    for (Container::iterator position = m_CallObjects.begin(); position != m_CallObjects.end();)
    {
        const Container::iterator record = position++;
        if (record->objectInstanceID != objectInstanceID || record->callback != callback)
            continue;
        if (match != nullptr && match(record->userData, matchData) == 0)
            continue;
        Cancel(record);
    }
}

void DelayedCallManager::CancelCallDelayedEither(int32_t objectInstanceID, DelayedCallFunction callbackA, DelayedCallFunction callbackB)
{
    for (Container::iterator position = m_CallObjects.begin(); position != m_CallObjects.end();)
    {
        const Container::iterator record = position++;
        if (record->objectInstanceID != objectInstanceID || (record->callback != callbackA && record->callback != callbackB))
            continue;
        Cancel(record);
    }
}

bool DelayedCallManager::HasDelayedCall(int32_t objectInstanceID, DelayedCallFunction callback, DelayedCallMatchFunction match, void* matchData) const
{
    for (const DelayedCallRecord& record : m_CallObjects)
    {
        if (record.objectInstanceID == objectInstanceID && record.callback == callback && (match == nullptr || match(record.userData, matchData) != 0))
            return true;
    }
    return false;
}

void DelayedCallManager::Update(int modeMask)
{
    ManagedTempMemScope scope(true);
    const TimeSource& clock = GetTimeSource();
    // Time and frame are read once, so every record of the pass is judged against the same moment.
    const double now = clock.GetCurTime();
    const int32_t frame = clock.GetFrameCount();
    ++m_TimeStamp;

    Container::iterator position = m_CallObjects.begin();
    while (position != m_CallObjects.end() && position->time <= now)
    {
        m_NextIterator = std::next(position);
        // Skipped records stay in the set for a later pass. This test precedes the object lookup,
        // so a dead object's call also waits for a pass of its own mode.
        if ((position->mode & modeMask) == 0 || position->timeStamp == m_TimeStamp || position->frame > frame)
        {
            position = m_NextIterator;
            continue;
        }

        // The record leaves the set before anything is called, so callees only ever see the
        // set without it (or with its repeated copy).
        const DelayedCallRecord call = *position;
        Object* const object = Object::IDToPointer(call.objectInstanceID);
        if (object == nullptr)
        {
            Erase(position);
            if (call.cleanup != nullptr)
                call.cleanup(call.userData);
        }
        else if (call.repeat)
        {
            DelayedCallRecord next = call;
            // The interval is added to the old due time, not to now: due at 1 with rate 1 and
            // handled at 4.5, the copy is due at 2.
            next.time += double(call.repeatRate);
            if ((call.mode & kWaitForNextFrame) != 0)
                next.frame = frame + 1;
            // The copy keeps its old stamp, so only its place decides whether this pass meets it
            // again. m_NextIterator is already fixed: a copy that lands before it waits for the
            // next pass, one behind it can still run now.
            m_CallObjects.insert(next);
            Erase(position);
            call.callback(object, call.userData);
        }
        else
        {
            Erase(position);
            if (call.callback(object, call.userData) == 1 && call.cleanup != nullptr)
                call.cleanup(call.userData);
        }
        position = m_NextIterator;
    }
}

void DelayedCallManager::ClearAll()
{
    while (!m_CallObjects.empty())
    {
        // Removed before its last call, so a callback that cancels its own record cannot free
        // it a second time.
        const DelayedCallRecord call = *m_CallObjects.begin();
        // The front is read afresh each round, so calls scheduled by a last call or a clean-up are
        // removed as well.
        Erase(m_CallObjects.begin());
        if ((call.mode & kCallOnClearAll) != 0)
        {
            if (Object* object = Object::IDToPointer(call.objectInstanceID))
                call.callback(object, call.userData);
        }
        if (call.cleanup != nullptr)
            call.cleanup(call.userData);
    }
    m_NextIterator = m_CallObjects.end();
}

void DelayedCallManager::CleanupOnUnregister()
{
    ClearAll();
    Super::CleanupOnUnregister();
}

DelayedCallManager& GetDelayedCallManager()
{
    Object* manager = GetManagerBySlot(ManagerContext::kDelayedCallManager);
    if (manager == nullptr)
    {
        // Start-up creates the manager before anything schedules: a reference to nothing would
        // only move the crash somewhere else.
        TRELM_FATAL("GetDelayedCallManager: manager slot 8 is empty");
    }
    return *static_cast<DelayedCallManager*>(manager);
}

namespace
{
int DestroyDelayedObject(Object* object, void*)
{
    GameObjectUtility::DestroyObjectFully(object);
    return 0;
}
}

void DestroyObjectDelayed(Object* object, float delay)
{
    // Keeping the ID instead of the pointer means an object destroyed earlier by other means is
    // simply not found when the call comes due.
    const int32_t instanceID = object != nullptr ? object->GetInstanceID() : 0;
    GetDelayedCallManager().CallDelayed(&DestroyDelayedObject, instanceID, nullptr, nullptr, kDestroyObjectMode, delay, 0.0f);
}
