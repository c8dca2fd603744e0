// The outline tests read texture pixels: they run inside the engine's start-up order with the
// texture classes registered and a job system for the texture uploads.

#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Jobs/JobSystem.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(
        argc, argv, [] { Texture2D::RegisterClass(); }, [] { InitializeJobSystem(); },
        [] {
            ShutdownJobSystem();
            CleanupJobSystem();
        });
}
