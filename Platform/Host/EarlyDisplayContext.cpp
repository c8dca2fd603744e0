#include "Platform/Host/EarlyDisplayContext.h"

#include "Platform/EAGL/EAGLContext.h"
#include "Platform/EAGL/EAGLEarlyContext.h"

#include <cstdlib>
#include <system_error>

#include <pthread.h>

namespace
{
    std::mutex s_EarlyForkMutex;
    std::condition_variable s_EarlyForkEnded;
    bool s_EarlyRunning = false;        // under s_EarlyForkMutex
    std::thread::id s_EarlyThread;      // under s_EarlyForkMutex
    std::once_flag s_EarlyForkHandler;
    bool s_EarlyForkHandlerMade = false;

    // pthread_atfork's prepare handler (on the forking thread), and the wait before an exit.
    void WaitForTheEarlyThread()
    {
        std::unique_lock<std::mutex> lock(s_EarlyForkMutex);
        // The thread itself forking or exiting (nothing in the driver does) cannot wait for itself.
        if (std::this_thread::get_id() == s_EarlyThread)
            return;
        s_EarlyForkEnded.wait(lock, [] { return !s_EarlyRunning; });
    }

    void EarlyThreadEnded()
    {
        {
            std::lock_guard<std::mutex> lock(s_EarlyForkMutex);
            s_EarlyRunning = false;
            s_EarlyThread = std::thread::id();
        }
        s_EarlyForkEnded.notify_all();
    }

    // glibc grows a thread's own heap by what each allocation lacks, a page at a time (one
    // mprotect a page; only the main heap grows by its top pad), and the driver's load and its
    // resolve compile take about 6.6 MB here: some 400 calls. Blocks under the size malloc maps
    // on its own (128 KB) grow it in 64 steps; freed in order they end as one free top, its
    // pages given back, while the heap keeps the grown access for the driver's blocks.
    void GrowThreadHeapAhead()
    {
        constexpr size_t kBlockBytes = 120 * 1024;
        constexpr int kBlocks = 64;
        void* blocks[kBlocks] = {};
        for (void*& block : blocks)
            block = malloc(kBlockBytes);
        for (void* block : blocks)
            free(block);
    }

    // ES 3: the display layer's multisampled surface resolves through glBlitFramebuffer there.
    EAGLContext* MakeEarlyDisplayContext()
    {
        GrowThreadHeapAhead();
        return EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
    }

    int LargestRenderbufferOn(EAGLContext* context)
    {
        return EAGLContext::hostMaxRenderbufferSize(context);
    }

    bool WarmEarlyDisplayContext(EAGLContext* context)
    {
        return context->hostWarmMultisampleResolve();
    }
}

EarlyDisplayContext::Steps EarlyDisplayContext::DefaultSteps()
{
    return { &MakeEarlyDisplayContext, &LargestRenderbufferOn, &WarmEarlyDisplayContext };
}

EarlyDisplayContext::EarlyDisplayContext(const Steps& steps)
    : m_Steps(steps)
{
}

EarlyDisplayContext::~EarlyDisplayContext()
{
    Drop();
}

void EarlyDisplayContext::Start()
{
    if (m_Thread.joinable())
        return;
    // Without the handler no thread: a fork could then meet the thread mid-way.
    std::call_once(s_EarlyForkHandler, [] { s_EarlyForkHandlerMade = pthread_atfork(&WaitForTheEarlyThread, nullptr, nullptr) == 0; });
    if (!s_EarlyForkHandlerMade)
        return;
    {
        std::lock_guard<std::mutex> lock(s_EarlyForkMutex);
        s_EarlyRunning = true;
    }
    m_Largest.reset();
    try
    {
        m_Thread = std::thread([this] { Run(); });
    }
    catch (const std::system_error&)
    {
        EarlyThreadEnded();
    }
}

void EarlyDisplayContext::Run()
{
    {
        std::lock_guard<std::mutex> lock(s_EarlyForkMutex);
        s_EarlyThread = std::this_thread::get_id();
    }
    EAGLContext* context = m_Steps.make();
    if (context != nullptr)
        EAGLEarlyContext::Offer(context);
    const int largest = m_Steps.largest(context);
    {
        std::lock_guard<std::mutex> lock(m_AnswerMutex);
        m_Largest = largest;
    }
    m_Answered.notify_all();
    if (context != nullptr)
    {
        // A display that refused the context already (it will not multisample) waits for nothing.
        if (!EAGLEarlyContext::Refused())
            m_Steps.warm(context);
        EAGLEarlyContext::Ready();
        context->release();
    }
    EarlyThreadEnded();
}

void EarlyDisplayContext::Drop()
{
    if (m_Thread.joinable())
    {
        // Refused first too, so that a resolve not begun is skipped; again after the thread's
        // end, for an offer it made after the first refusal.
        EAGLEarlyContext::Refuse();
        m_Thread.join();
        EAGLEarlyContext::Refuse();
    }
    m_Largest.reset();
}

void EarlyDisplayContext::EndBeforeExit()
{
    // As Drop does, refused again for an offer made after the first refusal.
    EAGLEarlyContext::Refuse();
    WaitForTheEarlyThread();
    EAGLEarlyContext::Refuse();
}

int EarlyDisplayContext::Largest()
{
    if (m_Thread.joinable())
    {
        std::unique_lock<std::mutex> lock(m_AnswerMutex);
        m_Answered.wait(lock, [this] { return m_Largest.has_value(); });
        return *m_Largest;
    }
    if (!m_Largest.has_value())
        m_Largest = m_Steps.largest(nullptr);
    return *m_Largest;
}
