#pragma once
// References a run of nodes takes or drops on one object (a run of sprites' sheet, their
// material's data): counted, and applied in one step when the object changes or the count
// goes, without the deferred table's lookup at every node. Until then the object must stay
// held by others. The object may be null.

#include "Runtime/Threads/SharedObject.h"
#include "Runtime/Threads/SharedObjectDeferredReferences.h"

#include <cstdint>

// Apply(object, count) as a type: a function's, or one that also keeps what it applied.
template<void (*Function)(SharedObject*, int32_t)>
struct RenderNodeApplyFunction
{
    void operator()(SharedObject* object, int32_t count) const { Function(object, count); }
};

template<class Apply>
struct RenderNodeRunCountTo
{
    [[no_unique_address]] Apply apply;
    SharedObject* object = nullptr;
    int32_t count = 0;

    explicit RenderNodeRunCountTo(Apply applied = Apply()) : apply(applied) {}
    RenderNodeRunCountTo(const RenderNodeRunCountTo&) = delete;
    RenderNodeRunCountTo& operator=(const RenderNodeRunCountTo&) = delete;
    ~RenderNodeRunCountTo() { Flush(); }

    void Add(SharedObject* counted)
    {
        if (counted != object)
        {
            Flush();
            object = counted;
        }
        if (counted != nullptr)
            ++count;
    }

    void Flush()
    {
        if (count != 0)
            apply(object, count);
        count = 0;
    }
};

template<void (*Apply)(SharedObject*, int32_t)>
using RenderNodeRunCount = RenderNodeRunCountTo<RenderNodeApplyFunction<Apply>>;

// Add(object) counts a reference to take; they are taken when applied.
using RenderNodeRunReferences = RenderNodeRunCount<SharedObjectDeferredDetail::AddReferences>;
// Add(object) counts a reference to drop; they are dropped when applied.
using RenderNodeRunReleases = RenderNodeRunCount<SharedObject::ReleaseReferences>;
