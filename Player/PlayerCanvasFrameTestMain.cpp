// The canvas frame test runs inside the object model's start-up with the camera, shader, mesh
// and canvas classes registered, the job system the batch rebuilds run on, and the script
// runtime holding the UI module's script image with the will-render event the test notes.
#include "Modules/UI/UIModule.h"
#include "Platform/Tarnix/Runtime.h"
#include "Runtime/Rendering/Cameras/CameraRegistration.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "Runtime/Threads/ThreadStackTop.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

#include <cstdlib>

void RegisterCanvasFrameScriptClasses();

int main(int argc, char** argv)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterGameCodeTypes();
        RegisterCameraTypes();
        RegisterShaderTypes();
        Mesh::RegisterClass();
        RegisterUITypes();
    }, [] {
        InitializeJobSystem();
        if (!Tarnix::Initialize())
            std::abort();
        RegisterCanvasFrameScriptClasses();
        // The script tables are built once after the images load, as the player's start-up
        // does, so what the test images lack is reported here and not inside a frame.
        GetCoreScriptingClasses();
    }, [] {
        ShutdownJobSystem();
        CleanupJobSystem();
    });
}
