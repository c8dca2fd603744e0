#include "Platform/EAGL/EAGLEarlyContext.h"

#include <condition_variable>
#include <mutex>

namespace
{
    std::mutex s_EarlyMutex;
    std::condition_variable s_EarlyChanged;
    // Under s_EarlyMutex: the context offered or still in its thread's use (retained), whether
    // that thread still uses it, and whether it is still on offer.
    EAGLContext* s_EarlyContext = nullptr;
    bool s_EarlyInUse = false;
    bool s_EarlyOffered = false;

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
        if (!s_EarlyOffered)
            refused = EndEarlyOffer();
    }
    s_EarlyChanged.notify_all();
    ReleaseEarlyContext(refused);
}

bool EAGLEarlyContext::Ended()
{
    std::lock_guard<std::mutex> lock(s_EarlyMutex);
    return !s_EarlyOffered;
}

EAGLSharegroup* EAGLEarlyContext::Sharegroup(EAGLRenderingAPI api)
{
    std::lock_guard<std::mutex> lock(s_EarlyMutex);
    return s_EarlyOffered && s_EarlyContext->API() == api ? s_EarlyContext->sharegroup() : nullptr;
}

EAGLContext* EAGLEarlyContext::Take(EAGLRenderingAPI api, EAGLSharegroup* sharegroup)
{
    std::unique_lock<std::mutex> lock(s_EarlyMutex);
    if (!s_EarlyOffered || sharegroup == nullptr || s_EarlyContext->API() != api || s_EarlyContext->sharegroup() != sharegroup)
    {
        EAGLContext* ended = EndEarlyOffer();
        lock.unlock();
        ReleaseEarlyContext(ended);
        return nullptr;
    }
    s_EarlyChanged.wait(lock, [] { return !s_EarlyInUse || !s_EarlyOffered; });
    if (!s_EarlyOffered)
        return nullptr; // refused meanwhile by another thread
    s_EarlyOffered = false;
    EAGLContext* const context = s_EarlyContext;
    s_EarlyContext = nullptr;
    return context; // the offer's reference passes to the caller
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
