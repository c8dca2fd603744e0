// The probe-set-core reader on any bytes, and a probe set over what it reads solved beside a
// two-point system.
#include "Platform/Enlighten/BlockObjects.h"
#include "Platform/Enlighten/KitData.h"
#include "Platform/Enlighten/Systems.h"
#include "Platform/Enlighten/UpdateManager.h"

#include <vector>

// Swallows the reports that malformed input would otherwise print on run after run.
static void Quiet(Geo::Severity, const char*, void*) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Geo::SetReportHandler(&Quiet, nullptr);
    Geo::MemoryStream stream(data, size);
    Enlighten::RadProbeSetCore* core = Enlighten::ReadRadProbeSetCore(stream, Enlighten::kLoadAll);
    if (!core)
        return 0;
    // Bounds the output allocation: at most 99,999 probes of 27 floats, about 10.8 MB, however
    // large a count the bytes claim.
    if (core->m_ProbeCount > 0 && core->m_ProbeCount < 100000)
    {
        std::vector<float> output(size_t(core->m_ProbeCount) * 27);
        Enlighten::UpdateManagerProperties properties;
        Enlighten::CpuUpdateManager* manager = GEO_NEW(Enlighten::CpuUpdateManager, "fuzz manager", properties);
        // A system named by the probe set's first system GUID, if it has one.
        Enlighten::InputWorkspace workspace = {};
        // A GUID is 16 bytes, so a shorter block is not read and the system keeps its zero id.
        if (core->m_Systems.m_Length >= 16)
            workspace.m_SystemId = *static_cast<const Geo::GeoGuid*>(core->m_Systems.m_DataStart);
        const Enlighten::InputPoint points[2] = {{{0, 0, 0}, {0, 1, 0}, 1, 0}, {{0, 1, 0}, {0, -1, 0}, 1, 1}};
        Enlighten::SetBlockData(workspace.m_Points, points, sizeof(points));
        // Pair offsets for the two points, one more than the points; all are zero, so no point
        // sees another.
        struct { Enlighten::VisibilityHeader header; uint32_t offsets[3]; } visibility = {{sizeof(visibility), 2, 0, 0}, {0, 0, 0}};
        Enlighten::CpuSystem* system = manager->CreateSystem(&workspace, &visibility);
        // The manager takes the system over only when it accepts it; a refused one is still owned
        // here. The same holds for the probe set below.
        if (!manager->AddSystem(system))
            system->Release();
        Enlighten::BaseProbeSet* probes = manager->AllocateProbeSet(core, nullptr, output.data());
        if (probes && !manager->AddProbeSet(probes))
            probes->Release();
        manager->Update();
        // Released before the points and the core are freed, since its objects were built from
        // them.
        manager->Release();
        Enlighten::FreeBlock(workspace.m_Points);
    }
    Enlighten::FreeRadProbeSetCore(core);
    return 0;
}
