// The input-workspace reader on any bytes, and the system made from what it reads with a
// visibility block cut from the same bytes.
#include "Platform/Enlighten/BlockObjects.h"
#include "Platform/Enlighten/KitData.h"
#include "Platform/Enlighten/Materials.h"
#include "Platform/Enlighten/Systems.h"
#include "Platform/Enlighten/UpdateManager.h"

#include <cstring>

static void Quiet(Geo::Severity, const char*, void*) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Silences reports, which would otherwise be printed for each malformed input.
    Geo::SetReportHandler(&Quiet, nullptr);
    Geo::MemoryStream stream(data, size);
    Enlighten::InputWorkspace* workspace = Enlighten::ReadInputWorkspace(stream, Enlighten::kLoadAll);
    if (!workspace)
        return 0;
    Enlighten::DebugPoint point;
    // Asks for the last point; an empty workspace turns this into index -1, which exercises the
    // range handling.
    Enlighten::GetInputWorkspaceDebugPoint(workspace, Enlighten::GetNumberOfPointsInInputWorkspace(workspace) - 1, point);
    // Continues on the same stream, after whatever the workspace reader consumed.
    void* visibility = Enlighten::ReadVisibilityData(stream);
    if (visibility)
    {
        Enlighten::UpdateManagerProperties properties;
        Enlighten::CpuUpdateManager* manager = GEO_NEW(Enlighten::CpuUpdateManager, "fuzz manager", properties);
        Enlighten::CpuSystem* system = manager->CreateSystem(workspace, visibility);
        // Once added, the system is left to the manager; one that was refused is still owned here
        // and is released directly.
        if (system && manager->AddSystem(system))
            manager->Update();
        else if (system)
            system->Release();
        manager->Release();
        // The visibility block and workspace go after the manager, because the system was created
        // over both.
        Enlighten::FreeVisibilityData(visibility);
    }
    Enlighten::FreeInputWorkspace(workspace);
    return 0;
}
