/*
 * Implements recursive per-object locks with wait and pulse on one mutex and two condition
 * variables. The mutex guards only the bookkeeping in a record and is not the script lock itself:
 * that lock belongs to the thread whose key sits in owner, so script code runs without the mutex
 * held. Entering creates the record on demand, while IsEntered and OwnedRecord only look it up.
 * Exit and Wait clear owner and signal entry; Pulse marks waiters, which then compete for
 * ownership again.
 */
#include "Platform/Tarnix/Monitor.h"

#include "Platform/Tarnix/CollectorInternal.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/MetaAllocator.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#if defined(TRELM_ADDRESS_SANITIZER)
#include <sanitizer/lsan_interface.h>
#endif

namespace Tarnix
{
namespace
{
// One blocked Wait call, living on that thread's stack. Its pointer must leave the waiters list
// before Wait returns: a pulse removes it, otherwise Wait does.
struct Waiter
{
    bool pulsed = false;
};

// Runtime memory, not collector memory: the header word of atomic objects (strings, plain
// arrays) is not scanned, so the object's finaliser frees the record instead.
struct MonitorRecord
{
    std::mutex lock;
    std::condition_variable entry; // the owner left
    std::condition_variable pulse; // a waiter was pulsed
    // Key of the holding thread, or 0 when the lock is free; recursion is 0 exactly when owner is.
    uintptr_t owner = 0;
    int32_t recursion = 0;
    std::vector<Waiter*> waiters; // in wait order
};

void*& HeaderWord(Object* object)
{
    // The monitor word follows the class word (Object's layout is checked to be 16 bytes).
    return reinterpret_cast<void**>(object)[1];
}

MonitorRecord* RecordOf(Object* object, bool create)
{
    if (!object)
        Raise(ArgumentNullException::New("obj"));
    std::atomic_ref<void*> word(HeaderWord(object));
    void* existing = word.load(std::memory_order_acquire);
    if (existing || !create)
        return static_cast<MonitorRecord*>(existing);
    MonitorRecord* record = TARNIX_META_NEW(MonitorRecord);
    // Two threads may both have seen no record. The exchange lets one install its own; the loser
    // deletes its copy, and the failed exchange has loaded the winner's pointer into existing.
    if (!word.compare_exchange_strong(existing, record, std::memory_order_acq_rel))
    {
        TARNIX_META_DELETE(record);
        return static_cast<MonitorRecord*>(existing);
    }
    Finalizers::RegisterLockRecord(object);
#if defined(TRELM_ADDRESS_SANITIZER)
    // Only the object's header holds the record, and the leak checker does not read the
    // collector's heap: a record whose object is still alive at exit is not a leak.
    __lsan_ignore_object(record);
#endif
    return record;
}

[[noreturn]] void RaiseNotOwner()
{
    RaiseNew(SynchronizationLockException::StaticClass(), "Object synchronization method was called from an unsynchronized block of code.");
}

// On return the caller's lock holds the record's mutex, so the ownership test stays true while the
// caller changes the record.
MonitorRecord* OwnedRecord(Object* object, std::unique_lock<std::mutex>& lock)
{
    MonitorRecord* record = RecordOf(object, false);
    if (!record)
        RaiseNotOwner();
    lock = std::unique_lock<std::mutex>(record->lock);
    if (record->owner != CurrentThreadKey())
        RaiseNotOwner();
    return record;
}

// The caller must already hold the mutex through lock; waiting releases it while blocked and takes
// it back. A timeout of 0 tests once and gives up.
bool Acquire(MonitorRecord* record, std::unique_lock<std::mutex>& lock, int32_t timeoutMilliseconds)
{
    uintptr_t self = CurrentThreadKey();
    if (record->owner == self)
    {
        ++record->recursion;
        return true;
    }
    auto free = [record] { return record->owner == 0; };
    if (timeoutMilliseconds < 0)
        record->entry.wait(lock, free);
    else if (!record->entry.wait_for(lock, std::chrono::milliseconds(timeoutMilliseconds), free))
        return false;
    record->owner = self;
    record->recursion = 1;
    return true;
}
} // namespace

void Monitor::Enter(Object* object)
{
    TryEnter(object, -1);
}

bool Monitor::TryEnter(Object* object, int32_t timeoutMilliseconds)
{
    MonitorRecord* record = RecordOf(object, true);
    std::unique_lock<std::mutex> lock(record->lock);
    return Acquire(record, lock, timeoutMilliseconds);
}

void Monitor::Exit(Object* object)
{
    std::unique_lock<std::mutex> lock;
    MonitorRecord* record = OwnedRecord(object, lock);
    if (--record->recursion == 0)
    {
        record->owner = 0;
        record->entry.notify_one();
    }
}

bool Monitor::IsEntered(Object* object)
{
    MonitorRecord* record = RecordOf(object, false);
    if (!record)
        return false;
    std::lock_guard<std::mutex> lock(record->lock);
    return record->owner == CurrentThreadKey();
}

bool Monitor::Wait(Object* object, int32_t timeoutMilliseconds)
{
    std::unique_lock<std::mutex> lock;
    MonitorRecord* record = OwnedRecord(object, lock);
    // With recursion 3, levels keeps 3, the record drops to 0 so others can enter, Acquire brings
    // it back to 1, and the last assignment restores 3.
    int32_t levels = record->recursion;
    Waiter waiter;
    record->waiters.push_back(&waiter);
    record->owner = 0;
    record->recursion = 0;
    record->entry.notify_one();
    auto pulsed = [&waiter] { return waiter.pulsed; };
    if (timeoutMilliseconds < 0)
        record->pulse.wait(lock, pulsed);
    else
        record->pulse.wait_for(lock, std::chrono::milliseconds(timeoutMilliseconds), pulsed);
    // Still under the mutex, so no pulse can slip in between the test and the removal.
    if (!waiter.pulsed)
        record->waiters.erase(std::find(record->waiters.begin(), record->waiters.end(), &waiter));
    Acquire(record, lock, -1);
    record->recursion = levels;
    return waiter.pulsed;
}

void Monitor::Pulse(Object* object)
{
    std::unique_lock<std::mutex> lock;
    MonitorRecord* record = OwnedRecord(object, lock);
    if (record->waiters.empty())
        return;
    record->waiters.front()->pulsed = true;
    record->waiters.erase(record->waiters.begin());
    // All waiters share this condition variable, so waking just one could pick a thread whose own
    // flag is unset and leave the pulsed one asleep.
    record->pulse.notify_all();
}

void Monitor::PulseAll(Object* object)
{
    std::unique_lock<std::mutex> lock;
    MonitorRecord* record = OwnedRecord(object, lock);
    for (Waiter* waiter : record->waiters)
        waiter->pulsed = true;
    record->waiters.clear();
    record->pulse.notify_all();
}

bool Monitor::HasRecord(Object* object)
{
    return object != nullptr && std::atomic_ref<void*>(HeaderWord(object)).load(std::memory_order_acquire) != nullptr;
}

void Monitor::ReleaseRecord(Object* object)
{
    void*& word = HeaderWord(object);
    if (!word)
        return;
    MonitorRecord* record = static_cast<MonitorRecord*>(word);
    word = nullptr;
    TARNIX_META_DELETE(record);
}
} // namespace Tarnix
