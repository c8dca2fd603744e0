/*
 * Gives native plug-ins a table of plain functions for hooking into the profiler, published in the
 * interface registry under two GUIDs. Registrations are remembered in one shared State, so they
 * can be matched on removal and undone at clean-up; frame callbacks are the exception and go
 * straight to the profiler. Category events pass through CategoryCreated, which builds the
 * plug-in's description, while marker events use heap records the profiler points to. A removed
 * record is queued and freed by OnFrame on a later frame. CreatePluginProfilerCallbacks has to run
 * before registrations can succeed, and DestroyPluginProfilerCallbacks ends them.
 */
#include "Runtime/PluginInterface/PluginInterfaceProfilerCallbacks.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Profiler/ProfilerCategories.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Threads/SimpleLock.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr int kMaxCategoryCallbacks = 4;
constexpr size_t kMaxMarkerCreatedCallbacks = 4;

// A null callback marks a free slot.
struct CategorySlot
{
    PluginProfilerCategoryCallback callback = nullptr;
    void* userData = nullptr;
};

struct MarkerCreated
{
    PluginProfilerMarkerCreatedCallback callback;
    void* userData;
};

struct MarkerEventRegistration
{
    const ProfilerMarker* marker;
    ProfilerMarkerCallbackRecord* record;
};

// No lock is held while the profiler is called: adding a listener makes it call back at once.
struct State
{
    SimpleLock categoryLock;
    // A fixed array, because the address of a slot is given to the profiler as user data and must
    // not move.
    CategorySlot categories[kMaxCategoryCallbacks];
    SimpleLock markerCreatedLock;
    std::vector<MarkerCreated> markerCreated;
    ReadWriteLock eventLock;
    // Owns the records of live registrations. Entries may shift when one is erased, but the
    // records they point to stay where they are.
    std::vector<MarkerEventRegistration> events;
    // Removed records wait a frame: a marker event on another thread may still be running one.
    Mutex pendingMutex;
    std::vector<ProfilerMarkerCallbackRecord*> pending[2];
    // Index, 0 or 1, of the pending list that takes newly removed records.
    int current = 0;
};

State* s_State = nullptr;

void FreeRecords(std::vector<ProfilerMarkerCallbackRecord*>& records)
{
    for (ProfilerMarkerCallbackRecord* record : records)
        TRELM_DELETE(record, kMemProfiler);
    records.clear();
}

// Each frame: the records of the list that is not current are freed and it becomes current.
void OnFrame(void*)
{
    Mutex::AutoLock lock(s_State->pendingMutex);
    if (s_State->pending[0].empty() && s_State->pending[1].empty())
        return;
    // A record removed while list 0 is current survives the next frame, which empties list 1 and
    // makes it current; the frame after that frees list 0.
    const int other = 1 - s_State->current;
    FreeRecords(s_State->pending[other]);
    s_State->current = other;
}

// The profiler's side of a category callback: userData is the slot, copied under the lock so that
// callback and user data belong together, and the plug-in is called with the lock released.
void CategoryCreated(uint16_t category, void* userData)
{
    CategorySlot slot;
    s_State->categoryLock.Lock();
    slot = *static_cast<CategorySlot*>(userData);
    s_State->categoryLock.Unlock();
    // A removal may have emptied the slot between the profiler's call and the copy.
    if (slot.callback == nullptr)
        return;
    const ProfilerCategoryColorRGBA colour = ProfilerCategoryColor(category);
    // Red goes in the lowest byte and alpha in the highest: r 1, g 2, b 3, a 4 gives 0x04030201.
    // The description lives on the stack, so it is valid just for the duration of the callback.
    const TrelmProfilerCategoryDesc desc = {category, 0, uint32_t(colour.r) | uint32_t(colour.g) << 8 | uint32_t(colour.b) << 16 | uint32_t(colour.a) << 24,
                                            ProfilerCategoryName(category)};
    slot.callback(&desc, slot.userData);
}

int AddCategoryCreatedCallback(PluginProfilerCategoryCallback callback, void* userData)
{
    ProfilerManager* profiler = GetProfilerManager();
    if (profiler == nullptr || s_State == nullptr || callback == nullptr)
        return -1;
    CategorySlot* slot = nullptr;
    s_State->categoryLock.Lock();
    for (CategorySlot& candidate : s_State->categories)
        if (candidate.callback == nullptr)
        {
            candidate = {callback, userData};
            slot = &candidate;
            break;
        }
    s_State->categoryLock.Unlock();
    if (slot == nullptr)
        return -1;
    // The slot must be filled by now, as CategoryCreated ignores an empty one, and the lock
    // released, as CategoryCreated takes it.
    profiler->AddCategoryCreatedCallback(&CategoryCreated, slot);
    return 0;
}

