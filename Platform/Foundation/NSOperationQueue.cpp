#include "Platform/Foundation/NSOperationQueue.h"

#include "Platform/Foundation/NSRunLoop.h"

NSOperationQueue* NSOperationQueue::mainQueue()
{
    static NSOperationQueue* const s_Main = new NSOperationQueue();
    return s_Main;
}

void NSOperationQueue::addOperationWithBlock(std::function<void()> block)
{
    dispatch_async_main(std::move(block));
}
