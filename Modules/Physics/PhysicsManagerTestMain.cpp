// The manager's tests run inside the engine's start-up order, so its class start-up starts the kit.
#include "Modules/Physics/ContactRecorderTestSupport.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, &RegisterPhysicsTestTypes);
}
