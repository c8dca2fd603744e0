// The streamed-texture tests on the Metal device run inside the engine's start-up order, with the
// texture classes registered and a job system for the upload jobs.

#include "Runtime/Graphics/Texture/TextureRegistration.h"
#include "Runtime/Jobs/JobSystem.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(
        argc, argv, [] { RegisterTextureClasses(); }, [] { InitializeJobSystem(); },
        [] {
            ShutdownJobSystem();
            CleanupJobSystem();
        });
}
