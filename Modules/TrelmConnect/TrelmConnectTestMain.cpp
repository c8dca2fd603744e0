// The connected-service settings' tests run inside the engine's start-up order, so the manager
// table finds the settings class for slot 17.
#include "Modules/TrelmConnect/TrelmConnectModule.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, &RegisterTrelmConnectTypes);
}
