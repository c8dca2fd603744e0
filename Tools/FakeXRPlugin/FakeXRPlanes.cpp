// FakePlanes: a list scripted per query (counted from the subsystem's start): 1: plane 1,
// horizontal, 2 x 2 at the origin; 2: plane 1 flagged updated, plane 2 added (vertical, three
// boundary points); 3: plane 1 gone; from 4: plane 2 alone, unflagged.
#include "Modules/XR/Subsystems/Planes/XRPlaneInterface.h"
#include "Tools/FakeXRPlugin/FakeXRKindSupport.h"
#include "Tools/FakeXRPlugin/FakeXRKinds.h"

#include <atomic>

namespace
{
    const char* const kPlanesId = "FakePlanes";
    // The sine and cosine of 45 degrees: as x and w of a quaternion they make a turn of 90 degrees
    // about the x axis, which stands a plane upright.
    constexpr float kHalfRoot2 = 0.70710678f;
    const XRPlaneInterface* s_Planes = nullptr;
    const XRTraceInterface* s_PlanesTrace = nullptr;
    std::atomic<uint32_t> s_Queries{0};

    XRPlaneRecord Plane(uint64_t id, bool vertical, bool updated)
    {
        // Zeroed first, so the position stays at the origin and the fields not set below are 0.
        XRPlaneRecord record = {};
        record.id = {id, 0};
        record.pose.rotation[0] = vertical ? kHalfRoot2 : 0;
        record.pose.rotation[3] = vertical ? kHalfRoot2 : 1;
        record.size[0] = record.size[1] = 2;
        record.updated = updated ? 1 : 0;
        return record;
    }

    // Runs on the engine's background job: only the request is touched.
    int32_t GetAllPlanes(XRSubsystemHandle, void*, XRPlaneRequest* request)
    {
        // Incremented and read in one step, then kept in a local, so one call follows a single
        // step of the script throughout.
        const uint32_t query = ++s_Queries;
        XRPlaneRecord list[2];
        uint32_t count = 0;
        if (query == 1)
            list[count++] = Plane(1, false, false);
        else if (query == 2)
        {
            list[count++] = Plane(1, false, true);
            list[count++] = Plane(2, true, false);
        }
        else
            list[count++] = Plane(2, true, false);
        // The counter has already moved on, so a failed allocation uses up its step: if query 1
        // fails here, the next call is still query 2.
        XRPlaneRecord* records = s_Planes->AllocatePlanes(request, count);
        if (records == nullptr)
            return 1;
        for (uint32_t i = 0; i < count; ++i)
            records[i] = list[i];
        const XRTrackableId second = {2, 0};
        // Plane 2 is in the list from query 2 on, and its boundary is supplied again each time.
        // Three points of three floats fill the 9 values: (0, 0, 0), (1, 0, 0), (0, 1, 0). A null
        // boundary is passed over and the query still succeeds.
        if (query >= 2)
            if (float* points = s_Planes->AllocatePlaneBoundary(request, &second, 3))
            {
                const float triangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
                for (int i = 0; i < 9; ++i)
                    points[i] = triangle[i];
            }
        return 0;
    }

    int32_t Initialize(XRSubsystemHandle handle, void*)
    {
        FakeXRKind::Trace(s_PlanesTrace, kPlanesId, "Initialize");
        const XRPlaneProvider provider = {nullptr, &GetAllPlanes};
        // A refused registration becomes the result of Initialize itself.
        return s_Planes->RegisterPlaneProvider(handle, &provider);
    }
    int32_t Start(XRSubsystemHandle, void*)
    {
        FakeXRKind::Trace(s_PlanesTrace, kPlanesId, "Start");
        // A restarted subsystem plays the script again from plane 1 alone.
        s_Queries = 0;
        return 0;
    }
    void Stop(XRSubsystemHandle, void*) { FakeXRKind::Trace(s_PlanesTrace, kPlanesId, "Stop"); }
    void Shutdown(XRSubsystemHandle, void*) { FakeXRKind::Trace(s_PlanesTrace, kPlanesId, "Shutdown"); }
}

namespace FakeXRPlanes
{
void Load(const PluginInterfaceRegistryTable* registry, const XRTraceInterface* trace)
{
    s_PlanesTrace = trace;
    s_Planes = FakeXRKind::Find<XRPlaneInterface>(registry, kXRPlaneInterfaceGUID);
    // GetAllPlanes and Initialize use s_Planes unchecked; they are registered only once it is
    // known to be there.
    if (s_Planes != nullptr)
        FakeXRKind::Register(*s_Planes, trace, kPlanesId, XRLifecycleProvider{nullptr, &Initialize, &Start, &Stop, &Shutdown});
}
}
