#include "Scripts/Engine/EngineScriptImages.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/EngineScriptsTestSupport.h"

#include "Platform/Tarnix/AppDomain.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/StackTraceHooks.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/CoreTableSlots.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingStackTrace.h"
#include "Runtime/ScriptingBackend/InternalCallList.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/StackTraceUtility.h"
#include "Scripts/Engine/Core/TrelmSynchronizationContext.h"
#include "Scripts/Engine/Core/TrelmLogWriter.h"
#include "Scripts/Engine/Core/UnhandledExceptionHandler.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace CoreScriptingClassSlot;

TEST(EngineScriptImagesTests, StartUpRegistersEveryListedInternalCallOnceInListOrder)
{
    const std::vector<std::string>& seen = EngineScriptsTest::GetRecorded().internalCallNames;
    ASSERT_EQ(kInternalCallCount, seen.size());
    for (size_t i = 0; i < kInternalCallCount; ++i)
        ASSERT_EQ(kInternalCallNames[i], seen[i]) << i;
    EXPECT_EQ(kInternalCallCount, std::set<std::string>(seen.begin(), seen.end()).size());
}

namespace
{
int s_ScriptsLoadedCalls = 0;
void CountScriptsLoaded() { ++s_ScriptsLoadedCalls; }

// The player's script start-up over the engine's assemblies: "TrelmEngine.dll" first, the core
// module with the fallback kind.
struct HostStartUp : ::testing::Test
{
    void SetUp() override
    {
        s_ScriptsLoadedCalls = 0;
        GlobalCallbacks::Get().ScriptsLoaded().Register(&CountScriptsLoaded);
        manager = TRELM_NEW(MonoManager, kMemScriptManager)(kMemScriptManager);
        dynamic_array<core::string> names(kMemTempAlloc);
        dynamic_array<int32_t> kinds(kMemTempAlloc);
        names.push_back(core::string("TrelmEngine.dll"));
        names.push_back(core::string("TrelmEngine.CoreModule.dll"));
        kinds.push_back(0);
        kinds.push_back(2);
        manager->SetAssemblies(names, kinds);
        TestLogCapture log;
        manager->AwakeFromLoad(0);
        for (const std::string& message : log.Messages())
            EXPECT_EQ(std::string::npos, message.find("Unable to find")) << message;
        GlobalCallbacks::Get().ScriptsLoaded().Unregister(&CountScriptsLoaded);
    }
    void TearDown() override { TRELM_DELETE(manager, kMemScriptManager); }
    MonoManager* manager = nullptr;
};
} // namespace

// Every required entry of the core table and the core library is found, so nothing reports a
// missing type or method, and the script side is prepared: the main thread's synchronisation
// context, the unhandled-exception handler, the stack-trace project folder, the wrapper classes
// of the native types.
TEST_F(HostStartUp, FindsTheWholeCoreTableAndPreparesTheScriptSide)
{
    ASSERT_TRUE(manager->IsScriptingReady());
    EXPECT_EQ(1, s_ScriptsLoadedCalls);

    // Null slots are exactly the optional entries not built: the optional classes present are
    // the built ones and the parents of built or pending ones and the classes of required methods.
    const std::set<size_t> presentOptional = {kAllocator, kBatchCullingContext, kBatchRendererCullingOutput, kBehaviour, kBounds,    kCamera,     kColor,    kColor32,   kComputeShader, kDisplay,
                                              kGameObject, kGradientColorKey, kLayerMask, kMatrix4x4, kPlane, kPlayableGraph, kPlayableHandle, kPlayableOutputHandle, kQuaternion, kRect, kRectInt,
                                              kRectOffset, kRenderer, kRenderTexture, kTexture, kTexture2D, kTrackedReference, kTrelmEventBase, kVector2, kVector2Int, kVector3, kVector3Int, kVector4,
                                              kYieldInstruction, kDefaultExecutionOrder, kExcludeFromObjectFactoryAttribute, kExcludeFromPresetAttribute,
                                              kExecuteAlways, kExecuteInEditMode, kHelpURLAttribute, kHideInInspector, kImageEffectAfterScale,
                                              kImageEffectOpaque, kImageEffectTransformsToLDR, kImageEffectUsesCommandBuffer, kCommandBuffer};
    const ScriptingClassTable& table = GetCoreScriptingClasses();
    for (size_t i = 0; i < table.GetCount(); ++i)
    {
        const bool expected = table.GetEntry(i).required || presentOptional.count(i) != 0;
        EXPECT_EQ(expected, table.GetSlots()[i] != nullptr) << i << " " << table.GetEntry(i).className;
    }
    EXPECT_EQ(TrelmEngine::Object::StaticClass(), table.GetClass(kObject));
    EXPECT_EQ(TrelmEngine::Transform::StaticClass(), table.GetClass(kTransform));

    EXPECT_EQ(TrelmEngine::TrelmSynchronizationContext::StaticClass(), Tarnix::SynchronizationContext::GetCurrent()->GetClass());
    EXPECT_NE(nullptr, TrelmEngine::UnhandledExceptionHandler::s_HandlerDelegate);
    core::string folder = VirtualFileSystem::GetCurrentDirectory();
    EXPECT_EQ(folder.empty() ? std::string() : std::string(folder.c_str()) + "/",
              Scripting::StringToCoreString(TrelmEngine::StackTraceUtility::GetProjectFolder()).c_str());
    EXPECT_EQ(&Scripting::ExtractStackTraceForLogMessage, GetStackTraceHooks().fillStackTrace);
    EXPECT_NE(nullptr, GetCoreTableSlots().extractStackTrace);
    EXPECT_EQ(table.GetMethod(kStackTraceUtility_ExtractStackTrace), GetCoreTableSlots().extractStackTrace);
    EXPECT_EQ(TrelmEngine::Transform::StaticClass(), manager->GetScriptingClassForRuntimeType(Transform::GetTypeStatic()->runtimeTypeIndex));
    EXPECT_EQ(Transform::GetTypeStatic(), manager->GetNativeTypeForClass(TrelmEngine::Transform::StaticClass()));
    // Asked of "TrelmEngine.dll", found in the core module.
    EXPECT_EQ(TrelmEngine::Transform::StaticClass(), manager->GetScriptingClass("TrelmEngine.dll", "TrelmEngine", "Transform"));

    // The start-up ran the class-library initialiser: the console writes to the engine log.
    EXPECT_FALSE(Scripting::IsPlaceholderMethod(table.GetMethod(kClassLibraryInitializer_Init)));
    EXPECT_EQ(TrelmEngine::TrelmLogWriter::StaticClass(), Tarnix::Console::GetOut()->GetClass());
}

