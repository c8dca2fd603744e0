#pragma once
// How a pass's work reaches the host's threads. The kit hands the group one task per thread
// and expects Execute to run them all in parallel and return after the last has finished.

#include <cstdint>

namespace Enlighten
{
    class TaskWorker;

    // Answers whether a running pass should stop early (the manager shutting down).
    class ICancellation
    {
    public:
        virtual bool ShouldStop() = 0;
    protected:
        ~ICancellation() = default;
    };

    struct Task
    {
        TaskWorker* worker;
        ICancellation* cancellation;   // may be null
        int32_t index;                 // the thread's index in the group
    };
    static_assert(sizeof(Task) == 24, "the task record handed to the host");

    // The pass side of a task: hands out the pass's work items one at a time.
    class TaskWorker
    {
    public:
        // Runs the next work item on thread index; false when none is left.
        virtual bool RunNextTask(int32_t threadIndex) = 0;
    protected:
        ~TaskWorker() = default;
    };

    // Runs work items until none is left or the cancellation asks to stop.
    void RunTask(const Task& task);

    class IThreadGroup
    {
    public:
        virtual void Release() = 0;
        virtual ~IThreadGroup() = default;
        // (Re)creates the threads.
        virtual void Start() = 0;
        virtual void Stop() = 0;
        virtual int32_t GetThreadCount() = 0;
        // tasks holds GetThreadCount() tasks; returns after all have run.
        virtual void Execute(Task* tasks) = 0;
    };
}
