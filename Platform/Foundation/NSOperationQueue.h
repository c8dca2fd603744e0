#pragma once
// Operation queues, as far as the main queue: its blocks run on the main run loop, in the order
// they were added, in the run loop's next turn (or the current one while its events are
// delivered). Any thread.

#include "Platform/Foundation/NSObject.h"

#include <functional>

class NSOperationQueue : public NSObject
{
public:
    // The one queue of this system, for the process.
    static NSOperationQueue* mainQueue();
    void addOperationWithBlock(std::function<void()> block);

private:
    NSOperationQueue() = default;
};
