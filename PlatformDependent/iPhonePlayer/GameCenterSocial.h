#pragma once
// GameCenterSocial: the platform layer's Game Center back end. It is made on first use and
// records whether the framework could be loaded. Completions of Game Center requests arrive
// on framework threads; they are queued with their script callback (held by a strong handle)
// and handed to script code on the main thread, one per pump call (the module's callback
// pump, run by the player loop).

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

    bool IsGameKitPresent() const { return m_GameKitPresent; }

    // Any thread.
    static void QueueCompletion(Delivery deliver, ScriptingObjectPtr callback, intptr_t data);
    // Main thread: takes the oldest completion under the queue's lock, delivers it outside the
    // lock (a callback may queue another, which waits for the next call) and releases its
    // callback's handle. Nothing when the queue is empty.
    static void ProcessCallbackQueue();
    static size_t GetQueuedCompletionCount();

private:
    GameCenterSocial();

    bool m_GameKitPresent;
};
