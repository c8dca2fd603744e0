// The 2-D physics tests run inside the engine's start-up order: registry initialisers, type
// registration, the module's initialisation (the world manager) before the class callbacks, so
// the settings class registers the manager's player-loop functions and its default scene; and
// the job system the colliders' tiled shapes are generated on.

#include "Modules/Physics2D/ContactRecorder2DTestSupport.h"
#include "Modules/Physics2D/Physics2DModule.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Input/InputRegistration.h"
#include "Runtime/Jobs/JobSystem.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(
        argc, argv,
        [] {
            RegisterGameCodeTypes();
            RegisterInputTypes();
            RegisterPhysics2DTypes();
            RegisterPhysics2DTestTypes();
            InitializePhysics2DModule();
        },
        [] { InitializeJobSystem(); },
        [] {
            ShutdownJobSystem();
            CleanupJobSystem();
            CleanupPhysics2DModule();
        });
}
