// The analytics core's tests run inside the engine's start-up order, so the connected-service
// settings they start from are real objects of the manager table's slot.
#include "Modules/TrelmConnect/TrelmConnectModule.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, &RegisterTrelmConnectTypes);
}
