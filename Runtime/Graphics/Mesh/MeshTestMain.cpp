// The mesh tests run inside the engine's start-up order (the half-float table and the
// registry's statics come from it), with the mesh classes and a mesh renderer's stand-in
// registered, and a job system for the streamed uploads' jobs.

#include "Runtime/Graphics/Mesh/MeshFilterTestTypes.h"
#include "Runtime/Jobs/JobSystem.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(
        argc, argv, [] { RegisterMeshTestTypes(); }, [] { InitializeJobSystem(); },
        [] {
            ShutdownJobSystem();
            CleanupJobSystem();
        });
}
