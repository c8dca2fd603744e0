/*
 * Provides the engine side of the scripting tests: native types, script images built by hand, and
 * the two tables through which the engine finds script classes and methods.
 * RegisterScriptingEngineTestImages creates the images, fills the wrapper table and installs both
 * tables; the Install functions can be called again to restore them. The script methods read their
 * switches from the one ScriptSide and record their calls there, so a test sets a switch, triggers
 * the engine and reads the result. CompleteTestCoreModule fills the core image's gaps from the
 * engine's own table.
 */
#include "TestSupport/Scripting/ScriptingTestSupport.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/ClassFactory.h"
#include "Platform/Tarnix/ClassOf.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/CoreTableSlots.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/Core/TestClassIDs.h"

#include <cstring>
#include <string>

TRELM_IMPLEMENT_OBJECT_CLASS(ScriptedThing)
TRELM_IMPLEMENT_OBJECT_CLASS(ScriptedChild)
TRELM_IMPLEMENT_OBJECT_CLASS(UnscriptedThing)
TRELM_IMPLEMENT_OBJECT_CLASS(SelfScriptedThing)

namespace ScriptingTest
{
namespace
{
    // Indexed by runtime type index. An entry left null means the type has no script class of its
    // own, as with ScriptedChild and UnscriptedThing.
    ScriptingClassPtr s_WrapperClasses[::Object::kMaxRuntimeTypes];

    // Being noreturn lets callers end a switch case or a branch with it, without a break or a
    // return value.
    [[noreturn]] void ThrowFromScript(const char* what)
    {
        Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), what);
    }

    void NativeFail()
    {
        Scripting::RaiseArgumentException("bad value %d", 3);
    }

    // The call site spells out the parameter list, while the registration below uses the bare name
    // "Game.Native::Fail". Both must name the same call.
    Tarnix::InternalCallSite<void()> s_Fail("Game.Native::Fail()");
}

void NativeCaller::CallFailingNative()
{
    s_Fail();
}

void RegisterScriptingTestInternalCalls()
{
    AddInternalCall("Game.Native::Fail", reinterpret_cast<const void*>(&NativeFail));
}

// One object serves the whole program, so switches and counts stay as a test left them until they
// are reset.
ScriptSide& GetScriptSide()
{
    static ScriptSide s_Side;
    return s_Side;
}

// The call is counted and the context recorded before anything can go wrong, so a handler that
// throws or destroys its context still leaves both behind. Destruction comes before the throw, so
// the two switches can be combined. Normal and Empty both decline.
bool Debug::CallOverridenDebugHandler(Tarnix::Exception* exception, Tarnix::Object* context)
{
    (void)exception;
    ScriptSide& side = GetScriptSide();
    ++side.handlerCalls;
    side.lastHandlerContext = context;
    if (side.handlerDestroysContext)
        ::Object::DestroyObject(Scripting::GetNativePtrFromScriptWrapper(context));
    if (side.handler == Behaviour::Throw)
        ThrowFromScript("the handler fails");
    return side.handler == Behaviour::Accept;
}

Tarnix::String* StackTraceUtility::ExtractStackTrace()
{
    // The Throw case needs no break, since ThrowFromScript does not return. Accept has no meaning
    // of its own here and gives "A", as Normal does.
    switch (GetScriptSide().extractStackTrace)
    {
        case Behaviour::Throw: ThrowFromScript("no trace");
        case Behaviour::Empty: return Tarnix::String::New("");
        default: return Tarnix::String::New("A");
    }
}

// Marks the text so a test can see that it passed through here and with which flag. The trace "A"
// becomes "processed:A" when stripping is asked for, and "processed:A (not stripped)" when it is
// not.
Tarnix::String* StackTraceUtility::PostprocessStacktrace(Tarnix::String* trace, bool stripEngineInternalInformation)
{
    if (GetScriptSide().postprocess == Behaviour::Throw)
        ThrowFromScript("no postprocessing");
    std::string text = "processed:" + std::string(Scripting::StringToCoreString(trace).c_str());
    if (!stripEngineInternalInformation)
        text += " (not stripped)";
    return Tarnix::String::New(text.c_str());
}

// The cast is unchecked, so the object passed must be an exception. A message "ping failed" comes
// back as "Failure: ping failed", with a fixed one-line stack trace. When the switch is Throw,
// neither output is written.
void StackTraceUtility::ExtractStringFromExceptionInternal(Tarnix::Object* exception, Tarnix::String*& message, Tarnix::String*& stackTrace)
{
    if (GetScriptSide().extractException == Behaviour::Throw)
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), "no text");
    Tarnix::String* own = static_cast<Tarnix::Exception*>(exception)->GetMessage();
    std::string text = "Failure: " + std::string(Scripting::StringToCoreString(own).c_str());
    message = Tarnix::String::New(text.c_str());
    stackTrace = Tarnix::String::New("Game.Player:Update ()");
}

