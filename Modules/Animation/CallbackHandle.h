#pragma once
// How an animation asset tells the holders of pointers into its runtime data that the data is
// about to change (code 0) or that the asset is going away (code 1): each holder embeds a
// CallbackHandle attached to the asset's CallbackHandleList. Main thread only.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class CallbackHandleList;

enum CallbackHandleCode : int32_t
{
    kCallbackDataChanging = 0,
    kCallbackTargetDestroyed = 1
};

// One registration: the list it is attached to (null when none), user data, callback.
class CallbackHandle
{
public:
    using Callback = void (*)(void* userData, int32_t code);

    CallbackHandle() { Clear(); }
    // A source for Assign: names a registration without joining the target's list.
    CallbackHandle(CallbackHandleList* target, void* userData, Callback callback)
        : m_Target(target), m_UserData(userData), m_Callback(callback) {}
    ~CallbackHandle() { Release(); }
    CallbackHandle(const CallbackHandle&) = delete;
    CallbackHandle& operator=(const CallbackHandle& source) { return Assign(source); }

    // Forgets the registration without leaving the list: a handle's construction.
    void Clear();
    // Leaves the target's list (and any delivery running over it); the fields keep their values.
    void Release();
    // Takes the source's registration, leaving the old target's list (and its running deliveries)
    // and joining the new one's.
    // Nothing happens for the handle itself or a source with the same target and user data (the
    // handle keeps its own callback then).
    CallbackHandle& Assign(const CallbackHandle& source);
    // The callback with the user data first and the code second.
    void Invoke(int32_t code) const;

    CallbackHandleList* GetTarget() const { return m_Target; }
    void* GetUserData() const { return m_UserData; }
    Callback GetCallback() const { return m_Callback; }

private:
    friend class CallbackHandleList;

    CallbackHandleList* m_Target;
    void* m_UserData;
    Callback m_Callback;
};

class CallbackHandleList
{
public:
    CallbackHandleList() : m_Handles(kMemAnimation) {}
    // Owners call NotifyDestroyed first; handles left are cleared without being told.
    ~CallbackHandleList();
    CallbackHandleList(const CallbackHandleList&) = delete;
    CallbackHandleList& operator=(const CallbackHandleList&) = delete;

    void Add(CallbackHandle* handle);
    // The first equal entry, the order of the rest kept; nothing when absent. A delivery running
    // meanwhile still reaches the handle: it walks the list as it was.
    void Remove(CallbackHandle* handle);
    // Invokes every handle attached when the call began with the code.
    void NotifyAll(int32_t code);
    // Empties the list, then invokes every former handle with code 1 and clears it (also a
    // handle that an earlier callback removed from the list).
    void NotifyDestroyed();
    // Empties the list and clears every former handle without invoking it.
    void Clear();

    size_t GetHandleCount() const { return m_Handles.size(); }
    bool Contains(const CallbackHandle* handle) const;

private:
    friend class CallbackHandle;

    // The copy a delivery walks. A handle released meanwhile (its owner may be freeing it) is
    // blanked in it, so it is never reached again. A callback that destroys the list sets gone,
    // and the walk stops without touching it again.
    struct Delivery
    {
        dynamic_array<CallbackHandle*>* handles;
        Delivery* outer;
        bool gone;
    };
    void Forget(CallbackHandle* handle);
    void Deliver(dynamic_array<CallbackHandle*>& handles, int32_t code, bool clear);

    dynamic_array<CallbackHandle*> m_Handles;
    Delivery* m_Deliveries = nullptr;
};
