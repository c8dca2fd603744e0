// The script-filter tests run as the other audio tests do (the engine's start-up order, the
// audio classes, behaviours and test filter components, the memory output), with the script
// runtime started over the script behaviours' test images and the script filters' test
// scripts. Their own program: ThreadSanitizer cannot follow the runtime's collector.

#include "Modules/Audio/AudioModuleRegistration.h"
#include "Modules/Audio/Public/AudioCustomFilterTestScripts.h"
#include "Modules/Audio/Public/AudioSourceTestSupport.h"
#include "Platform/Tarnix/Runtime.h"
#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Threads/ThreadStackTop.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "TestSupport/Scripting/MonoScriptTestTypes.h"
#include "TestSupport/Scripting/ScriptingTestSupport.h"

int main(int argc, char** argv)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterMiscTypes();
        RegisterGameCodeTypes();
        RegisterMonoBehaviourType();
        RegisterAudioTypes();
        RegisterAudioSourceTestTypes();
        ScriptingTest::RegisterScriptingNativeTestTypes();
        MonoTest::RegisterMonoNativeTestTypes();
    }, [] {
        GetBootConfigData().Set("audio-output", "memory");
        MonoTest::StartRuntimeWithMonoTestClasses();
        AudioFilterTest::RegisterAudioFilterTestScripts();
        Tarnix::RequireVerifiedMetadata("the script filters' test images");
    });
}
