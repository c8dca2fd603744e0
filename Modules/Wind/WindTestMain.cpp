// The wind tests run inside the engine's start-up order: the manager's run-time static is up
// before any test, and the slot is seen empty before and after.

#include "Modules/Wind/WindManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (GetIWind() != nullptr)
    {
        std::fprintf(stderr, "the wind slot is filled before start-up\n");
        return 1;
    }
    const int result = RunTestsInObjectModel(argc, argv, [] {});
    if (GetIWind() != nullptr || WindManager::Get() != nullptr)
    {
        std::fprintf(stderr, "the wind slot or manager outlived clean-up\n");
        return 1;
    }
    return result;
}
