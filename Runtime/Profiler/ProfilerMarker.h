#pragma once
// A named region of work. Engine code keeps markers as statics and brackets work with
// Begin/End; with nobody listening that costs one pointer test. Listeners attach callback
// records to a marker's chain through the ProfilerManager. Any thread.

#include <atomic>
#include <cstdint>

struct ProfilerMarker;

enum ProfilerMarkerEventType : uint32_t
{
    kProfilerMarkerEventBegin = 0,
    kProfilerMarkerEventEnd = 1
};

typedef void ProfilerMarkerEventCallback(const ProfilerMarker* marker, uint32_t eventType, const void* data, uint32_t size, void* userData);

// One listener on one marker. Must stay valid while linked: Emit walks the chain without a lock.
struct ProfilerMarkerCallbackRecord
{
    ProfilerMarkerEventCallback* callback = nullptr;
    void* userData = nullptr;
    std::atomic<ProfilerMarkerCallbackRecord*> next{nullptr};
};

constexpr uint16_t kProfilerCategoryCount = 31;

struct ProfilerMarker
{
    std::atomic<ProfilerMarkerCallbackRecord*> callbacks{nullptr};
    int32_t id = -1;
    uint16_t flags = 0;
    uint16_t category = 0;
    const char* name = nullptr;   // not owned
    ProfilerMarker* nextStatic = nullptr;

    ProfilerMarker() = default;
    // A static marker (it must live to the end of the process): initialised and put on the
    // static list, registered at once when the manager exists, else when it is created.
    ProfilerMarker(uint16_t category, const char* name, uint16_t flags = 0) { Initialize(this, category, name, flags); }
    ProfilerMarker(const ProfilerMarker&) = delete;
    ProfilerMarker& operator=(const ProfilerMarker&) = delete;

    static void Initialize(ProfilerMarker* marker, uint16_t category, const char* name, uint16_t flags);

    void Begin() const { if (callbacks.load(std::memory_order_acquire) != nullptr) Emit(kProfilerMarkerEventBegin, nullptr, 0); }
    void End() const { if (callbacks.load(std::memory_order_acquire) != nullptr) Emit(kProfilerMarkerEventEnd, nullptr, 0); }
    // Calls every record of the chain in order.
    void Emit(uint32_t eventType, const void* data, uint32_t size) const;

    // Newest first; the head of the process-wide list of static markers.
    static ProfilerMarker* GetStaticMarkers();
};

// Begins on construction, ends on destruction.
class ProfilerMarkerScope
{
public:
    explicit ProfilerMarkerScope(const ProfilerMarker& marker) : m_Marker(marker) { m_Marker.Begin(); }
    ~ProfilerMarkerScope() { m_Marker.End(); }
    ProfilerMarkerScope(const ProfilerMarkerScope&) = delete;
    ProfilerMarkerScope& operator=(const ProfilerMarkerScope&) = delete;

private:
    const ProfilerMarker& m_Marker;
};
