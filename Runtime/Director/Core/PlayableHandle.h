#pragma once
// Versioned handles to the director's native objects (playables, outputs, graphs). A node is
// pooled and reused; every invalidation adds 2 to its version, so a stale handle fails
// validation instead of reaching whatever the node holds next.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"
#include "Runtime/Threads/AtomicNode.h"

#include <cstdint>

class Playable;

// The target of every handle; the link is used only while the node sits in its pool.
struct HandleNode : AtomicLink
{
    uint32_t version = 0; // even
    void* object = nullptr;
};

struct PlayableHandle
{
    HandleNode* node = nullptr;
    uint32_t version = 0;

    static PlayableHandle Null() { return PlayableHandle(); }

    bool IsNull() const { return node == nullptr && version == 0; }
    // The node still holds what the handle was made for.
    bool IsAlive() const { return node != nullptr && node->version == (version & ~1u); }
    // The object behind a live handle, or null.
    void* GetObject() const { return IsAlive() ? node->object : nullptr; }
    // The playable behind the handle: null when the version differs, the node holds nothing or
    // the playable carries the destroyed flag.
    Playable* Resolve() const;

    // True for a live handle and for the null handle; otherwise stores "The Playable is invalid.
    // It has either been Disposed or was never created." into exceptionOut (when given).
    static bool IsValid(const PlayableHandle& handle, ScriptingExceptionPtr* exceptionOut);
    // IsValid, and the null handle refused with "The Playable is null.".
    static bool ThrowIfInvalid(const PlayableHandle& handle, ScriptingExceptionPtr* exceptionOut);
    // The script type object of the playable's class, or null (with the exception of
    // ThrowIfInvalid).
    static ScriptingObjectPtr GetPlayableType(const PlayableHandle& handle, ScriptingExceptionPtr* exceptionOut);

    bool operator==(const PlayableHandle& other) const { return node == other.node && version == other.version; }
    bool operator!=(const PlayableHandle& other) const { return !(*this == other); }
};
