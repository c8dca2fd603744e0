// libFuzzer target: every message body, and runs of the reader's own operations, read from
// hostile bytes through PackedIntReader (HostileBytes); a failure may only be the runtime's
// own exception. The script runtime starts as the player starts it. Built with TRELM_FUZZ; run
// by tools/fuzz.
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
#include "Scripts/Engine/Networking/Wire/HostileBytesTestSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    StartObjectModel([] {
        RegisterGameCodeTypes();
        RegisterMonoBehaviourType();
        RegisterMiscTypes();
    });
    if (!BindAllInternalCalls() || !MonoManager::InitializeScriptingRuntime("Data/Managed", "Data/Managed", 0, nullptr))
        __builtin_trap();
    RegisterEngineScriptImages();
    RegisterNetworkingScripts(Tarnix::Image::Create(kNetworkingImageFileName));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    TrelmEngine::Networking::HostileBytes::ReadHostileBytes(data, size);
    return 0;
}
