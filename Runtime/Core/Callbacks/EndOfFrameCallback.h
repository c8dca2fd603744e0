#pragma once
// EndOfFrameCallback: an object queued from any thread to run once at the end of this frame or
// of the next one. Lock-free caches queue their replaced tables for the next frame, so a reader
// that found the old table a moment ago can finish with it.
//
// The player loop's TriggerEndOfFrameCallbacks system calls TriggerAll once per frame; the static
// clean-up runs what is still queued.

class EndOfFrameCallback
{
public:
    // Runs once; the object then owns its own release (typically deletes itself).
    virtual void Invoke() = 0;

    // Any thread. nextFrame: run at the end of the following frame instead of this one.
    static void Register(EndOfFrameCallback* callback, bool nextFrame);
    // Main thread: runs this frame's queue (also what is registered for this frame meanwhile),
    // then makes the next frame's queue current.
    static void TriggerAll();
    // Static clean-up: runs both queues and frees them.
    static void DestroyQueues();

protected:
    virtual ~EndOfFrameCallback() {}
};
