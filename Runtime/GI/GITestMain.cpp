// The GI tests run inside the engine's start-up order with the texture classes (the system
// textures are engine objects, a skybox is drawn into a temporary render texture), the lighting
// managers the runtime manager reads and materials (a skybox) registered.

#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Probes/LightProbes.h"
#include "Runtime/Rendering/Lights/LightmapSettings.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        Texture2D::RegisterClass();
        RenderTexture::RegisterClass();
        GraphicsSettings::RegisterClass("Core");
        LightmapSettings::RegisterClass("Core");
        LightProbes::RegisterClass("Core");
        RenderSettings::RegisterClass("Core");
        Material::RegisterClass("Core");
    });
}
