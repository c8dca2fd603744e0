/*
 * Defines the script classes and the ScriptHost engine type that script tests run against, and
 * builds their metadata. StartRuntimeWithMonoTestClasses brings up the runtime and images, then
 * RegisterMonoTestClasses describes the classes to it by name. After that, Fixture makes a manager
 * over those images for each test and deletes it again. ScriptHost passes its serialization and
 * its release on to the managed reference it holds. The script bodies do little beyond counting,
 * throwing or destroying their host, so a test can see what a call led to.
 */
#include "TestSupport/Scripting/MonoScriptTestTypes.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/Runtime.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/StackTraceHooks.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "TestSupport/Scripting/MonoManagerTestSupport.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"
#include "Runtime/Scripting/ScriptingWrapperNativePtr.h"
#include "TestSupport/Scripting/ScriptingTestSupport.h"
#include "TestSupport/ScriptingBackend/ScriptingTestTypes.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "TestSupport/Core/TestClassIDs.h"
#include "Runtime/Utilities/Word.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <cstdlib>

TRELM_IMPLEMENT_OBJECT_CLASS(ScriptHost)

namespace
{
    // Sent to scripts with a ScriptHost as its data.
    MessageIdentifier s_ScriptHostTouchedMessage("OnScriptHostTouched", MessageIdentifier::kSendToScripts, ScriptHost::GetTypeStatic());
}

ScriptHost::~ScriptHost()
{
    // The same release as ReleaseManagedInstance. It has to happen in this body, while m_Ref still
    // exists: members are destroyed once the body ends.
    m_Ref.ReleaseInstance(*this);
}

// The order is the data layout: base fields, then the script reference, then the fields of the
// script instance. Reading and writing share this function, so moving a line changes both and no
// longer matches data written before.
template<class TransferFunction>
void ScriptHost::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    m_Ref.TransferScript(*this, transfer);
    m_Ref.TransferInstanceFields(*this, transfer);
}
TRELM_IMPLEMENT_SERIALIZE(ScriptHost)

namespace MonoTest
{
void TestManagedRef::ReportMissingScript(Object& host)
{
    (void)host;
    ++missingScriptReports;
}

// The format for the current script type gets the class name as its one argument. A type without a
// format gives an empty string, not an error.
core::string TestManagedRef::GetScriptErrorMessage() const
{
    const char* format = GetScriptTypeErrorFormat(GetScriptType());
    return format != nullptr ? FormatString(format, GetClassName().c_str()) : core::string(kMemString);
}

void RegisterMonoNativeTestTypes()
{
    // The ID is an offset from this test group's own base, so it must stay distinct from other
    // types registered on that base.
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<ScriptHost>("ScriptHost", "", "Tests", TestClassIDs::kMonoScript + 1));
}

// Runs while the instance is still being constructed, so whoever started the construction comes
// back to a host that is gone. The instance must be bound to its native object before its
// constructor runs, or there is no host to find here.
void HostDestroyingBehaviour::Ctor()
{
    ::Object::DestroyObject(Scripting::GetNativePtrFromScriptWrapper(this));
}

// Both counts belong to the class, not to an instance, so they carry over from one test to the
// next unless a test resets them.
int PlainStart::s_Constructed = 0;
int PlainStart::s_Pings = 0;

void PlainStart::Ctor()
{
    ++s_Constructed;
}

void PlainStart::Ping()
{
    ++s_Pings;
}

void PlainStart::DestroyHost()
{
    ::Object::DestroyObject(Scripting::GetNativePtrFromScriptWrapper(this));
}

void PlainStart::Fail()
{
    // Raises a different exception type from ThrowingBehaviour's constructor, so a failed call and
    // a failed construction can be told apart.
    Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "ping failed");
}

void ThrowingBehaviour::Ctor()
{
    Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), "constructor fails");
}

// The order matters. Internal calls are registered before the runtime initializes, images after
// it, and the classes last because RegisterMonoTestClasses looks its images up. A runtime that
// does not start aborts the program, as no test could run.
void StartRuntimeWithMonoTestClasses()
{
    ScriptingTest::RegisterScriptingTestInternalCalls();
    if (!Tarnix::Initialize())
        std::abort();
    ScriptingTest::RegisterScriptingTestImage();
    ScriptingTest::RegisterScriptingEngineTestImages();
    RegisterMonoTestClasses();
}