int RemoveCategoryCreatedCallback(PluginProfilerCategoryCallback callback, void* userData)
{
    if (s_State == nullptr)
        return -1;
    CategorySlot* slot = nullptr;
    s_State->categoryLock.Lock();
    // The null test keeps a null callback with null user data from matching a free slot.
    for (CategorySlot& candidate : s_State->categories)
        if (candidate.callback == callback && candidate.userData == userData && callback != nullptr)
        {
            candidate = {};
            slot = &candidate;
            break;
        }
    s_State->categoryLock.Unlock();
    if (slot == nullptr)
        return -1;
    if (ProfilerManager* profiler = GetProfilerManager())
        profiler->RemoveCategoryCreatedCallback(&CategoryCreated, slot);
    return 0;
}

int AddMarkerCreatedCallback(PluginProfilerMarkerCreatedCallback callback, void* userData)
{
    ProfilerManager* profiler = GetProfilerManager();
    if (profiler == nullptr || s_State == nullptr || callback == nullptr)
        return -1;
    s_State->markerCreatedLock.Lock();
    // Tested under the same lock as the insertion, so two threads cannot both take the last place.
    // Equal pairs are not merged; each uses up one of the four.
    const bool full = s_State->markerCreated.size() >= kMaxMarkerCreatedCallbacks;
    if (!full)
        s_State->markerCreated.push_back({callback, userData});
    s_State->markerCreatedLock.Unlock();
    if (full)
        return -1;
    profiler->AddMarkerCreatedCallback(callback, userData);
    return 0;
}

// Answers 0 even when nothing matched, unlike the category and marker event removals, which answer
// -1.
int RemoveMarkerCreatedCallback(PluginProfilerMarkerCreatedCallback callback, void* userData)
{
    if (s_State == nullptr)
        return 0;
    s_State->markerCreatedLock.Lock();
    std::vector<MarkerCreated>& list = s_State->markerCreated;
    const auto found = std::find_if(list.begin(), list.end(), [&](const MarkerCreated& entry) { return entry.callback == callback && entry.userData == userData; });
    const bool matched = found != list.end();
    if (matched)
        list.erase(found);
    s_State->markerCreatedLock.Unlock();
    if (matched)
        if (ProfilerManager* profiler = GetProfilerManager())
            profiler->RemoveMarkerCreatedCallback(callback, userData);
    return 0;
}

int AddMarkerEventCallback(const ProfilerMarker* marker, PluginProfilerMarkerEventCallback callback, void* userData)
{
    ProfilerManager* profiler = GetProfilerManager();
    if (profiler == nullptr || s_State == nullptr || marker == nullptr || callback == nullptr)
        return -1;
    // Allocated separately because the profiler is given its address. The events list owns it
    // until removal, then a pending list does.
    ProfilerMarkerCallbackRecord* record = TRELM_NEW(ProfilerMarkerCallbackRecord, kMemProfiler)();
    record->callback = callback;
    record->userData = userData;
    s_State->eventLock.WriteLock();
    s_State->events.push_back({marker, record});
    s_State->eventLock.WriteUnlock();
    profiler->AddMarkerCallback(record, const_cast<ProfilerMarker*>(marker));
    return 0;
}

// A null marker matches every marker and null user data matches any. With a marker given, one
// registration is removed per call; without one, all that match go.
int RemoveMarkerEventCallback(const ProfilerMarker* marker, PluginProfilerMarkerEventCallback callback, void* userData)
{
    if (s_State == nullptr)
        return -1;
    std::vector<MarkerEventRegistration> removed;
    s_State->eventLock.WriteLock();
    std::vector<MarkerEventRegistration>& events = s_State->events;
    for (size_t i = 0; i < events.size();)
    {
        const MarkerEventRegistration& entry = events[i];
        const bool matches = (marker == nullptr || entry.marker == marker) && entry.record->callback == callback &&
                             (userData == nullptr || entry.record->userData == userData);
        if (!matches)
        {
            ++i;
            continue;
        }
        // Copied before the erase, which invalidates the reference. The index then stays put,
        // since the next entry has moved into this position.
        removed.push_back(entry);
        events.erase(events.begin() + std::ptrdiff_t(i));
        if (marker != nullptr)
            break;
    }
    s_State->eventLock.WriteUnlock();
    if (removed.empty())
        return -1;
    ProfilerManager* profiler = GetProfilerManager();
    Mutex::AutoLock lock(s_State->pendingMutex);
    for (const MarkerEventRegistration& entry : removed)
    {
        if (profiler != nullptr)
            profiler->RemoveMarkerCallback(entry.record, const_cast<ProfilerMarker*>(entry.marker));
        // Queued after it is unhooked, and also when there is no profiler, so the record is still
        // freed later. OnFrame needs the same mutex, so the current list cannot change during the
        // loop.
        s_State->pending[s_State->current].push_back(entry.record);
    }
    return 0;
}

