// FakeReferencePoints: point 1 still at (0, 0, 1), tracked; point 2 moving 0.01 along x each
// query (counted from the subsystem's start), tracking state 2.
#include "Modules/XR/Subsystems/ReferencePoints/XRReferencePointInterface.h"
#include "Tools/FakeXRPlugin/FakeXRKindSupport.h"
#include "Tools/FakeXRPlugin/FakeXRKinds.h"

#include <atomic>

namespace
{
    const char* const kPointsId = "FakeReferencePoints";
    const XRReferencePointInterface* s_Points = nullptr;
    const XRTraceInterface* s_PointsTrace = nullptr;
    // Atomic because queries count up on a background job while Start sets the count back to 0.
    std::atomic<uint32_t> s_PointQueries{0};

    // Runs on the engine's background job: only the request is touched.
    int32_t GetAllReferencePoints(XRSubsystemHandle, void*, XRReferencePointRequest* request)
    {
        // The increment comes first and its result is kept in a local, so one query works with one
        // number throughout. The first query after Start gets 1 and puts point 2 at x = 0.01, the
        // third at 0.03. A query whose allocation fails uses up its number too.
        const uint32_t query = ++s_PointQueries;
        XRReferencePointRecord* records = s_Points->AllocateReferencePoints(request, 2);
        if (records == nullptr)
            return 1;
        // The rotation (0, 0, 0, 1) is the identity quaternion; neither point turns.
        records[0] = {{1, 0}, {{0, 0, 1}, {0, 0, 0, 1}}, 2};
        records[1] = {{2, 0}, {{0.01f * float(query), 0, 0}, {0, 0, 0, 1}}, 2};
        return 0;
    }

    // Fills two slots of the provider below: it reports 0 without reading its arguments, so the
    // set of two points stays fixed.
    int32_t Operation(XRSubsystemHandle, void*, void*) { return 0; }

    int32_t Initialize(XRSubsystemHandle handle, void*)
    {
        FakeXRKind::Trace(s_PointsTrace, kPointsId, "Initialize");
        const XRReferencePointProvider provider = {nullptr, &Operation, &Operation, &GetAllReferencePoints};
        return s_Points->RegisterReferencePointProvider(handle, &provider);
    }
    int32_t Start(XRSubsystemHandle, void*)
    {
        FakeXRKind::Trace(s_PointsTrace, kPointsId, "Start");
        s_PointQueries = 0;
        return 0;
    }
    void Stop(XRSubsystemHandle, void*) { FakeXRKind::Trace(s_PointsTrace, kPointsId, "Stop"); }
    void Shutdown(XRSubsystemHandle, void*) { FakeXRKind::Trace(s_PointsTrace, kPointsId, "Shutdown"); }
}

namespace FakeXRReferencePoints
{
void Load(const PluginInterfaceRegistryTable* registry, const XRTraceInterface* trace)
{
    s_PointsTrace = trace;
    // Looked up before Register, as Initialize calls through this pointer without checking it.
    s_Points = FakeXRKind::Find<XRReferencePointInterface>(registry, kXRReferencePointInterfaceGUID);
    if (s_Points != nullptr)
        FakeXRKind::Register(*s_Points, trace, kPointsId, XRLifecycleProvider{nullptr, &Initialize, &Start, &Stop, &Shutdown});
}
}
