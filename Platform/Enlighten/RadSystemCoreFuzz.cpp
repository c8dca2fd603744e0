// The system-core reader on any bytes (both load masks), and a solution space over what it
// reads bound to a two-point system.
#include "Platform/Enlighten/BlockObjects.h"
#include "Platform/Enlighten/KitData.h"
#include "Platform/Enlighten/Materials.h"
#include "Platform/Enlighten/Systems.h"
#include "Platform/Enlighten/UpdateManager.h"

#include <cstring>

// Keeps reports about malformed input out of the run's output.
static void Quiet(Geo::Severity, const char*, void*) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Geo::SetReportHandler(&Quiet, nullptr);
    for (const int32_t mask : {Enlighten::kRadSystemCoreLoadMask, Enlighten::kLoadAll})
    {
        // A new stream for each mask, so that both reads start at the first byte.
        Geo::MemoryStream stream(data, size);
        Enlighten::RadSystemCore* core = Enlighten::ReadRadSystemCore(stream, mask);
        if (!core)
            continue;
        int32_t width, height;
        // The result is ignored: the call is here to run the size check on whatever dimensions
        // were read.
        Enlighten::GetTextureSize(core, 1, width, height);

        Enlighten::InputWorkspace workspace = {};
        const Enlighten::InputPoint points[2] = {{{0, 0, 0}, {0, 1, 0}, 1, 0}, {{0, 1, 0}, {0, -1, 0}, 1, 1}};
        Enlighten::SetBlockData(workspace.m_Points, points, sizeof(points));
        // Zero offsets give two points without pairs, so the system itself is plain and the core
        // is the part that varies.
        struct { Enlighten::VisibilityHeader header; uint32_t offsets[3]; } visibility = {{sizeof(visibility), 2, 0, 0}, {0, 0, 0}};
        Enlighten::UpdateManagerProperties properties;
        Enlighten::CpuUpdateManager* manager = GEO_NEW(Enlighten::CpuUpdateManager, "fuzz manager", properties);
        Enlighten::CpuSystem* system = manager->CreateSystem(&workspace, &visibility);
        Enlighten::SolutionSpace* space = manager->AllocateSolutionSpace(core, nullptr, nullptr, 11);
        // An accepted space belongs to the system; a refused one is released here.
        if (space && !system->SetSolutionSpace(space))
            space->Release();
        if (manager->AddSystem(system))
            manager->Update();
        // The manager goes first, then the points and the core that its system and solution space
        // were built from.
        manager->Release();
        Enlighten::FreeBlock(workspace.m_Points);
        Enlighten::FreeRadSystemCore(core);
    }
    return 0;
}