int AddFrameCallback(PluginProfilerFrameCallback callback, void* userData)
{
    ProfilerManager* profiler = GetProfilerManager();
    if (profiler == nullptr || callback == nullptr)
        return -1;
    profiler->AddThirdListCallback(callback, userData);
    return 0;
}

// Answers 0 whenever a profiler exists, without telling whether the pair was registered.
int RemoveFrameCallback(PluginProfilerFrameCallback callback, void* userData)
{
    ProfilerManager* profiler = GetProfilerManager();
    if (profiler == nullptr)
        return -1;
    profiler->RemoveThirdListCallback(callback, userData);
    return 0;
}

// This build keeps no registry of the engine's threads.
int AddThreadCreatedCallback(PluginProfilerThreadCallback, void*)
{
    return -1;
}

int RemoveThreadCreatedCallback(PluginProfilerThreadCallback, void*)
{
    return -1;
}

// Fills the two extra entries of the second table, so calling one answers 0 instead of jumping
// through a null pointer.
int Reserved(void*, void*)
{
    return 0;
}

const PluginProfilerCallbacksTable kTable = {
    &AddCategoryCreatedCallback, &RemoveCategoryCreatedCallback, &AddMarkerCreatedCallback, &RemoveMarkerCreatedCallback,
    &AddMarkerEventCallback, &RemoveMarkerEventCallback, &AddFrameCallback, &RemoveFrameCallback,
    &AddThreadCreatedCallback, &RemoveThreadCreatedCallback,
};
// Starts with a full copy of the first table, so the ten original functions are the same in both.
const PluginProfilerCallbacksTableV2 kTableV2 = {kTable, &Reserved, &Reserved};

} // namespace

void CreatePluginProfilerCallbacks(void*)
{
    // Made before OnFrame is registered, because OnFrame uses the state without a null check.
    s_State = TRELM_NEW(State, kMemProfiler)();
    if (ProfilerManager* profiler = GetProfilerManager())
        profiler->AddThirdListCallback(&OnFrame, nullptr);
    // The registry ignores additions until it exists, so this must run after its own start-up:
    // order -9 follows -10.
    const PluginInterfaceRegistryTable& registry = *GetPluginInterfaceRegistry();
    registry.AddInterface(&kPluginProfilerCallbacksGUID, const_cast<PluginProfilerCallbacksTable*>(&kTable));
    registry.AddInterface(&kPluginProfilerCallbacksV2GUID, const_cast<PluginProfilerCallbacksTableV2*>(&kTableV2));
}

// The profiler drops every registration first; then the records still held are freed.
void DestroyPluginProfilerCallbacks(void*)
{
    if (ProfilerManager* profiler = GetProfilerManager())
    {
        profiler->RemoveThirdListCallback(&OnFrame, nullptr);
        for (CategorySlot& slot : s_State->categories)
            if (slot.callback != nullptr)
                profiler->RemoveCategoryCreatedCallback(&CategoryCreated, &slot);
        for (const MarkerCreated& entry : s_State->markerCreated)
            profiler->RemoveMarkerCreatedCallback(entry.callback, entry.userData);
        for (const MarkerEventRegistration& entry : s_State->events)
            profiler->RemoveMarkerCallback(entry.record, const_cast<ProfilerMarker*>(entry.marker));
    }
    // Also done without a profiler. Removal moves a record from events to a pending list, so none
    // is in both and each is freed once.
    for (const MarkerEventRegistration& entry : s_State->events)
        TRELM_DELETE(entry.record, kMemProfiler);
    FreeRecords(s_State->pending[0]);
    FreeRecords(s_State->pending[1]);
    TRELM_DELETE(s_State, kMemProfiler);
    s_State = nullptr;
}


const PluginProfilerCallbacksTable& GetPluginProfilerCallbacks()
{
    return kTable;
}

const PluginProfilerCallbacksTableV2& GetPluginProfilerCallbacksV2()
{
    return kTableV2;
}

// Counts the removed records of both lists that still wait to be freed; 0 when there is no state.
int GetPluginProfilerPendingRecordCount()
{
    if (s_State == nullptr)
        return 0;
    Mutex::AutoLock lock(s_State->pendingMutex);
    return int(s_State->pending[0].size() + s_State->pending[1].size());
}
