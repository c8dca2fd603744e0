// The XR and VR tables' tests: the script runtime over the scripting tests' core image and test
// images of the XR and VR modules (the XR one lacks two required entries on purpose).
#include "Modules/XR/XRScriptingClasses.h"
#include "Modules/XR/XRTestScripts.h"
#include "Runtime/Rendering/Cameras/CameraRegistration.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Graphics/Texture/TextureRegistration.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Scripting/ScriptingModuleTestMain.h"

namespace
{
// The table is built by its first user; built here, the two missing entries' errors land outside
// every test's log capture whatever the order the tests run in (the table's own test rebuilds it).
// The job system too: the depth kind's queries run on its workers.
void RegisterImagesAndBuildTheTable()
{
    InitializeJobSystem();
    XRTest::RegisterXRTestImages();
    TestLogCapture quiet;
    GetXRScriptingClasses();
}
} // namespace

int main(int argc, char** argv)
{
    // The camera kind wraps its frames in textures, binds them to a material and hands its
    // projection to a camera.
    return RunScriptingModuleTests(argc, argv, &RegisterImagesAndBuildTheTable, "the XR test images", [] {
        RegisterShaderTypes();
        RegisterGameCodeTypes();
        RegisterCameraTypes();
        RegisterTextureClasses();
    });
}
