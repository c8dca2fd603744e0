// The particle tests run inside the engine's start-up order (the memory manager and the type
// registry the transfers use), with the module's classes (and a test listener of adds) registered, the module initialised
// and the job system the update jobs run on.

#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Modules/ParticleSystem/System/ParticleSystemTestTypes.h"
#include "Runtime/Jobs/JobSystem.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(
        argc, argv,
        [] {
            RegisterParticleSystemTypes();
            RegisterParticleSystemTestTypes();
            InitializeParticleModule();
        },
        &InitializeJobSystem, [] {
            CleanupParticleModule();
            ShutdownJobSystem();
            CleanupJobSystem();
        });
}
