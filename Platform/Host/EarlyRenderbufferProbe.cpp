/*
 * Asks a query for one number on a background thread and holds a fork() back until that thread is
 * done. Start raises a running flag under a mutex, the thread stores the answer and then lowers
 * the flag, and the fork handler waits on it. Largest and Drop join the thread before they touch
 * the answer.
 */
#include "Platform/Host/EarlyRenderbufferProbe.h"

#include "Platform/EAGL/EAGLContext.h"

#include <condition_variable>
#include <mutex>
#include <system_error>

#include <pthread.h>

namespace
{
    std::mutex s_ProbeForkMutex;
    std::condition_variable s_ProbeForkEnded;
    bool s_ProbeRunning = false;    // under s_ProbeForkMutex
    std::thread::id s_ProbeThread; // under s_ProbeForkMutex
    std::once_flag s_ProbeForkHandler;
    bool s_ProbeForkHandlerMade = false;

    // pthread_atfork's prepare handler, on the forking thread.
    void WaitForTheProbeBeforeFork()
    {
        std::unique_lock<std::mutex> lock(s_ProbeForkMutex);
        // The probe's own thread forking (nothing in the driver does) cannot wait for itself.
        if (std::this_thread::get_id() == s_ProbeThread)
            return;
        s_ProbeForkEnded.wait(lock, [] { return !s_ProbeRunning; });
    }

    void ProbeThreadEnded()
    {
        {
            std::lock_guard<std::mutex> lock(s_ProbeForkMutex);
            s_ProbeRunning = false;
            s_ProbeThread = std::thread::id();
        }
        s_ProbeForkEnded.notify_all();
    }
}

EarlyRenderbufferProbe::EarlyRenderbufferProbe(Query query)
    : m_Query(query != nullptr ? query : &EAGLContext::hostMaxRenderbufferSize)
{
}

EarlyRenderbufferProbe::~EarlyRenderbufferProbe()
{
    Drop();
}

void EarlyRenderbufferProbe::Start()
{
    // A finished thread stays joinable until Largest or Drop joins it, so a second Start before
    // then does nothing.
    if (m_Thread.joinable())
        return;
    // Without the handler no thread: a fork could then meet the thread mid-way.
    std::call_once(s_ProbeForkHandler, [] { s_ProbeForkHandlerMade = pthread_atfork(&WaitForTheProbeBeforeFork, nullptr, nullptr) == 0; });
    if (!s_ProbeForkHandlerMade)
        return;
    {
        std::lock_guard<std::mutex> lock(s_ProbeForkMutex);
        // Raised before the thread exists, so that a fork between its creation and its first
        // instruction waits too.
        s_ProbeRunning = true;
    }
    try
    {
        m_Thread = std::thread([this] {
            {
                std::lock_guard<std::mutex> lock(s_ProbeForkMutex);
                s_ProbeThread = std::this_thread::get_id();
            }
            // Written without a lock: Largest and Drop touch it only after the join.
            m_Largest = m_Query();
            ProbeThreadEnded();
        });
    }
    catch (const std::system_error&)
    {
        // No thread will lower the flag, so it is lowered here; left up, the next fork would wait
        // for ever.
        ProbeThreadEnded();
    }
}

void EarlyRenderbufferProbe::Drop()
{
    if (m_Thread.joinable())
        m_Thread.join();
    m_Largest.reset();
}

int EarlyRenderbufferProbe::Largest()
{
    if (m_Thread.joinable())
        m_Thread.join();
    if (!m_Largest.has_value())
        m_Largest = m_Query();
    return *m_Largest;
}
