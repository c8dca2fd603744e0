/*
 * Holds the marker table, the listener lists and the timing recorders in one State, with separate
 * locks for separate data. A new marker passes through RegisterMarker, which gets it an id from
 * RegisterLocked and then tells the marker listeners. Where the marker listeners' mutex and the
 * table lock are both held, the mutex is taken first. Marker callback chains are changed under
 * chainLock, while events walk them without it. Timing recorders are ordinary chain records whose
 * memory stays until the manager is destroyed.
 */
#include "Runtime/Profiler/ProfilerManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringHash.h"
#include "Runtime/Core/Containers/hash_set.h"
#include "Runtime/Profiler/MarkerTimingRecorder.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <string_view>

namespace
{
    ProfilerManager* s_ProfilerManager = nullptr;

    // Bit 0 of an id-table entry: the marker is static, not the manager's to free.
    constexpr uintptr_t kStaticMarkerBit = 1;

    struct NamedMarker
    {
        core::string name;
        ProfilerMarker* marker;
    };

    // Both overloads hash the same bytes, so a lookup by string_view reaches the stored entry
    // without building a core::string.
    struct NameHash
    {
        uint32_t operator()(std::string_view name) const { return core::HashStringBytes(name); }
        uint32_t operator()(const NamedMarker& entry) const { return (*this)(std::string_view(entry.name.c_str(), entry.name.size())); }
    };

    struct NameEqual
    {
        bool operator()(const NamedMarker& entry, std::string_view name) const { return std::string_view(entry.name.c_str(), entry.name.size()) == name; }
        bool operator()(const NamedMarker& entry, const NamedMarker& other) const { return entry.name == other.name; }
    };

    // A listener is identified by function and user data together, so one function may be
    // registered for several objects.
    template<class Callback>
    struct Listener
    {
        Callback* callback;
        void* userData;
        bool operator==(const Listener& other) const { return callback == other.callback && userData == other.userData; }
    };

    template<class Callback>
    struct ListenerList
    {
        Mutex mutex;
        dynamic_array<Listener<Callback>> entries{kMemProfiler};

        // Erases the first match only: a pair added twice needs two removals, and an unknown pair
        // changes nothing.
        void Remove(Callback* callback, void* userData)
        {
            Mutex::AutoLock lock(mutex);
            auto found = std::find(entries.begin(), entries.end(), Listener<Callback>{callback, userData});
            if (found != entries.end())
                entries.erase(found);
        }
    };

    // Marker addresses are even because of the struct's alignment, which leaves bit 0 free for the
    // flag: entry 0x1001 is the static marker at 0x1000.
    ProfilerMarker* MarkerOf(uintptr_t entry) { return reinterpret_cast<ProfilerMarker*>(entry & ~kStaticMarkerBit); }
}

struct ProfilerManager::State
{
    // Grows in step with ids, so a marker's id is also its index there; the first id is 0.
    int32_t lastMarkerId = -1;
    ReadWriteLock tableLock;
    // One entry per distinct name, while ids has one per id given out. A name first seen in
    // category 7 and then in 8 has one entry here and two in ids.
    core::hash_set<NamedMarker, NameHash, NameEqual> names{kMemProfiler};
    dynamic_array<uintptr_t> ids{kMemProfiler};
    ListenerList<ProfilerCategoryCreatedCallback> categoryListeners;
    ListenerList<ProfilerMarkerCreatedCallback> markerListeners;
    ListenerList<ProfilerListCallback> thirdListeners;
    // Held (recursive) while the frame's list runs: a removal from another thread waits for it.
    Mutex thirdInvokeMutex;
    ReadWriteSpinLock chainLock;
    Mutex recordersMutex;
    dynamic_array<MarkerTimingRecorder*> recorders{kMemProfiler};
    // Freed with the manager: a marker event may still run through a released recorder.
    dynamic_array<MarkerTimingRecorder*> releasedRecorders{kMemProfiler};
};

ProfilerManager::ProfilerManager(MemLabelId label)
    : m_State(TRELM_NEW(State, label)())
    , m_Label(label)
{
    ReadWriteLock::AutoWriteLock lock(m_State->tableLock);
    // The static list outlives any manager, so a manager created later walks it again and
    // overwrites the ids. No listener can exist yet, which is why isNew is ignored here.
    for (ProfilerMarker* marker = ProfilerMarker::GetStaticMarkers(); marker != nullptr; marker = marker->nextStatic)
    {
        bool isNew;
        RegisterLocked(marker, true, isNew);
    }
}

ProfilerManager::~ProfilerManager()
{
    {
        Mutex::AutoLock lock(m_State->recordersMutex);
        // A recorder sits in exactly one of the two lists, so each is freed once. They go before
        // the markers they point to.
        for (dynamic_array<MarkerTimingRecorder*>* list : {&m_State->releasedRecorders, &m_State->recorders})
        {
            for (MarkerTimingRecorder*& recorder : *list)
            {
                TRELM_DELETE(recorder, m_Label);
                recorder = nullptr;
            }
        }
    }
    {
        // A reader still looking a marker up finishes before the markers go.
        ReadWriteLock::AutoWriteLock lock(m_State->tableLock);
        for (uintptr_t entry : m_State->ids)
            if ((entry & kStaticMarkerBit) == 0)
                TRELM_DELETE(MarkerOf(entry), m_Label);
        m_State->ids.clear();
        m_State->names.clear();
    }
    // Comes after the scopes above because the locks they release live inside State.
    TRELM_DELETE(m_State, m_Label);
}

