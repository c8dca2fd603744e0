// The life-cycle tests run inside the object model's start-up with the settings, quality and
// input managers and a component that logs the application messages.

#include "Classes/ClassesLifeCycleTestTypes.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Input/InputRegistration.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterGameCodeTypes();
        RegisterInputTypes();
        RegisterMiscTypes();
        QualitySettings::RegisterClass("Core");
        RegisterApplicationMessageLogType();
    });
}
