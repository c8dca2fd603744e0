#pragma once
// Metal objects the GPU may still use: each is kept with the frame it was last used in and let
// go by the sweep once the GPU completed a later frame. Device thread.

#include "Platform/Foundation/NSObject.h"
#include "Platform/Metal/MTLRef.h"

#include <cstdint>
#include <vector>

class MetalDeferredRelease
{
public:
    // Takes a reference of its own.
    void Add(NSObject* object, int32_t frame);
    // Releases what was last used in a frame below the completed one.
    void Sweep(int32_t completedFrame);
    // Every frame done (shut-down): releases everything.
    void Clear() { m_Entries.clear(); }
    size_t Count() const { return m_Entries.size(); }

private:
    struct Entry
    {
        MTLRef<NSObject> object;
        int32_t frame;
    };
    std::vector<Entry> m_Entries;
};
