/*
 * Starts the object model with a callback that registers the miscellaneous, game code, shader,
 * texture and camera types, so that fuzz targets can create objects of those classes from code.
 */
#include "TestSupport/Rendering/CameraFuzzSupport.h"

#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Rendering/Cameras/CameraRegistration.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"

namespace
{
    void RegisterTypes()
    {
        RegisterMiscTypes();
        RegisterGameCodeTypes();
        RegisterShaderTypes();
        Texture2D::RegisterClass();
        RegisterCameraTypes();
    }
}

void StartCameraFuzzing()
{
    StartObjectModel(&RegisterTypes);
}
