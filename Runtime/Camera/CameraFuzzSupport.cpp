/*
 * Starts the object model for camera fuzzing, handing it a callback that registers the misc, game
 * code, shader and camera types in that order.
 */
#include "Runtime/Camera/CameraFuzzSupport.h"

#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Camera/CameraRegistration.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"

namespace
{
    void RegisterTypes()
    {
        RegisterMiscTypes();
        RegisterGameCodeTypes();
        RegisterShaderTypes();
        RegisterCameraTypes();
    }
}

void StartCameraFuzzing()
{
    StartObjectModel(&RegisterTypes);
}
