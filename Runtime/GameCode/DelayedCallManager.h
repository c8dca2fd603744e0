#pragma once
// DelayedCallManager: runs callbacks later on behalf of an object, identified by its instance
// ID (script invokes, coroutine waits, the deferred first call of a script, delayed
// destruction). The global game manager of manager slot 8.
//
// Calls are kept in one multiset ordered by due time; a pass walks it from the front and stops
// at the first call that lies in the future. Each pass selects calls by a mode mask, so one
// record kind can belong to the fixed step, the frame or another point of the frame. A call
// whose object no longer exists is dropped after its clean-up, without being made.
//
// Callbacks may schedule, cancel and query calls of the same manager during a pass: the pass
// continues at m_NextIterator, which every removal keeps valid, and skips calls stamped with
// the running pass. Main thread only.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"

#include <set>

// Object the call belongs to (alive), user data. A one-shot call's result 1 allows its clean-up.
typedef int (*DelayedCallFunction)(Object* object, void* userData);
typedef void (*DelayedCallCleanupFunction)(void* userData);
// Non-zero selects the call (cancel and query filters).
typedef int (*DelayedCallMatchFunction)(void* userData, void* matchData);

enum DelayedCallMode
{
    kRunFixedFrameRate = 1,    // due on the fixed-step clock; passes with mask 1
    kRunDynamicFrameRate = 2,  // due on the frame clock; passes with mask 2
    kRunStartupFrame = 4,      // passes with mask 4; alone, due on the game time
    kWaitForNextFrame = 8,     // not before the frame after scheduling (and after each repeat)
    kCallOnClearAll = 64,      // made one last time by ClearAll when its object is alive

    kScriptInvokeMode = kRunFixedFrameRate | kRunDynamicFrameRate,
    kScriptStartMode = kRunFixedFrameRate | kRunDynamicFrameRate | kRunStartupFrame,
    kNextFrameMode = kRunDynamicFrameRate | kWaitForNextFrame,
    kDestroyObjectMode = kCallOnClearAll | kRunDynamicFrameRate | kRunFixedFrameRate
};

struct DelayedCallRecord
{
    double time;       // seconds, earliest due time on the clock chosen by mode
    int32_t frame;     // earliest frame count; -1 = no frame condition
    float repeatRate;  // seconds between repetitions
    bool repeat;       // repeatRate != 0
    void* userData;
    DelayedCallFunction callback;
    DelayedCallCleanupFunction cleanup; // may be null
    int32_t objectInstanceID;           // 0 = none (such a call is never made)
    int32_t mode;                       // DelayedCallMode bits
    int32_t timeStamp;                  // the manager's pass counter when scheduled
};

class DelayedCallManager : public GlobalGameManager
{
    TRELM_DECLARE_OBJECT_CLASS(DelayedCallManager, GlobalGameManager)
public:
    explicit DelayedCallManager(MemLabelId label);

    // Schedules callback for the object in delay seconds (from the clock mode selects); a
    // non-zero repeatRate repeats it every repeatRate seconds until cancelled. A delay of
    // +infinity never comes due; any other delay or rate that is not finite is refused with an
    // error, and the clean-up then runs at once.
    void CallDelayed(DelayedCallFunction callback, int32_t objectInstanceID, void* userData, DelayedCallCleanupFunction cleanup,
        int mode, float delay, float repeatRate);
    // Removes every call of the object with callback (and, when match is given, for which it
    // answers non-zero), running their clean-ups. Allowed inside a callback of a running pass.
    void CancelCallDelayed(int32_t objectInstanceID, DelayedCallFunction callback, DelayedCallMatchFunction match, void* matchData);
    // Removes every call of the object whose callback is either one, running their clean-ups.
    void CancelCallDelayedEither(int32_t objectInstanceID, DelayedCallFunction callbackA, DelayedCallFunction callbackB);
    bool HasDelayedCall(int32_t objectInstanceID, DelayedCallFunction callback, DelayedCallMatchFunction match, void* matchData) const;

    // One pass over the due calls whose mode shares a bit with modeMask.
    void Update(int modeMask);
    // Empties the set: makes the last call of kCallOnClearAll records whose object is alive,
    // runs every clean-up.
    void ClearAll();

    size_t GetCallCount() const { return m_CallObjects.size(); }

    // Clears before the manager leaves the registry.
    void CleanupOnUnregister() override;

protected:
    // Frees what is left without running callbacks or clean-ups.
    ~DelayedCallManager() override {}

private:
    struct EarlierTime
    {
        bool operator()(const DelayedCallRecord& a, const DelayedCallRecord& b) const { return a.time < b.time; }
    };
    // Equal times keep their insertion order (multiset inserts at the upper bound).
    typedef std::multiset<DelayedCallRecord, EarlierTime, stl_allocator<DelayedCallRecord, kMemManagerId>> Container;

    void Erase(Container::iterator position);
    // Erases the record, then runs its clean-up (after, so a clean-up may schedule or cancel).
    void Cancel(Container::iterator position);

    Container m_CallObjects;
    Container::iterator m_NextIterator;
    int32_t m_TimeStamp;
};

// The manager of slot 8. An empty slot is a programmer error: logged as fatal, then the
// process aborts.
DelayedCallManager& GetDelayedCallManager();

// Destroys object fully (a game object with its hierarchy, or a component) in delay seconds, or
// when the manager is cleared first. Null: a call that is dropped when due.
void DestroyObjectDelayed(Object* object, float delay);
