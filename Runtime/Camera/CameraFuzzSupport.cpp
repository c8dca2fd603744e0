#include "Runtime/Camera/CameraFuzzSupport.h"

#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Camera/CameraRegistration.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Misc/MiscRegistration.h"

namespace
{
    void RegisterTypes()
    {
        RegisterMiscTypes();
        RegisterGameCodeTypes();
        RegisterCameraTypes();
    }
}

void StartCameraFuzzing()
{
    StartObjectModel(&RegisterTypes);
}