// The engine's scripting check reaches the built method.
TEST_F(HostStartUp, ManagedCodeIsWorking)
{
    ScriptingInvocation check(GetCoreScriptingClasses().GetMethod(kScriptingUtility_IsManagedCodeWorking));
    ScriptingExceptionPtr exception = nullptr;
    for (int call = 0; call < 2; ++call)
        EXPECT_TRUE(check.InvokeBoolean(&exception));
    EXPECT_EQ(nullptr, exception);
}

// The bridge's exception text comes from the core module's stack-trace utility: the innermost
// exception's line, and the chain's traces innermost first, cleaned for the log.
TEST_F(HostStartUp, ExceptionTextOfTheLogComesFromTheStackTraceUtility)
{
    Tarnix::Exception* inner = Tarnix::Exception::FromName("System", "ArgumentException", "inner");
    Tarnix::Exception* outer = Tarnix::Exception::FromName("System", "InvalidOperationException", "outer");
    Tarnix::Collector::StoreReference(&inner->m_StackTrace, Tarnix::String::New("Game.Player:Hit ()"));
    Tarnix::Collector::StoreReference(&outer->m_StackTrace, Tarnix::String::New("  Game.Player:Update ()  "));
    Tarnix::Collector::StoreReference(&outer->m_InnerException, inner);
    ScriptingExceptionInfo info;
    Scripting::ExtractExceptionInfo(outer, info);
    EXPECT_EQ("ArgumentException: inner", std::string(info.message.c_str()));
    EXPECT_EQ("Game.Player:Hit ()\nRethrow as InvalidOperationException: outer\n  Game.Player:Update ()  \n", std::string(info.stackTrace.c_str()));
    EXPECT_EQ("Game.Player:Hit ()\nRethrow as InvalidOperationException: outer\nGame.Player:Update ()\n", std::string(info.processedStackTrace.c_str()));
}

// The input module's script class carries the four methods the engine calls every update,
// with the arguments the engine passes.
TEST_F(HostStartUp, InputModuleHasTheEngineCalledMethods)
{
    ScriptingClassPtr klass = Scripting::FindClassInAssembly("TrelmEngine.InputModule.dll", "TrelmEngineInternal.Input", "NativeInputSystem");
    ASSERT_NE(nullptr, klass);
    const struct
    {
        const char* name;
        int parameters;
    } methods[] = { { "ShouldRunUpdate", 2 }, { "NotifyDeviceDiscovered", 2 }, { "NotifyBeforeUpdate", 1 }, { "NotifyUpdate", 2 } };
    for (const auto& m : methods)
    {
        ScriptingMethodPtr method = Scripting::FindMethod(klass, m.name, -1);
        ASSERT_NE(nullptr, method) << m.name;
        EXPECT_FALSE(Scripting::IsPlaceholderMethod(method)) << m.name;
        EXPECT_EQ(m.parameters, Scripting::GetMethodParamCount(method)) << m.name;
    }
}
