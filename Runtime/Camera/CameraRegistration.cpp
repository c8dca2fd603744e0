/*
 * Registers the camera, its settings classes and the render texture under the name "Core"; the
 * camera fuzzing start-up runs this after its other registrations.
 */
#include "Runtime/Camera/CameraRegistration.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/RenderTexture.h"

void RegisterCameraTypes()
{
    Camera::RegisterClass("Core");
    GraphicsSettings::RegisterClass("Core");
    LightmapSettings::RegisterClass("Core");
    QualitySettings::RegisterClass("Core");
    RenderTexture::RegisterClass("Core");
}
