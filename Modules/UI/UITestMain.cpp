// The canvas tests run inside the object model (canvases are components, the slots' materials
// live objects, the default UI materials real ones) with the job system the batch rebuilds run on.
#include "Modules/UI/CanvasTestTypes.h"
#include "Modules/UI/UIModule.h"
#include "Runtime/Rendering/Cameras/CameraRegistration.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterGameCodeTypes();
        RegisterCameraTypes();
        RegisterShaderTypes();
        Mesh::RegisterClass();
        RegisterUITypes();
        RegisterUITestTypes();
    }, &InitializeJobSystem, [] {
        ShutdownJobSystem();
        CleanupJobSystem();
    });
}
