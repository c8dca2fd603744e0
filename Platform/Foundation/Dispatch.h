#pragma once
// Dispatch queues as the media stand-ins and the media loader use them: the process's global
// queues by priority (each a few worker threads running blocks in the order queued, several at
// once), blocks queued on them, and timer sources whose handler runs on a queue once an
// interval from a start. A cancelled source runs no handler from then on: cancelling waits for
// a handler already running (but for the source's own handler cancelling it). Leeway is kept,
// not used. The main queue is the main run loop's (dispatch_async_main). Any thread.

#include <cstdint>
#include <functional>

class DispatchQueue;
class DispatchSource;
typedef DispatchQueue* dispatch_queue_t;
typedef DispatchSource* dispatch_source_t;
typedef std::function<void()> dispatch_block_t;

enum : long
{
    DISPATCH_QUEUE_PRIORITY_HIGH = 2,
    DISPATCH_QUEUE_PRIORITY_DEFAULT = 0,
    DISPATCH_QUEUE_PRIORITY_LOW = -2,
    DISPATCH_QUEUE_PRIORITY_BACKGROUND = -32768,
};

constexpr uint64_t DISPATCH_TIME_NOW = 0;
constexpr uint64_t NSEC_PER_SEC = 1000000000ull;

// One queue per priority (an unknown priority is the default one), made on first use and kept
// for the process; flags are ignored.
dispatch_queue_t dispatch_get_global_queue(long priority, unsigned long flags);
void dispatch_async(dispatch_queue_t queue, dispatch_block_t block);

// A suspended timer source on the queue; resume it to start. Released with dispatch_release.
dispatch_source_t dispatch_source_create_timer(dispatch_queue_t queue);
// start: DISPATCH_TIME_NOW or nanoseconds from now; interval and leeway in nanoseconds.
void dispatch_source_set_timer(dispatch_source_t source, uint64_t start, uint64_t interval, uint64_t leeway);
void dispatch_source_set_event_handler(dispatch_source_t source, dispatch_block_t handler);
void dispatch_resume(dispatch_source_t source);
void dispatch_source_cancel(dispatch_source_t source);
bool dispatch_source_testcancel(dispatch_source_t source);
// Cancels it when that has not been done, then frees it.
void dispatch_release(dispatch_source_t source);
