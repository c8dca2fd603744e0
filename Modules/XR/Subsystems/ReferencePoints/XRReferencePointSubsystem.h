#pragma once
// The reference-point kind ("referencePoints" in a manifest): poses a plug-in keeps anchored in
// the world. While running, each frame's query runs as a background job scheduled at frame
// start (XR onEarlyUpdateB) and is taken in the update phase of the same frame (XR onUpdate):
// every new point, and every point whose tracking state changed or that moved or turned by a
// squared difference above 1e-12, raises ReferencePointUpdated with its previous state and pose
// (a new one from state 0 at the origin); points no longer reported go without an event. A
// failed query changes nothing. Script events may stop or destroy the subsystem: the rest of
// that frame's events are then dropped. Main thread.

#include "Modules/XR/Subsystems/ReferencePoints/XRReferencePointInterface.h"
#include "Modules/XR/Subsystems/XRTrackableMap.h"
#include "Modules/XR/XRDestroyWatch.h"
#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Runtime/Jobs/JobFence.h"

#include <cstdint>

class XRReferencePointSubsystemDescriptor final : public XRSubsystemDescriptor
{
public:
    static const char* GetTypeString() { return "XRReferencePointSubsystemDescriptor"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferCommon(transfer); }

    XRSubsystem* CreateSubsystem() override;
    XRJsonObject* ParseManifest(const char* text) override;
    size_t GetDescriptorClassEntry() const override;
    void RegisterPluginInterface() override;
    const char* GetManifestKey() const override { return "referencePoints"; }
};

// The query of one frame as the plug-in fills it (what XRReferencePointRequest designates).
struct XRReferencePointRequest
{
    static constexpr uint32_t kMaxPoints = 1u << 16;

    XRReferencePointRequest();
    XRReferencePointRecord* Allocate(uint32_t count);
    static void Run(void* request);

    XRSubsystemHandle handle = nullptr;
    XRReferencePointProvider provider; // as registered when the frame began
    dynamic_array<XRReferencePointRecord> points;
    int32_t result = kXRErrorCodeFailure;
    JobFence job;
};

class XRReferencePointSubsystem final : public XRSubsystem
{
public:
    XRReferencePointSubsystem();
    // Waits for a query still in flight.
    ~XRReferencePointSubsystem() override;

    void Shutdown() override;
    size_t GetSubsystemClassEntry() const override;

    // Interface entry 1.
    int32_t RegisterReferencePointProvider(const XRReferencePointProvider* provider);
    static XRReferencePointSubsystem* FromReferencePointHandle(XRSubsystemHandle handle);

    // The frame's two steps (registered while running).
    void ScheduleQuery();
    void CompleteQuery();

    const XRReferencePointProvider& GetProvider() const { return provider; }
    bool HasPendingQuery() const { return request != nullptr; }
    const XRTrackableMap<XRReferencePoint>& GetReferencePoints() const { return referencePoints; }

protected:
    void OnStarted() override;
    void OnStopping() override;

private:
    void RestoreDefaultProvider();
    void UnregisterHooks();
    void DiscardQuery();

    XRReferencePointProvider provider;
    XRTrackableMap<XRReferencePoint> referencePoints;
    XRReferencePointRequest* request = nullptr;
    XRDestroyWatch::Slot m_Watch;
};

// Registers the reference-point kind with the subsystem manager.
void RegisterXRReferencePointKind();
