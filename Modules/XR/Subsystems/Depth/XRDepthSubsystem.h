#pragma once
// The depth kind ("depths" in a manifest). While running, each frame the plug-in's GetPointCloud
// fills a point cloud on a job scheduled at frame start (XR onEarlyUpdateB); the update phase of
// the same frame (XR onUpdate) waits for it and, when the plug-in succeeded, takes the cloud and
// raises the script event PointCloudUpdated. A failed frame keeps the previous cloud. The job
// touches only its own pending update; stopping and destruction wait for it. Main thread.

#include "Modules/XR/Subsystems/Depth/XRDepthInterface.h"
#include "Modules/XR/XRDestroyWatch.h"
#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Runtime/Jobs/JobFence.h"

#include <cstdint>

class XRDepthSubsystemDescriptor final : public XRSubsystemDescriptor
{
public:
    static const char* GetTypeString() { return "XRDepthSubsystemDescriptor"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferCommon(transfer);
        transfer.Transfer(supportsFeaturePoints, "supportsFeaturePoints");
    }

    XRSubsystem* CreateSubsystem() override;
    XRJsonObject* ParseManifest(const char* text) override;
    size_t GetDescriptorClassEntry() const override;
    void RegisterPluginInterface() override;
    const char* GetManifestKey() const override { return "depths"; }

    bool supportsFeaturePoints = false;
};

// The cloud of one frame as the plug-in fills it (what XRPointCloudAllocator designates).
struct XRPointCloudAllocator
{
    // A cloud holds at most this many points (16 bytes each): a plug-in's count is refused above.
    static constexpr uint32_t kMaxPointCount = 1u << 24;

    XRPointCloudAllocator();
    int32_t SetPointCount(uint32_t count);

    dynamic_array<float> positions;   // three per point
    dynamic_array<float> confidences; // one per point
};

class XRDepthSubsystem final : public XRSubsystem
{
public:
    XRDepthSubsystem();
    // Waits for a job still in flight.
    ~XRDepthSubsystem() override;

    void Shutdown() override;
    size_t GetSubsystemClassEntry() const override;

    // Interface entry 1.
    int32_t RegisterDepthProvider(const XRDepthProvider* provider);
    static XRDepthSubsystem* FromDepthHandle(XRSubsystemHandle handle);

    // The frame's two steps (registered while running).
    void ScheduleUpdate();
    void CompleteUpdate();

    bool HasPendingUpdate() const { return pendingUpdate != nullptr; }
    int32_t GetLastFrame() const { return lastFrame; }
    const dynamic_array<float>& GetPositions() const { return positions; }
    const dynamic_array<float>& GetConfidences() const { return confidences; }

protected:
    void OnStarted() override;
    void OnStopping() override;

private:
    struct PendingUpdate;

    void UnregisterHooks();
    // Waits for the job and frees the update unread.
    void DiscardPendingUpdate();

    XRDepthProvider provider;
    PendingUpdate* pendingUpdate = nullptr;
    JobFence pendingFence;
    int32_t lastFrame = 0;
    dynamic_array<float> positions;
    dynamic_array<float> confidences;
    XRDestroyWatch::Slot m_Watch;
};

// Registers the depth kind with the subsystem manager.
void RegisterXRDepthKind();
