#pragma once
// Runs the kit's pass tasks on engine threads named "EnlightenWorker": one worker per task, a
// start and a done semaphore each, so Execute is a fork-join barrier. Start, Stop, Execute and
// Release come from the kit's worker thread or the owner, never from a worker.

#include "Platform/Enlighten/ThreadGroup.h"
#include "Runtime/Utilities/dynamic_array.h"

class Thread;

class HLRTThreadGroup : public Enlighten::IThreadGroup
{
public:
    // An idle group of that many workers (at least 1); the kit starts it.
    static HLRTThreadGroup* Create(int32_t threadCount);

    void Release() override;
    ~HLRTThreadGroup() override;
    void Start() override;
    void Stop() override;
    int32_t GetThreadCount() override { return m_ThreadCount; }
    void Execute(Enlighten::Task* tasks) override;

    explicit HLRTThreadGroup(int32_t threadCount);

private:
    struct Worker;
    static void* WorkerEntry(void* worker);

    int32_t m_ThreadCount;
    dynamic_array<Thread*> m_Threads;
    dynamic_array<Worker*> m_Workers;
};
