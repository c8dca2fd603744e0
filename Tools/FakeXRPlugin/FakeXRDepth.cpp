// FakeDepth: a 1,000-point cloud on a helix (point i at (cos i/10, i/1000, sin i/10)), confidence
// i / 1000, filled on the job the engine runs the query on.
#include "Modules/XR/Subsystems/Depth/XRDepthInterface.h"
#include "Tools/FakeXRPlugin/FakeXRKindSupport.h"
#include "Tools/FakeXRPlugin/FakeXRKinds.h"

#include <cmath>

namespace
{
    const char* const kDepthId = "FakeDepth";
    constexpr uint32_t kPointCount = 1000;
    const XRDepthInterface* s_Depth = nullptr;
    const XRTraceInterface* s_DepthTrace = nullptr;

    int32_t GetPointCloud(XRSubsystemHandle, void*, XRPointCloudAllocator* allocator)
    {
        // The count is set before the arrays are fetched, since the loop below writes kPointCount
        // entries into them. If setting it fails, the query returns 1 and no point is written.
        if (s_Depth->SetPointCount(allocator, kPointCount) != 0)
            return 1;
        float* positions = s_Depth->GetPositions(allocator);
        float* confidences = s_Depth->GetConfidences(allocator);
        for (uint32_t i = 0; i < kPointCount; ++i)
        {
            // Coordinates are packed x, y, z, so point 10 fills positions[30] to positions[32]
            // with (cos 1, 0.01, sin 1) and confidences[10] with 0.01.
            positions[3 * i] = std::cos(float(i) / 10);
            // The cast makes this a float division; in integers each height would be 0. The last
            // point, 999, reaches 0.999.
            positions[3 * i + 1] = float(i) / kPointCount;
            positions[3 * i + 2] = std::sin(float(i) / 10);
            confidences[i] = float(i) / kPointCount;
        }
        return 0;
    }

    // Returns the registration's result as its own, so a refused provider shows up as a failed
    // Initialize.
    int32_t Initialize(XRSubsystemHandle handle, void*)
    {
        FakeXRKind::Trace(s_DepthTrace, kDepthId, "Initialize");
        const XRDepthProvider provider = {nullptr, &GetPointCloud};
        return s_Depth->RegisterDepthProvider(handle, &provider);
    }
    int32_t Start(XRSubsystemHandle, void*)
    {
        FakeXRKind::Trace(s_DepthTrace, kDepthId, "Start");
        return 0;
    }
    void Stop(XRSubsystemHandle, void*) { FakeXRKind::Trace(s_DepthTrace, kDepthId, "Stop"); }
    void Shutdown(XRSubsystemHandle, void*) { FakeXRKind::Trace(s_DepthTrace, kDepthId, "Shutdown"); }
}

namespace FakeXRDepth
{
void Load(const PluginInterfaceRegistryTable* registry, const XRTraceInterface* trace)
{
    s_DepthTrace = trace;
    // Must be set before the lifecycle is registered, because Initialize and GetPointCloud use
    // s_Depth unchecked.
    s_Depth = FakeXRKind::Find<XRDepthInterface>(registry, kXRDepthInterfaceGUID);
    if (s_Depth != nullptr)
        FakeXRKind::Register(*s_Depth, trace, kDepthId, XRLifecycleProvider{nullptr, &Initialize, &Start, &Stop, &Shutdown});
}
}
