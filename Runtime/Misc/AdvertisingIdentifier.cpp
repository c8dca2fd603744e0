/*
 * Queues each request's callback, refreshes the shared record when no recent request holds that
 * back, then drains the queue with whatever the record contains. The mutex is held while the queue
 * is changed and drained, but not during the refresh, which relies on callers keeping to one
 * thread.
 */
#include "Runtime/Misc/AdvertisingIdentifier.h"

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <list>

namespace
{
    struct AdvertisingIdentifierRecord
    {
        typedef std::list<AdvertisingIdentifierCallback, stl_allocator<AdvertisingIdentifierCallback, kMemDefaultId>> CallbackList;

        core::string identifier{kMemManager};
        core::string error{kMemManager};
        bool trackingEnabled = false;
        double requestTime = 0.0; // platform seconds of the pending request
        bool requestPending = false;
        AdvertisingIdentifierState state = AdvertisingIdentifierState::kNotAsked;
        CallbackList pending;
        Mutex mutex;
    };

    RuntimeStatic<AdvertisingIdentifierRecord> s_Record(kMemManager, "Managers", "AdvertisingIdentifier");

    // The context is the local string passed by Refresh; the text is taken by its length.
    void ReceiveIdentifier(void* context, PlatformText text)
    {
        static_cast<core::string*>(context)->assign(text.data != nullptr ? text.data : "", text.size);
    }

    void Refresh(AdvertisingIdentifierRecord& record, double now)
    {
        // Collected in locals first, so a platform that cannot answer leaves the previous
        // identifier and flag for the callbacks.
        bool tracking = false;
        core::string identifier(kMemManager);
        if (PlatformAdvertisingInfo(&identifier, &ReceiveIdentifier, &tracking))
        {
            record.identifier = identifier;
            record.trackingEnabled = tracking;
            record.requestPending = false;
            record.state = AdvertisingIdentifierState::kAnswered;
            return;
        }
        // Each failed attempt restarts the hold from now.
        record.requestPending = true;
        record.requestTime = now;
        record.state = AdvertisingIdentifierState::kUnavailable;
    }
}

bool RequestAdvertisingIdentifier(const AdvertisingIdentifierCallback& callback)
{
    AdvertisingIdentifierRecord& record = *s_Record;
    {
        Mutex::AutoLock lock(record.mutex);
        record.pending.push_back(callback);
    }
    const double now = PlatformSecondsSinceStartup();
    // Strictly less: for a request pending since 10 s, 129.5 is still held and 130 refreshes.
    const bool held = record.requestPending && now - record.requestTime < kAdvertisingRequestHoldSeconds;
    if (!held)
        Refresh(record, now);
    {
        Mutex::AutoLock lock(record.mutex);
        // Taken out first: a callback that asks again adds to an empty list and is answered by
        // its own request, so none is called twice.
        AdvertisingIdentifierRecord::CallbackList waiting;
        waiting.swap(record.pending);
        // Callbacks run with the mutex held, so one that asks again locks it a second time on the
        // same thread. Its nested refresh can change the record, and entries after it then receive
        // the new values.
        for (const AdvertisingIdentifierCallback& entry : waiting)
            if (entry.function != nullptr)
                entry.function(entry.userData, record.identifier, record.trackingEnabled, record.error);
    }
    // A held request also returns false, though its callback has been called, because the state
    // stays kUnavailable until a refresh succeeds.
    return record.state != AdvertisingIdentifierState::kUnavailable;
}

AdvertisingIdentifierState GetAdvertisingIdentifierState()
{
    return s_Record->state;
}