// ---------------------------------------------------------------------------------------------
// Markers

ProfilerMarker* ProfilerManager::RegisterLocked(ProfilerMarker* marker, bool isStatic, bool& isNew)
{
    // A null name is registered as the empty string, so unnamed markers share one key.
    const char* name = marker->name != nullptr ? marker->name : "";
    // The insert leaves an existing entry as it is, so known is the earlier marker when the name
    // was already present and the new one otherwise.
    auto inserted = m_State->names.insert(NamedMarker{core::string(name, kMemProfiler), marker});
    ProfilerMarker* known = inserted.first->marker;
    // The category is compared with the name's first marker only. On a match the new marker copies
    // the id but does not enter ids, so the manager will not free it and it stays with the caller.
    if (!inserted.second && known->category == marker->category)
    {
        marker->id = known->id;
        isNew = false;
        return known;
    }
    // A new name, or a known name in another category: a new id; the name keeps its first marker.
    marker->id = ++m_State->lastMarkerId;
    m_State->ids.push_back(reinterpret_cast<uintptr_t>(marker) | (isStatic ? kStaticMarkerBit : 0));
    isNew = true;
    return marker;
}

ProfilerMarker* ProfilerManager::RegisterMarker(ProfilerMarker* marker, bool isStatic)
{
    // Held across both the registration and the calls. Otherwise a listener added in between would
    // get the marker from its own replay and then a second time from the loop below.
    Mutex::AutoLock listenersLock(m_State->markerListeners.mutex);
    bool isNew;
    ProfilerMarker* result;
    {
        ReadWriteLock::AutoWriteLock lock(m_State->tableLock);
        // The table lock is dropped before the listeners run, so a listener may look markers up.
        result = RegisterLocked(marker, isStatic, isNew);
    }
    if (isNew)
        for (const auto& listener : m_State->markerListeners.entries)
            listener.callback(marker, listener.userData);
    return result;
}

ProfilerMarker* ProfilerManager::GetMarker(std::string_view name)
{
    ReadWriteLock::AutoReadLock lock(m_State->tableLock);
    auto found = m_State->names.find(name);
    // The pointer stays usable after the lock is released, because markers are freed only in the
    // destructor.
    return found != m_State->names.end() ? found->marker : nullptr;
}

int ProfilerManager::GetMarkerCount()
{
    ReadWriteLock::AutoReadLock lock(m_State->tableLock);
    return static_cast<int>(m_State->ids.size());
}

// ---------------------------------------------------------------------------------------------
// Listeners

void ProfilerManager::AddCategoryCreatedCallback(ProfilerCategoryCreatedCallback* callback, void* userData)
{
    Mutex::AutoLock lock(m_State->categoryListeners.mutex);
    m_State->categoryListeners.entries.push_back({callback, userData});
    // The calls run under the list's mutex, so a removal from another thread returns only after
    // they end.
    for (const auto& listener : m_State->categoryListeners.entries)
        for (uint16_t category = 0; category < kProfilerCategoryCount; ++category)
            listener.callback(category, listener.userData);
}

void ProfilerManager::RemoveCategoryCreatedCallback(ProfilerCategoryCreatedCallback* callback, void* userData)
{
    m_State->categoryListeners.Remove(callback, userData);
}

void ProfilerManager::AddMarkerCreatedCallback(ProfilerMarkerCreatedCallback* callback, void* userData)
{
    Mutex::AutoLock lock(m_State->markerListeners.mutex);
    m_State->markerListeners.entries.push_back({callback, userData});
    // The read lock stays held during the replay so that ids cannot grow under the loop. A
    // callback must therefore not register a marker from here, as that needs the write lock.
    ReadWriteLock::AutoReadLock tableLock(m_State->tableLock);
    for (const auto& listener : m_State->markerListeners.entries)
        for (uintptr_t entry : m_State->ids)
            listener.callback(MarkerOf(entry), listener.userData);
}

void ProfilerManager::RemoveMarkerCreatedCallback(ProfilerMarkerCreatedCallback* callback, void* userData)
{
    m_State->markerListeners.Remove(callback, userData);
}

void ProfilerManager::AddThirdListCallback(ProfilerListCallback* callback, void* userData)
{
    // Takes only the list's mutex, so adding does not wait for a running frame invocation.
    Mutex::AutoLock lock(m_State->thirdListeners.mutex);
    m_State->thirdListeners.entries.push_back({callback, userData});
}

