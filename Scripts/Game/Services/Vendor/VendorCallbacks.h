#pragma once
// A script delegate handed to an outside client's one-time answer: held by a strong handle
// until the answer runs (the client's closures live outside the collector's sight), then
// called once with the raise logged, so an answer from the pump never unwinds into it. An
// answer the pump drops keeps its handle until the process ends. Main thread.
#include "Platform/Tarnix/GCHandle.h"
#include "Platform/Tarnix/Object.h"

#include <cstdint>

namespace Game::VendorDetail
{
struct HeldCallback
{
    uint32_t handle = Tarnix::GCHandle::kNone;

    static HeldCallback Hold(Tarnix::Object* callback)
    {
        return {callback != nullptr ? Tarnix::GCHandle::NewStrong(callback) : Tarnix::GCHandle::kNone};
    }
    // The delegate (null when none was held); the handle is freed.
    template<class D>
    D* Take() const
    {
        if (handle == Tarnix::GCHandle::kNone)
            return nullptr;
        auto* callback = static_cast<D*>(Tarnix::GCHandle::GetTarget(handle));
        Tarnix::GCHandle::Free(handle);
        return callback;
    }
};

// Logs a raised script exception (a callback's fault is not the client's).
void LogRaised(void (*call)(void*), void* context);

template<class F>
void Guarded(F&& call)
{
    LogRaised([](void* context) { (*static_cast<F*>(context))(); }, &call);
}
} // namespace Game::VendorDetail
