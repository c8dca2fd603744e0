#pragma once
// GameCenterSocial: the platform layer's Game Center back end. It is made on first use and
// records whether the framework could be loaded. Completions of Game Center requests arrive
// on framework threads; they are queued with their script callback (held by a strong handle)
// and handed to script code on the main thread, one per pump call (the module's callback
// pump, run by the player loop). A delivery meant to reach scripts at once (the data a request
// fills in before its answer) runs at once on the main thread; from any other thread it is
// queued too, marked immediate, so that no script code runs off the main thread while the main
// thread's scripts use the same lists: a pump call first runs the immediate entries at the queue's
// front, then at most one answer, which keeps a request's data before its answer.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstddef>
#include <cstdint>

class GameCenterSocial
{
public:
    // Hands one completion to its script callback (may be null); data is the completion's own.
    typedef void (*Delivery)(ScriptingObjectPtr callback, intptr_t data);

    static const char* const kFrameworkPath;

    static GameCenterSocial& Instance();

    // Loads GameKit on first use (tried once).
    bool IsGameKitPresent() const;

    // Any thread: an answer, one per pump call.
    static void QueueCompletion(Delivery deliver, ScriptingObjectPtr callback, intptr_t data);
    // Any thread: at once on the main thread, else queued as immediate.
    static void DeliverOrQueueImmediate(Delivery deliver, ScriptingObjectPtr callback, intptr_t data);
    // Main thread: takes the completions of this call from the front under the queue's lock (the
    // immediate ones there, then one answer), delivers each outside the lock and releases its
    // callback's handle. What a delivery queues waits for the next call. Nothing when the queue
    // is empty.
    static void ProcessCallbackQueue();
    static size_t GetQueuedCompletionCount();

private:
    GameCenterSocial() = default;
};