// Both images are found here, not created, so they must exist already. Base classes come before
// the classes derived from them; keep that order when adding one. Scripts are known by the strings
// given here, not by their C++ names.
void RegisterMonoTestClasses()
{
    using namespace Tarnix;
    Image* core = Image::Find("TrelmEngine.CoreModule.dll");
    ClassBuilder<MonoBehaviourScript>(core, "TrelmEngine", "MonoBehaviour");
    ClassBuilder<ScriptableObjectScript>(core, "TrelmEngine", "ScriptableObject");
    ClassBuilder<ScriptHostScript>(core, "TrelmEngine", "ScriptHost");

    Image* game = Image::Find(Tarnix::kGameImageFileName);
    // Start and Awake have empty bodies but are still listed, because a method that is not
    // registered here has no metadata to be found by.
    ClassBuilder<PlainStart>(game, "Game", "PlainStart")
        .Constructor<&PlainStart::Ctor>()
        .Method("Start", &PlainStart::Start)
        .Method("Awake", &PlainStart::Awake)
        .Method("Ping", &PlainStart::Ping)
        .Method("Fail", &PlainStart::Fail)
        .Method("NeedsArgument", &PlainStart::NeedsArgument)
        .Method("DestroyHost", &PlainStart::DestroyHost);
    ClassBuilder<CoroutineStart>(game, "Game", "CoroutineStart").Method("Start", &CoroutineStart::Start);
    ClassBuilder<CoroutineUpdate>(game, "Game", "CoroutineUpdate").Method("Update", &CoroutineUpdate::Update);
    ClassBuilder<UpdateWithInt>(game, "Game", "UpdateWithInt").Method("Update", &UpdateWithInt::Update);
    ClassBuilder<AudioFilter>(game, "Game", "AudioFilter").Method("OnAudioFilterRead", &AudioFilter::OnAudioFilterRead);
    ClassBuilder<AudioFilterNoInt>(game, "Game", "AudioFilterNoInt").Method("OnAudioFilterRead", &AudioFilterNoInt::OnAudioFilterRead);
    ClassBuilder<AudioFilterTwoFloats>(game, "Game", "AudioFilterTwoFloats").Method("OnAudioFilterRead", &AudioFilterTwoFloats::OnAudioFilterRead);
    ClassBuilder<StaticUpdate>(game, "Game", "StaticUpdate").Method("Update", &StaticUpdate::Update);
    ClassBuilder<BaseUpdate>(game, "Game", "BaseUpdate").Method("Update", &BaseUpdate::Update);
    ClassBuilder<DerivedUpdate>(game, "Game", "DerivedUpdate").Method("Update", &DerivedUpdate::Update);
    // Registers no method of its own, so an Update found for this class has to come from
    // BaseUpdate.
    ClassBuilder<InheritsUpdate>(game, "Game", "InheritsUpdate");
    ClassBuilder<AbstractBehaviour>(game, "Game", "AbstractBehaviour", TypeAttributes::Public | TypeAttributes::Abstract);
    ClassBuilder<NotAScript>(game, "Game", "NotAScript");
    ClassBuilder<Settings>(game, "Game", "Settings");
    ClassBuilder<ThrowingBehaviour>(game, "Game", "ThrowingBehaviour").Constructor<&ThrowingBehaviour::Ctor>();
    ClassBuilder<GlobalBehaviour>(game, "", "GlobalBehaviour");
    // The field names in the metadata are "count" and "label", without the C++ prefix.
    ClassBuilder<Counter>(game, "Game", "Counter").Field("count", &Counter::m_Count).Field("label", &Counter::m_Label);
    ClassBuilder<HostDestroyingBehaviour>(game, "Game", "HostDestroyingBehaviour").Constructor<&HostDestroyingBehaviour::Ctor>();
    ClassBuilder<BecameVisibleWithInt>(game, "Game", "BecameVisibleWithInt").Method("OnBecameVisible", &BecameVisibleWithInt::OnBecameVisible);
    ClassBuilder<PauseWithBool>(game, "Game", "PauseWithBool").Method("OnApplicationPause", &PauseWithBool::OnApplicationPause);
    ClassBuilder<PauseWithRefBool>(game, "Game", "PauseWithRefBool").Method("OnApplicationPause", &PauseWithRefBool::OnApplicationPause);
    // Its C++ signature is the same bool& as PauseWithRefBool's. Out(0) marks the first parameter
    // as out and is all that separates the two cases.
    ClassBuilder<PauseWithOutBool>(game, "Game", "PauseWithOutBool").Method("OnApplicationPause", &PauseWithOutBool::OnApplicationPause).Out(0);
    ClassBuilder<PauseWithInt>(game, "Game", "PauseWithInt").Method("OnApplicationPause", &PauseWithInt::OnApplicationPause);
    ClassBuilder<MessageTargets>(game, "Game", "MessageTargets")
        .Method("OnBecameVisible", &MessageTargets::OnBecameVisible)
        .Method("OnDidModifyMotion", &MessageTargets::OnDidModifyMotion)
        .Method("OnLevelWasLoaded", &MessageTargets::OnLevelWasLoaded)
        .Method("OnControllerColliderHit", &MessageTargets::OnControllerColliderHit);
    ClassBuilder<TouchedByHost>(game, "Game", "TouchedByHost").Method("OnScriptHostTouched", &TouchedByHost::OnScriptHostTouched);
    ClassBuilder<TouchedBySettings>(game, "Game", "TouchedBySettings").Method("OnScriptHostTouched", &TouchedBySettings::OnScriptHostTouched);
    ClassBuilder<FocusWithTwo>(game, "Game", "FocusWithTwo").Method("OnApplicationFocus", &FocusWithTwo::OnApplicationFocus);
}

void Fixture::SetUp()
{
    // Completing the test core module reads the core table's entries, which builds the table over
    // the module still incomplete: one "Unable to find" error per missing entry.
    TestLogCapture log;
    // Must come before the manager awakes, so that its start-up finds the required core classes
    // and methods.
    ScriptingTest::CompleteTestCoreModule();
    manager = NewManagerOverEngineAndGameAssemblies();
    manager->AwakeFromLoad(0);
    // The completed core module's stack-trace and exception-text methods have no bodies: logs
    // carry no traces here, and exceptions are described by the test utility's methods.
    SetStackTraceHooks({});
    // Done last, so the test's slots are the ones in force whatever the manager's start-up
    // installed.
    ScriptingTest::InstallTestCoreTableSlots();
}

// The manager goes first, then the test's slots and wrapper classes are put back, so that the next
// test starts from the same tables.
void Fixture::TearDown()
{
    TRELM_DELETE(manager, kMemScriptManager);
    ScriptingTest::InstallTestCoreTableSlots();
    ScriptingTest::InstallTestWrapperClassTable();
}
} // namespace MonoTest
