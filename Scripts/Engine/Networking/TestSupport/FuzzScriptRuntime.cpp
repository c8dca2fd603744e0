/*
 * Starts the pieces a networking fuzz target needs in order: the thread's stack top, the object
 * model and its types, the script runtime, then the engine and networking script images.
 */
#include "Scripts/Engine/Networking/TestSupport/FuzzScriptRuntime.h"

#include "Platform/Tarnix/Image.h"
#include "Player/Export/BindAllInternalCalls.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Threads/ThreadStackTop.h"
#include "Scripts/Engine/EngineScriptImages.h"
#include "Scripts/Engine/Networking/NetworkingScripts.h"

void StartNetworkingScriptRuntime()
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    StartObjectModel([] {
        RegisterGameCodeTypes();
        RegisterMonoBehaviourType();
        RegisterMiscTypes();
    });
    // The order of the operands matters: the runtime is initialised only after the internal calls
    // were bound.
    if (!BindAllInternalCalls() || !MonoManager::InitializeScriptingRuntime("Data/Managed", "Data/Managed", 0, nullptr))
        __builtin_trap();
    RegisterEngineScriptImages();
    RegisterNetworkingScripts(Tarnix::Image::Create(kNetworkingImageFileName));
}