void SynchronizationContextScript::InitializeSynchronizationContext()
{
    ++GetScriptSide().synchronizationContextInits;
}

void CoreStackTraceUtility::SetProjectFolder(Tarnix::String* folder)
{
    // Keeps a copy of the text in a std::string, so it can be read after the script string is
    // gone.
    GetScriptSide().projectFolder = Scripting::StringToCoreString(folder).c_str();
}

void UnhandledExceptionHandlerScript::RegisterUECatcher()
{
    ++GetScriptSide().exceptionCatcherRegistrations;
}

// Each type takes its own offset from the shared base ID, and the parent ScriptedThing is
// registered before ScriptedChild. A new type needs an unused offset.
void RegisterScriptingNativeTestTypes()
{
    TypeManager& types = GetTypeManager();
    types.RegisterType(MakeObjectTypeRegistration<ScriptedThing>("ScriptedThing", "", "Tests", TestClassIDs::kScripting + 1));
    types.RegisterType(MakeObjectTypeRegistration<ScriptedChild>("ScriptedChild", "", "Tests", TestClassIDs::kScripting + 2));
    types.RegisterType(MakeObjectTypeRegistration<UnscriptedThing>("UnscriptedThing", "", "Tests", TestClassIDs::kScripting + 3));
    types.RegisterType(MakeObjectTypeRegistration<SelfScriptedThing>("SelfScriptedThing", "", "Tests", TestClassIDs::kScripting + 4));
}

// Needs a running runtime and native types that already have their runtime indices, because the
// wrapper table is filled by index at the end. The two installs come last, since they use classes
// built above them.
void RegisterScriptingEngineTestImages()
{
    using namespace Tarnix;
    Image* core = Image::Create("TrelmEngine.CoreModule.dll");
    ClassBuilder<EngineObject>(core, "TrelmEngine", "Object")
        .FieldAs("m_CachedPtr", &EngineObject::m_CachedPtr, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Private);
    ClassBuilder<TrelmException>(core, "TrelmEngine", "TrelmException");
    ClassBuilder<Debug>(core, "TrelmEngine", "Debug").Method("CallOverridenDebugHandler", &Debug::CallOverridenDebugHandler);
    ClassBuilder<NativeCaller>(core, "TrelmEngine", "NativeCaller").Method("CallFailingNative", &NativeCaller::CallFailingNative);
    ClassBuilder<SynchronizationContextScript>(core, "TrelmEngine", "TrelmSynchronizationContext")
        .Method("InitializeSynchronizationContext", &SynchronizationContextScript::InitializeSynchronizationContext)
        .Method("ExecuteTasks", &SynchronizationContextScript::ExecuteTasks);
    // Shares its namespace and name with the StackTraceUtility in "TrelmEngine.dll" below. Only
    // the image tells them apart: this one takes the project folder, the other produces the texts.
    ClassBuilder<CoreStackTraceUtility>(core, "TrelmEngine", "StackTraceUtility").Method("SetProjectFolder", &CoreStackTraceUtility::SetProjectFolder);
    Image* testsModule = Image::Create("TrelmEngine.TestsModule.dll");
    // The script name matches the native type ScriptedThing, but under a different namespace from
    // the core classes.
    ClassBuilder<ModuleScriptedThing>(testsModule, "TrelmEngine.Audio", "ScriptedThing");
    ClassBuilder<ModuleUnscriptedThing>(testsModule, "TrelmEngine", "UnscriptedThing");
    Image* engine = Image::Create("TrelmEngine.dll");
    ClassBuilder<UnhandledExceptionHandlerScript>(engine, "TrelmEngine", "UnhandledExceptionHandler")
        .Method("RegisterUECatcher", &UnhandledExceptionHandlerScript::RegisterUECatcher);
    // Out applies to the method added just before it, here marking the message and stack trace
    // parameters; parameter 0 is the exception.
    ClassBuilder<StackTraceUtility>(engine, "TrelmEngine", "StackTraceUtility")
        .Method("ExtractStackTrace", &StackTraceUtility::ExtractStackTrace)
        .Method("PostprocessStacktrace", &StackTraceUtility::PostprocessStacktrace)
        .Method("ExtractStringFromExceptionInternal", &StackTraceUtility::ExtractStringFromExceptionInternal)
        .Out(1)
        .Out(2);

    s_WrapperClasses[ScriptedThing::GetTypeStatic()->runtimeTypeIndex] = EngineObject::StaticClass();
    s_WrapperClasses[SelfScriptedThing::GetTypeStatic()->runtimeTypeIndex] = EngineObject::StaticClass();
    // The root type's own entry is never used.
    s_WrapperClasses[::Object::GetTypeStatic()->runtimeTypeIndex] = EngineObject::StaticClass();
    InstallTestWrapperClassTable();
    InstallTestCoreTableSlots();
}

