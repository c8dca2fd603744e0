// The streaming tests run inside the engine's start-up order: registry initialisers (the
// streaming manager and its hooks), type registration and a job queue for the streaming job.

#include "Runtime/Rendering/Cameras/CameraRegistration.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Graphics/Texture/TextureRegistration.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(
        argc, argv,
        [] {
            RegisterMiscTypes();
            RegisterGameCodeTypes();
            RegisterShaderTypes();
            RegisterTextureClasses();
            Mesh::RegisterClass();
            MeshFilter::RegisterClass();
            RegisterRendererTypes();
            RegisterCameraTypes();
        },
        [] { CreateJobQueue("Job", "Worker", 2); }, [] { DestroyJobQueue(); });
}
