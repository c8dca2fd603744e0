#pragma once
// The process-wide marker registry: gives every marker name a numeric id, tells listeners about
// categories and markers, links callback records into markers' chains, and owns the timing
// recorders that sum the time spent inside a marker per frame. Any thread.
//
//   Markers ........... RegisterMarker, GetMarker, GetMarkerCount
//   Listeners ......... Add/RemoveCategoryCreatedCallback, Add/RemoveMarkerCreatedCallback,
//                       Add/RemoveThirdListCallback
//   Marker callbacks .. AddMarkerCallback, RemoveMarkerCallback
//   Timing recorders .. CreateTimingRecorder, ReleaseTimingRecorder

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstdint>
#include <string_view>

class MarkerTimingRecorder;
struct ProfilerMarker;
struct ProfilerMarkerCallbackRecord;

typedef void ProfilerCategoryCreatedCallback(uint16_t category, void* userData);
typedef void ProfilerMarkerCreatedCallback(const ProfilerMarker* marker, void* userData);
typedef void ProfilerListCallback(void* userData);

class ProfilerManager
{
public:
    explicit ProfilerManager(MemLabelId label);
    // Frees every recorder and every marker the manager owns.
    ~ProfilerManager();
    ProfilerManager(const ProfilerManager&) = delete;
    ProfilerManager& operator=(const ProfilerManager&) = delete;

    // isStatic false: the manager takes the marker (made under the manager's label) when it
    // enters the id table, and frees it at destruction. A marker whose name is known with the
    // same category takes that marker's id, and the known marker is returned.
    ProfilerMarker* RegisterMarker(ProfilerMarker* marker, bool isStatic);
    ProfilerMarker* GetMarker(std::string_view name);
    int GetMarkerCount();

    // Each add delivers categories 0..30 (or every known marker) to every registered listener.
    void AddCategoryCreatedCallback(ProfilerCategoryCreatedCallback* callback, void* userData);
    void RemoveCategoryCreatedCallback(ProfilerCategoryCreatedCallback* callback, void* userData);
    void AddMarkerCreatedCallback(ProfilerMarkerCreatedCallback* callback, void* userData);
    void RemoveMarkerCreatedCallback(ProfilerMarkerCreatedCallback* callback, void* userData);
    void AddThirdListCallback(ProfilerListCallback* callback, void* userData);
    void RemoveThirdListCallback(ProfilerListCallback* callback, void* userData);
    // The third list is the frame's: the player calls it once a frame, at the frame's end. A
    // callback may add or remove listeners: an added one is first called the next frame, a
    // removed one is not called again. A removal from another thread waits for a running
    // invocation to end, so a plug-in may unload its code once the removal returns.
    void InvokeThirdListCallbacks();

    // The record must stay valid while linked.
    void AddMarkerCallback(ProfilerMarkerCallbackRecord* record, ProfilerMarker* marker);
    void RemoveMarkerCallback(ProfilerMarkerCallbackRecord* record, ProfilerMarker* marker);

    // Attached to the marker, disabled until SetEnabled; reference count 1.
    MarkerTimingRecorder* CreateTimingRecorder(ProfilerMarker* marker);
    // At the last reference: disabled, detached; its memory is freed with the manager (a
    // marker event may still be running through it).
    void ReleaseTimingRecorder(MarkerTimingRecorder* recorder);

    MemLabelId GetMemoryLabel() const { return m_Label; }

private:
    struct State;

    ProfilerMarker* RegisterLocked(ProfilerMarker* marker, bool isStatic, bool& isNew);

    State* m_State;
    MemLabelId m_Label;
};

// Registered with the initialisation registry (order -200) by the start-up code.
void CreateProfilerManager();
void DestroyProfilerManager();
ProfilerManager* GetProfilerManager();