void ProfilerManager::RemoveThirdListCallback(ProfilerListCallback* callback, void* userData)
{
    // Taken before the list's mutex, in the same order as the invocation; the reverse order could
    // deadlock the two. A callback that removes a listener gets through because this mutex is
    // recursive.
    Mutex::AutoLock invoking(m_State->thirdInvokeMutex);
    m_State->thirdListeners.Remove(callback, userData);
}

void ProfilerManager::InvokeThirdListCallbacks()
{
    Mutex::AutoLock invoking(m_State->thirdInvokeMutex);
    dynamic_array<Listener<ProfilerListCallback>> listeners(kMemTempAlloc);
    {
        Mutex::AutoLock lock(m_State->thirdListeners.mutex);
        // Iterating over a copy lets callbacks change the real list without invalidating the loop.
        listeners = m_State->thirdListeners.entries;
    }
    for (const auto& listener : listeners)
    {
        bool registered;
        {
            Mutex::AutoLock lock(m_State->thirdListeners.mutex);
            const auto& entries = m_State->thirdListeners.entries;
            // Checked again before each call: with a, b and c in the copy, if a removes c, then b
            // still runs and c is skipped.
            registered = std::find(entries.begin(), entries.end(), listener) != entries.end();
        }
        if (registered)
            listener.callback(listener.userData);
    }
}

// ---------------------------------------------------------------------------------------------
// Marker callbacks

void ProfilerManager::AddMarkerCallback(ProfilerMarkerCallbackRecord* record, ProfilerMarker* marker)
{
    ReadWriteSpinLock::AutoWriteLock lock(m_State->chainLock);
    // The record must point at the old head before it is published. The release store below pairs
    // with the acquire loads in Begin and Emit, so an event that sees the record also sees its
    // next. New records go to the front.
    record->next.store(marker->callbacks.load(std::memory_order_relaxed), std::memory_order_relaxed);
    marker->callbacks.store(record, std::memory_order_release);
}

void ProfilerManager::RemoveMarkerCallback(ProfilerMarkerCallbackRecord* record, ProfilerMarker* marker)
{
    ReadWriteSpinLock::AutoWriteLock lock(m_State->chainLock);
    // Holds the address of the pointer to rewrite, so the head and later records are unlinked in
    // the same way. In the chain b, a, removing a moves link to b's next and stores null there.
    std::atomic<ProfilerMarkerCallbackRecord*>* link = &marker->callbacks;
    while (ProfilerMarkerCallbackRecord* current = link->load(std::memory_order_relaxed))
    {
        if (current == record)
        {
            // The removed record keeps its own next, so an event standing on it can still reach
            // the rest of the chain.
            link->store(record->next.load(std::memory_order_relaxed), std::memory_order_release);
            return;
        }
        link = &current->next;
    }
}

// ---------------------------------------------------------------------------------------------
// Timing recorders

MarkerTimingRecorder* ProfilerManager::CreateTimingRecorder(ProfilerMarker* marker)
{
    MarkerTimingRecorder* recorder = TRELM_NEW(MarkerTimingRecorder, m_Label)(marker);
    {
        Mutex::AutoLock lock(m_State->recordersMutex);
        m_State->recorders.push_back(recorder);
    }
    // Linked last, because events can arrive through the record as soon as it is in the chain.
    AddMarkerCallback(&recorder->m_Callback, marker);
    return recorder;
}

void ProfilerManager::ReleaseTimingRecorder(MarkerTimingRecorder* recorder)
{
    Mutex::AutoLock lock(m_State->recordersMutex);
    // Counting down under the mutex lets just one caller see zero and go on to detach.
    if (--recorder->m_ReferenceCount > 0)
        return;
    recorder->SetEnabled(0);
    RemoveMarkerCallback(&recorder->m_Callback, recorder->m_Marker);
    dynamic_array<MarkerTimingRecorder*>& live = m_State->recorders;
    // The last entry fills the gap, so the live list does not keep its order: removing r1 from r1,
    // r2, r3 leaves r3, r2.
    auto found = std::find(live.begin(), live.end(), recorder);
    if (found != live.end())
    {
        *found = live.back();
        live.pop_back();
    }
    m_State->releasedRecorders.push_back(recorder);
}

// ---------------------------------------------------------------------------------------------
// The process-wide manager

namespace
{
    void CreateProfilerManagerCallback(void*) { CreateProfilerManager(); }
    void DestroyProfilerManagerCallback(void*) { DestroyProfilerManager(); }
    RegisterRuntimeInitializeAndCleanup s_ProfilerManagerNode(&CreateProfilerManagerCallback, &DestroyProfilerManagerCallback, -200);
}

void CreateProfilerManager()
{
    // A second call keeps the existing manager and its ids.
    if (s_ProfilerManager == nullptr)
        s_ProfilerManager = TRELM_NEW(ProfilerManager, kMemProfiler)(kMemProfiler);
}

void DestroyProfilerManager()
{
    TRELM_DELETE(s_ProfilerManager, kMemProfiler);
    // With the pointer null, static markers constructed from now on only join the static list, and
    // the next create builds a fresh manager.
    s_ProfilerManager = nullptr;
}

ProfilerManager* GetProfilerManager()
{
    return s_ProfilerManager;
}
