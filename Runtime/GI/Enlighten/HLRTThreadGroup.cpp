#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Threads/Posix/PlatformSemaphore.h"
#include "Runtime/Threads/Thread.h"

#include <atomic>

namespace
{
    constexpr int kWorkerPriority = 1;
}

struct HLRTThreadGroup::Worker
{
    Worker() { start.Create(); done.Create(); }
    ~Worker() { start.Destroy(); done.Destroy(); }

    Thread* thread = nullptr;
    // Written by Execute before the start signal, cleared by the worker before the done signal.
    std::atomic<Enlighten::Task*> task {nullptr};
    PlatformSemaphore start;
    PlatformSemaphore done;
};

HLRTThreadGroup* HLRTThreadGroup::Create(int32_t threadCount)
{
    return TRELM_NEW(HLRTThreadGroup, kMemGI)(threadCount);
}

HLRTThreadGroup::HLRTThreadGroup(int32_t threadCount)
    : m_ThreadCount(threadCount < 1 ? 1 : threadCount), m_Threads(kMemGI), m_Workers(kMemGI)
{
}

HLRTThreadGroup::~HLRTThreadGroup()
{
    Stop();
}

void HLRTThreadGroup::Release()
{
    TRELM_DELETE(this, kMemGI);
}

void HLRTThreadGroup::Start()
{
    Stop();
    m_Threads.resize_initialized(m_ThreadCount, nullptr);
    m_Workers.resize_initialized(m_ThreadCount, nullptr);
    for (int32_t i = 0; i < m_ThreadCount; ++i)
    {
        m_Threads[i] = TRELM_NEW(Thread, kMemGI)();
        m_Workers[i] = TRELM_NEW(Worker, kMemGI)();
    }
    printf_console("Setting up %d worker threads for Enlighten.\n", m_ThreadCount);
    for (int32_t i = 0; i < m_ThreadCount; ++i)
    {
        Worker& worker = *m_Workers[i];
        worker.task.store(nullptr, std::memory_order_relaxed);
        worker.thread = m_Threads[i];
        worker.start.Reset();
        worker.thread->SetName("EnlightenWorker");
        // Set by the owner before the start (the thread applies it to itself): the engine's
        // thread object takes control calls from its owner only.
        worker.thread->SetPriority(kWorkerPriority);
        worker.thread->Run(&WorkerEntry, &worker);
        // Named by its place in the group and told here, in order: the host's thread handle
        // and the workers' own timing differ from run to run, and a headless run's log repeats.
        printf_console("  Thread -> id: %llx -> priority: %d \n", static_cast<unsigned long long>(i), worker.thread->GetPriority());
    }
}

void* HLRTThreadGroup::WorkerEntry(void* data)
{
    Worker& worker = *static_cast<Worker*>(data);
    Thread& thread = *worker.thread;
    while (!thread.IsQuitSignaled())
    {
        worker.start.WaitForSignal();
        if (thread.IsQuitSignaled())
            break;
        if (Enlighten::Task* task = worker.task.load(std::memory_order_acquire))
            Enlighten::RunTask(*task);
        worker.task.store(nullptr, std::memory_order_release);
        worker.start.Reset();
        worker.done.Signal();
    }
    return nullptr;
}

void HLRTThreadGroup::Execute(Enlighten::Task* tasks)
{
    const size_t count = m_Workers.size();
    for (size_t i = 0; i < count; ++i)
    {
        Worker& worker = *m_Workers[i];
        worker.task.store(&tasks[i], std::memory_order_release);
        worker.done.Reset();
        worker.start.Signal();
    }
    for (size_t i = 0; i < count; ++i)
        m_Workers[i]->done.WaitForSignal();
}

void HLRTThreadGroup::Stop()
{
    for (size_t i = 0; i < m_Workers.size(); ++i)
    {
        Worker* worker = m_Workers[i];
        if (!worker || !worker->thread)
            continue;
        worker->thread->SignalQuit();
        std::atomic_thread_fence(std::memory_order_seq_cst);
        worker->start.Signal();
        worker->thread->WaitForExit(false);
    }
    for (size_t i = 0; i < m_Workers.size(); ++i)
    {
        TRELM_DELETE(m_Threads[i], kMemGI);
        TRELM_DELETE(m_Workers[i], kMemGI);
        m_Threads[i] = nullptr;
        m_Workers[i] = nullptr;
    }
    m_Threads.clear_dealloc();
    m_Workers.clear_dealloc();
}
