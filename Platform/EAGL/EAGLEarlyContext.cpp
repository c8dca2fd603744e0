#include "Platform/EAGL/EAGLEarlyContext.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
    std::mutex s_EarlyMutex;
    std::condition_variable s_EarlyChanged;
    // Under s_EarlyMutex: the context offered or still in its thread's use (retained, unless
    // taken: the taker holds the offer's reference then), whether that thread still uses it,
    // whether it is still on offer, whether the last offer was taken, and the offering thread.
    EAGLContext* s_EarlyContext = nullptr;
    bool s_EarlyInUse = false;
    bool s_EarlyOffered = false;
    bool s_EarlyTaken = false;
    std::thread::id s_EarlyOwner;

    // Under s_EarlyMutex: ends the offer; the context to release once the lock is let go (null
    // while its thread still uses it: Ready releases it then).
    EAGLContext* EndEarlyOffer()
    {
        s_EarlyOffered = false;
        if (s_EarlyInUse)
            return nullptr;
        EAGLContext* context = s_EarlyContext;
        s_EarlyContext = nullptr;
        return context;
    }

    void ReleaseEarlyContext(EAGLContext* context)
    {
        if (context != nullptr)
            context->release();
    }
}

void EAGLEarlyContext::Offer(EAGLContext* context)
{
    EAGLContext* ended;
    {
        std::lock_guard<std::mutex> lock(s_EarlyMutex);
        ended = EndEarlyOffer();
        if (context != nullptr)
            context->retain();
        s_EarlyContext = context;
        s_EarlyInUse = s_EarlyOffered = context != nullptr;
        s_EarlyTaken = false;
        s_EarlyOwner = std::this_thread::get_id();
    }
    s_EarlyChanged.notify_all();
    ReleaseEarlyContext(ended);
}

void EAGLEarlyContext::Ready()
{
    EAGLContext* refused = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_EarlyMutex);
        s_EarlyInUse = false;
        if (s_EarlyTaken)
            s_EarlyContext = nullptr; // the taker's now
        else if (!s_EarlyOffered)
            refused = EndEarlyOffer();
    }
    s_EarlyChanged.notify_all();
    ReleaseEarlyContext(refused);
}

bool EAGLEarlyContext::Refused()
{
    std::lock_guard<std::mutex> lock(s_EarlyMutex);
    return !s_EarlyOffered && !s_EarlyTaken;
}

EAGLSharegroup* EAGLEarlyContext::Sharegroup(EAGLRenderingAPI api)
{
    std::lock_guard<std::mutex> lock(s_EarlyMutex);
    return s_EarlyOffered && s_EarlyContext->API() == api ? s_EarlyContext->sharegroup() : nullptr;
}

EAGLContext* EAGLEarlyContext::Take(EAGLRenderingAPI api, EAGLSharegroup* sharegroup)
{
    std::unique_lock<std::mutex> lock(s_EarlyMutex);
    // A context made before the host chose another depth and stencil would draw the window
    // with the other configuration.
    if (!s_EarlyOffered || sharegroup == nullptr || s_EarlyContext->API() != api || s_EarlyContext->sharegroup() != sharegroup ||
        s_EarlyContext->hostHasDepthAndStencil() != EAGLContext::hostDepthAndStencil())
    {
        EAGLContext* ended = EndEarlyOffer();
        lock.unlock();
        ReleaseEarlyContext(ended);
        return nullptr;
    }
    s_EarlyOffered = false;
    s_EarlyTaken = true;
    EAGLContext* const context = s_EarlyContext;
    // Still in its thread's use, it stays named until Ready, for Lent.
    if (!s_EarlyInUse)
        s_EarlyContext = nullptr;
    return context; // the offer's reference passes to the caller
}

bool EAGLEarlyContext::Lent(const EAGLContext* context)
{
    std::lock_guard<std::mutex> lock(s_EarlyMutex);
    return context != nullptr && s_EarlyTaken && s_EarlyInUse && s_EarlyContext == context;
}

void EAGLEarlyContext::WaitUntilReturned(const EAGLContext* context)
{
    if (context == nullptr)
        return;
    std::unique_lock<std::mutex> lock(s_EarlyMutex);
    if (std::this_thread::get_id() == s_EarlyOwner)
        return; // the offering thread's own use
    s_EarlyChanged.wait(lock, [context] { return !s_EarlyTaken || !s_EarlyInUse || s_EarlyContext != context; });
}

void EAGLEarlyContext::Refuse()
{
    EAGLContext* ended;
    {
        std::lock_guard<std::mutex> lock(s_EarlyMutex);
        ended = EndEarlyOffer();
    }
    s_EarlyChanged.notify_all();
    ReleaseEarlyContext(ended);
}
