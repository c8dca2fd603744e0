#pragma once
// The plane kind ("planes" in a manifest): flat surfaces a world-tracking plug-in has found.
// While running, each frame's query of every plane runs as a background job scheduled at frame
// start (XR onEarlyUpdateB) and is taken in the update phase of the same frame (XR onUpdate,
// waiting for the job when it is not done): new planes raise PlaneAdded, planes flagged updated
// PlaneUpdated and planes no longer reported PlaneRemoved, in that order. A failed query changes
// nothing. Stopping with a query in flight waits for it and sends nothing. Script events may
// stop or destroy the subsystem: the rest of that frame's events are then dropped. Main thread.

#include "Modules/XR/Subsystems/Planes/XRBoundedPlane.h"
#include "Modules/XR/Subsystems/XRTrackableMap.h"
#include "Modules/XR/XRDestroyWatch.h"
#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Runtime/Jobs/JobFence.h"

#include <cstdint>

class XRPlaneSubsystemDescriptor final : public XRSubsystemDescriptor
{
public:
    static const char* GetTypeString() { return "XRPlaneSubsystemDescriptor"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferCommon(transfer); }

    XRSubsystem* CreateSubsystem() override;
    XRJsonObject* ParseManifest(const char* text) override;
    size_t GetDescriptorClassEntry() const override;
    void RegisterPluginInterface() override;
    const char* GetManifestKey() const override { return "planes"; }
};

class XRPlaneSubsystem final : public XRSubsystem
{
public:
    typedef dynamic_array<float> Boundary; // three floats a point

    // Takes the next subsystem number (never reused).
    XRPlaneSubsystem();
    // Waits for a query still in flight.
    ~XRPlaneSubsystem() override;

    void Shutdown() override;
    size_t GetSubsystemClassEntry() const override;

    // Interface entry 1.
    int32_t RegisterPlaneProvider(const XRPlaneProvider* provider);
    static XRPlaneSubsystem* FromPlaneHandle(XRSubsystemHandle handle);
    // The live plane subsystem of that number, or null.
    static XRPlaneSubsystem* FromNumber(int32_t number);

    // The frame's two steps (registered while running).
    void ScheduleQuery();
    void CompleteQuery();

    int32_t GetSubsystemNumber() const { return subsystemNumber; }
    bool HasPendingQuery() const { return request != nullptr; }
    const XRTrackableMap<XRBoundedPlane>& GetPlanes() const { return planes; }
    const XRTrackableMap<Boundary>& GetBoundaries() const { return boundaries; }

protected:
    void OnStarted() override;
    void OnStopping() override;

private:
    void UnregisterHooks();
    void DiscardQuery();
    void Fill(XRBoundedPlane& plane, const XRPlaneRecord& record, const XRPlaneRequest& query);

    XRPlaneProvider provider;
    XRTrackableMap<XRBoundedPlane> planes;
    XRTrackableMap<Boundary> boundaries;
    XRPlaneRequest* request = nullptr;
    int32_t subsystemNumber;
    XRDestroyWatch::Slot m_Watch;
};

// The query of one frame as the plug-in fills it (what XRPlaneRequest designates).
struct XRPlaneRequest
{
    // What one query may hold: plug-in counts are refused above.
    static constexpr uint32_t kMaxPlanes = 1u << 16;
    static constexpr uint64_t kMaxBoundaryPoints = uint64_t(1) << 22; // over every plane

    XRPlaneRequest();
    XRPlaneRecord* AllocatePlanes(uint32_t count);
    float* AllocateBoundary(const XRTrackableId& id, uint32_t count);
    // The job's body: the plug-in's query, its code kept.
    static void Run(void* request);

    XRSubsystemHandle handle = nullptr;
    XRPlaneProvider provider; // as registered when the frame began
    dynamic_array<XRPlaneRecord> planes;
    XRTrackableMap<XRPlaneSubsystem::Boundary> boundaries;
    uint64_t boundaryPoints = 0;
    int32_t result = kXRErrorCodeFailure;
    JobFence job;
};

// Registers the plane kind with the subsystem manager.
void RegisterXRPlaneKind();
