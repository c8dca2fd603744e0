#pragma once
// Operation queues. The main queue's blocks run on the main run loop, in the order they were
// added, in the run loop's next turn (or the current one while its events are delivered). A
// queue made with new is a background queue: its blocks start in the order they were added on
// threads of its own, at most maxConcurrentOperationCount at once (by default as many as the
// active processors), each inside an autorelease pool; a thread with nothing to run waits a few
// seconds for more before it ends, so a queue fed again soon runs on the threads it has.
// Releasing the last reference to a background queue waits for the blocks it holds and ends its
// threads, unless that happens on one of its own threads. Any thread.

#include "Platform/Foundation/NSObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class NSOperationQueue : public NSObject
{
public:
    static constexpr long kDefaultMaxConcurrentOperationCount = -1;

    NSOperationQueue();
    // The one main queue of this system, for the process.
    static NSOperationQueue* mainQueue();
    void addOperationWithBlock(std::function<void()> block);

    // Background queues: the name its threads carry (their first 15 bytes).
    void setName(std::string name);
    std::string name() const;
    // 1 makes a serial queue; kDefaultMaxConcurrentOperationCount (or any value below 1) the
    // default width. Blocks already running are not stopped when it shrinks.
    void setMaxConcurrentOperationCount(long count);
    long maxConcurrentOperationCount() const;
    // Blocks until every block added so far (and those they add) has run. Not on the queue's
    // own threads, where it would wait for itself.
    void waitUntilAllOperationsAreFinished();

    // Threads the background queues of this process have started so far.
    static uint64_t threadsStarted();

protected:
    ~NSOperationQueue() override;

private:
    struct MainTag {};
    explicit NSOperationQueue(MainTag) {}

    struct State;
    static void RunWorker(State& state);

    std::shared_ptr<State> m_State; // null for the main queue
};
