#pragma once
// References a run of nodes takes or drops on one object (a run of sprites' sheet, their
// material's data): counted, and applied in one step when the object changes or the count
// goes, without the deferred table's lookup at every node. Until then the object must stay
// held by others. The object may be null.

#include "Runtime/Threads/SharedObject.h"
#include "Runtime/Threads/SharedObjectDeferredReferences.h"

#include <cstdint>

template<void (*Apply)(SharedObject*, int32_t)>
struct RenderNodeRunCount
{
    SharedObject* object = nullptr;
    int32_t count = 0;

    RenderNodeRunCount() = default;
    RenderNodeRunCount(const RenderNodeRunCount&) = delete;
    RenderNodeRunCount& operator=(const RenderNodeRunCount&) = delete;
    ~RenderNodeRunCount() { Flush(); }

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
            Apply(object, count);
        count = 0;
    }
};

// Add(object) counts a reference to take; they are taken when applied.
using RenderNodeRunReferences = RenderNodeRunCount<SharedObjectDeferredDetail::AddReferences>;
// Add(object) counts a reference to drop; they are dropped when applied.
using RenderNodeRunReleases = RenderNodeRunCount<SharedObject::ReleaseReferences>;