void InstallTestWrapperClassTable()
{
    Scripting::SetScriptingClassTable(s_WrapperClasses, ::Object::kMaxRuntimeTypes);
}

// Looks each method up by name and parameter count, so a changed signature above needs its count
// changed here too. Slots not set here keep the defaults of CoreTableSlots, and the whole set
// replaces the one in force.
void InstallTestCoreTableSlots()
{
    CoreTableSlots slots;
    slots.objectClass = EngineObject::StaticClass();
    slots.callOverridenDebugHandler = Scripting::FindMethod(Debug::StaticClass(), "CallOverridenDebugHandler", 2);
    slots.extractStringFromExceptionInternal = Scripting::FindMethod(StackTraceUtility::StaticClass(), "ExtractStringFromExceptionInternal", 3);
    slots.postprocessStacktrace = Scripting::FindMethod(StackTraceUtility::StaticClass(), "PostprocessStacktrace", 2);
    slots.extractStackTrace = Scripting::FindMethod(StackTraceUtility::StaticClass(), "ExtractStackTrace", 0);
    SetCoreTableSlots(slots);
}

namespace
{
    const char* const kCoreModule = "TrelmEngine.CoreModule.dll";

    // Makes a bare class derived from the root object. It adds no fields, so both sizes are those
    // of the object itself.
    Tarnix::Class* CreateCoreClass(const char* nameSpace, const char* name, Tarnix::Class* declaring)
    {
        Tarnix::ClassDesc desc;
        desc.image = Tarnix::Image::Find(kCoreModule);
        desc.nameSpace = nameSpace;
        desc.name = name;
        desc.declaringClass = declaring;
        desc.parent = Tarnix::Object::StaticClass();
        desc.instanceSize = sizeof(Tarnix::Object);
        desc.nativeSize = sizeof(Tarnix::Object);
        return Tarnix::ClassFactory::Create(desc);
    }

    // The class an entry names, created (with its outer class) when the module lacks it. The
    // names live in the entry data, which is static.
    Tarnix::Class* FindOrCreateCoreClass(const char* nameSpace, const char* className)
    {
        if (Tarnix::Class* existing = CommonScriptingClasses::FindClass(kCoreModule, nameSpace, className))
            return existing;
        // A slash separates an outer class from a nested one: "Outer/Inner" is split into "Outer"
        // and "Inner".
        const char* slash = strchr(className, '/');
        if (slash == nullptr)
            return CreateCoreClass(nameSpace, className, nullptr);
        // The outer name is only a part of the entry's text and has no terminator of its own, so
        // it is copied into static storage that outlives this call. An outer class that is found
        // uses up no string.
        static std::string s_Outers[64];
        static int s_OuterCount = 0;
        std::string outerName(className, size_t(slash - className));
        Tarnix::Class* outer = CommonScriptingClasses::FindClass(kCoreModule, nameSpace, outerName.c_str());
        if (outer == nullptr && s_OuterCount < 64)
        {
            s_Outers[s_OuterCount] = outerName;
            outer = CreateCoreClass(nameSpace, s_Outers[s_OuterCount++].c_str(), nullptr);
        }
        // The nested class gets an empty namespace, because its outer class carries it. Its name
        // is the tail of the entry's text and needs no copy.
        return CreateCoreClass("", slash + 1, outer);
    }
}

// Walks the engine's core table and adds what the module lacks. Fixture runs this before every
// test; the lookups keep a class or method that is already there from being added twice.
void CompleteTestCoreModule()
{
    const ScriptingClassTable& table = GetCoreScriptingClasses();
    for (size_t i = 0; i < table.GetCount(); ++i)
    {
        const ScriptingClassTableEntry& entry = table.GetEntry(i);
        if (!entry.required)
            continue;
        // For an entry that names only a class, this call is the whole work. For a method entry it
        // also gives the class that the method is added to, which may have existed without that
        // method.
        Tarnix::Class* klass = FindOrCreateCoreClass(entry.nameSpace, entry.className);
        if (entry.kind == ScriptingClassTableEntry::kMethod &&
            CommonScriptingClasses::FindMethod(kCoreModule, entry.nameSpace, entry.className, entry.methodName) == nullptr)
            Tarnix::ClassFactory::AddMethod(klass, entry.methodName, Tarnix::MethodAttributes::Public | Tarnix::MethodAttributes::Static,
                                            Tarnix::GetClassType(Tarnix::ClassOf<void>()), nullptr, 0);
    }
}
} // namespace ScriptingTest
