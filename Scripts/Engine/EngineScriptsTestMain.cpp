// The engine script tests run inside the object model with the script runtime started as the
// player starts it (MonoManager::InitializeScriptingRuntime) and the engine's script images
// registered.
#include "Scripts/Engine/EngineScriptImages.h"
#include "Scripts/Engine/Animation/AnimationTestSupport.h"
#include "Scripts/Engine/EngineScriptsTestSupport.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/Runtime.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/SynchronizationContext.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ScriptingBackend/RegisterInternalCalls.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"
#include "Runtime/Threads/ThreadStackTop.h"

#include <cstdio>
#include <cstdlib>

namespace EngineScriptsTest
{
namespace
{
void RecordLogException(Tarnix::Exception* exception, Tarnix::Object*)
{
    GetRecorded().loggedExceptions.push_back(std::string(exception->GetClass()->GetName()) + ": " + ScriptingTest::Utf8(exception->GetMessage()));
}

void RecordLog(int32_t type, int32_t, Tarnix::String* message, Tarnix::Object* context)
{
    GetRecorded().loggedMessages.push_back(std::to_string(type) + "|" + ScriptingTest::Utf8(message) + "|" +
                                           (context != nullptr ? context->GetClass()->GetName() : "(null)"));
}

void RecordNativeHandler(Tarnix::String* type, Tarnix::String* message, Tarnix::String* trace)
{
    GetRecorded().nativeHandlerCalls.push_back(ScriptingTest::Utf8(type) + "|" + ScriptingTest::Utf8(message) + "|" + ScriptingTest::Utf8(trace));
}

void RecordConsoleWrite(Tarnix::String* text)
{
    GetRecorded().consoleWrites.push_back(ScriptingTest::Utf8(text));
}

void ObserveInternalCall(const char* name, const void*)
{
    GetRecorded().internalCallNames.push_back(name);
}
} // namespace

Recorded& GetRecorded()
{
    static Recorded s_Recorded;
    return s_Recorded;
}

void BindRecordingInternalCalls()
{
    AddInternalCallObserver(&ObserveInternalCall);
    BindInternalCall("TrelmEngine.DebugLogHandler::Internal_Log", reinterpret_cast<const void*>(&RecordLog));
    BindInternalCall("TrelmEngine.DebugLogHandler::Internal_LogException", reinterpret_cast<const void*>(&RecordLogException));
    BindInternalCall("TrelmEngine.UnhandledExceptionHandler::iOSNativeUnhandledExceptionHandler",
                     reinterpret_cast<const void*>(&RecordNativeHandler));
    BindInternalCall("TrelmEngine.TrelmLogWriter::WriteStringToTrelmLogImpl", reinterpret_cast<const void*>(&RecordConsoleWrite));
    BindPhysics2DRecordingCalls();
    BindPhysicsRecordingCalls();
    BindNotificationRecordingCalls();
    BindCubemapRecordingCalls();
    BindCullingGroupRecordingCalls();
    BindDisplayRecordingCalls();
    AnimationTest::BindAnimationTestCalls();
}
} // namespace EngineScriptsTest

int main(int argc, char** argv)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    return RunTestsInObjectModel(argc, argv, [] {}, [] {
        EngineScriptsTest::BindRecordingInternalCalls();
        if (!MonoManager::InitializeScriptingRuntime("Data/Managed", "Data/Managed", 0, nullptr))
            std::abort();
        RegisterEngineScriptImages();
        if (!Tarnix::VerifyMetadata() || Tarnix::VerifyInternalCallSites() != 0)
        {
            std::fprintf(stderr, "the engine script images failed the start-up checks\n");
            std::abort();
        }
    }, [] {
        // Lock records (runtime memory) are freed by the finaliser pump once their objects died:
        // the context installed at start-up goes, then the pump runs.
        Tarnix::SynchronizationContext::SetSynchronizationContext(nullptr);
        Tarnix::Collector::Collect();
        Tarnix::Finalizers::RunPending();
    });
}
