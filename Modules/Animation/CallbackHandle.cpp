/*
 * Handles and lists refer to each other by raw pointer, so each side unlinks itself when it goes
 * away. Notifications walk a snapshot through Deliver, so callbacks may attach or release handles,
 * or destroy the list. Running deliveries form a chain of stack records from m_Deliveries, through
 * which released handles are blanked and the destructor reports that the list is gone.
 */
#include "Modules/Animation/CallbackHandle.h"

#include <algorithm>

void CallbackHandle::Clear()
{
    m_Target = nullptr;
    m_UserData = nullptr;
    m_Callback = nullptr;
}

void CallbackHandle::Release()
{
    if (m_Target == nullptr)
        return;
    // Both calls are needed: during NotifyDestroyed the list is already empty, and only the
    // snapshot still holds the handle.
    m_Target->Remove(this);
    m_Target->Forget(this);
}

CallbackHandle& CallbackHandle::Assign(const CallbackHandle& source)
{
    if (this == &source || (source.m_Target == m_Target && source.m_UserData == m_UserData))
        return *this;
    // Moved elsewhere, the handle is no longer the old target's: a delivery running there skips it.
    Release();
    m_Target = source.m_Target;
    m_UserData = source.m_UserData;
    m_Callback = source.m_Callback;
    // An empty source joins nothing, so assigning one simply detaches the handle.
    if (m_Target != nullptr)
        m_Target->Add(this);
    return *this;
}

void CallbackHandle::Invoke(int32_t code) const
{
    if (m_Callback != nullptr)
        m_Callback(m_UserData, code);
}

CallbackHandleList::~CallbackHandleList()
{
    for (CallbackHandle* handle : m_Handles)
        handle->Clear();
    // Destroyed from inside a callback: the handles not yet reached are cleared untold.
    for (Delivery* delivery = m_Deliveries; delivery != nullptr; delivery = delivery->outer)
    {
        // During NotifyDestroyed the handles are only in the snapshot, so the loop above missed
        // them.
        for (CallbackHandle* handle : *delivery->handles)
            if (handle != nullptr && handle->m_Target == this)
                handle->Clear();
        delivery->gone = true;
    }
}

void CallbackHandleList::Add(CallbackHandle* handle)
{
    m_Handles.push_back(handle);
}

void CallbackHandleList::Remove(CallbackHandle* handle)
{
    auto found = std::find(m_Handles.begin(), m_Handles.end(), handle);
    if (found != m_Handles.end())
        m_Handles.erase(found);
}

void CallbackHandleList::Forget(CallbackHandle* handle)
{
    // Nested deliveries may hold the same handle. Entries are blanked, not erased, so the running
    // loops keep their indices.
    for (Delivery* delivery = m_Deliveries; delivery != nullptr; delivery = delivery->outer)
        std::replace(delivery->handles->begin(), delivery->handles->end(), handle, static_cast<CallbackHandle*>(nullptr));
}

bool CallbackHandleList::Contains(const CallbackHandle* handle) const
{
    return std::find(m_Handles.begin(), m_Handles.end(), handle) != m_Handles.end();
}

void CallbackHandleList::Deliver(dynamic_array<CallbackHandle*>& handles, int32_t code, bool clear)
{
    Delivery delivery{ &handles, m_Deliveries, false };
    m_Deliveries = &delivery;
    for (size_t i = 0; i < handles.size(); ++i)
    {
        CallbackHandle* handle = handles[i];
        if (handle == nullptr)
            continue;
        handle->Invoke(code);
        // The list no longer exists, so m_Deliveries must not be restored; delivery itself is
        // still valid on this stack.
        if (delivery.gone)
            return;
        // The callback may have released (or destroyed) the handle: its entry is blank then.
        if (clear && handles[i] != nullptr)
            handle->Assign(CallbackHandle());
    }
    m_Deliveries = delivery.outer;
}

void CallbackHandleList::NotifyAll(int32_t code)
{
    dynamic_array<CallbackHandle*> snapshot(m_Handles.size(), kMemTempAlloc);
    std::copy(m_Handles.begin(), m_Handles.end(), snapshot.begin());
    Deliver(snapshot, code, false);
}

void CallbackHandleList::NotifyDestroyed()
{
    dynamic_array<CallbackHandle*> snapshot(kMemTempAlloc);
    snapshot.swap(m_Handles);
    Deliver(snapshot, kCallbackTargetDestroyed, true);
}

// A running delivery may still reach these handles, but their callback is null by then and Invoke
// does nothing.
void CallbackHandleList::Clear()
{
    dynamic_array<CallbackHandle*> former(kMemAnimation);
    former.swap(m_Handles);
    for (CallbackHandle* handle : former)
        handle->Clear();
}
