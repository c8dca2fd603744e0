#pragma once
// The scripting tests' engine side: native classes with and without script classes, the core
// module's script classes (TrelmEngine.Object, TrelmException, Debug) and the stack-trace
// utility, each with a switch a test sets for how it behaves.

#include "Platform/Tarnix/Exception.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

#include <string>

class ScriptedThing : public Object
{
    TRELM_DECLARE_OBJECT_CLASS(ScriptedThing, Object)
public:
    explicit ScriptedThing(MemLabelId label) : Object(label) {}
};

// Has no script class of its own: wrappers take ScriptedThing's.
class ScriptedChild : public ScriptedThing
{
    TRELM_DECLARE_OBJECT_CLASS(ScriptedChild, ScriptedThing)
public:
    explicit ScriptedChild(MemLabelId label) : ScriptedThing(label) {}
};

// No script class on its way to the root.
class UnscriptedThing : public Object
{
    TRELM_DECLARE_OBJECT_CLASS(UnscriptedThing, Object)
public:
    explicit UnscriptedThing(MemLabelId label) : Object(label) {}
};

// Makes its own script instance (as behaviour scripts do).
class SelfScriptedThing : public Object
{
    TRELM_DECLARE_OBJECT_CLASS(SelfScriptedThing, Object)
public:
    explicit SelfScriptedThing(MemLabelId label) : Object(label) {}
    bool CreatesOwnScriptObject() const override { return true; }
};

namespace ScriptingTest
{
// TrelmEngine.Object: the wrapper class; its first field is the native pointer.
class EngineObject : public Tarnix::Object
{
    TARNIX_CLASS(EngineObject, Tarnix::Object)
public:
    void* m_CachedPtr;
};

// The tests' module assembly ("TrelmEngine.TestsModule.dll"): ScriptedThing's class under
// "TrelmEngine.Audio", and an UnscriptedThing class that is no engine Object.
class ModuleScriptedThing : public EngineObject
{
    TARNIX_CLASS(ModuleScriptedThing, EngineObject)
};

class ModuleUnscriptedThing : public Tarnix::Object
{
    TARNIX_CLASS(ModuleUnscriptedThing, Tarnix::Object)
};

class TrelmException : public Tarnix::Exception
{
    TARNIX_CLASS(TrelmException, Tarnix::Exception)
};

enum class Behaviour
{
    Normal,   // handler: declines; utility: answers
    Accept,   // handler: takes the exception
    Throw,    // throws every time
    Empty     // utility: answers an empty text
};

struct ScriptSide
{
    Behaviour handler = Behaviour::Normal;
    Behaviour extractStackTrace = Behaviour::Normal;
    Behaviour postprocess = Behaviour::Normal;
    Behaviour extractException = Behaviour::Normal;
    int handlerCalls = 0;
    Tarnix::Object* lastHandlerContext = nullptr; // read only right after the call
    bool handlerDestroysContext = false;          // the handler destroys the context's engine object
    int synchronizationContextInits = 0;
    int exceptionCatcherRegistrations = 0;
    std::string projectFolder;
};
ScriptSide& GetScriptSide();

class Debug : public Tarnix::Object
{
    TARNIX_CLASS(Debug, Tarnix::Object)
public:
    static bool CallOverridenDebugHandler(Tarnix::Exception* exception, Tarnix::Object* context);
};

class StackTraceUtility : public Tarnix::Object
{
    TARNIX_CLASS(StackTraceUtility, Tarnix::Object)
public:
    static Tarnix::String* ExtractStackTrace();
    static Tarnix::String* PostprocessStacktrace(Tarnix::String* trace, bool stripEngineInternalInformation);
    static void ExtractStringFromExceptionInternal(Tarnix::Object* exception, Tarnix::String*& message, Tarnix::String*& stackTrace);
};

// The core module's side of the script start-up: the synchronisation context, the project
// folder of stack traces (the module's StackTraceUtility), and, in "TrelmEngine.dll", the
// unhandled-exception catcher. Each counts or records its call.
class SynchronizationContextScript : public Tarnix::Object
{
    TARNIX_CLASS(SynchronizationContextScript, Tarnix::Object)
public:
    static void InitializeSynchronizationContext();
    static void ExecuteTasks() {}
};

class CoreStackTraceUtility : public Tarnix::Object
{
    TARNIX_CLASS(CoreStackTraceUtility, Tarnix::Object)
public:
    static void SetProjectFolder(Tarnix::String* folder);
};

class UnhandledExceptionHandlerScript : public Tarnix::Object
{
    TARNIX_CLASS(UnhandledExceptionHandlerScript, Tarnix::Object)
public:
    static void RegisterUECatcher();
};

// Calls the internal call "Game.Native::Fail", which raises ArgumentException "bad value 3".
class NativeCaller : public Tarnix::Object
{
    TARNIX_CLASS(NativeCaller, Tarnix::Object)
public:
    static void CallFailingNative();
};

// Before the runtime initialises.
void RegisterScriptingTestInternalCalls();
// The script API's listed internal calls, watched by a recording observer (before the runtime
// initialises).
void RegisterListedInternalCalls();
// Registers the native test types (before type numbering).
void RegisterScriptingNativeTestTypes();
// Registers the script images and installs the wrapper classes and the core-table slots.
void RegisterScriptingEngineTestImages();
// The wrapper classes of the test types (tests that build their own restore them).
void InstallTestWrapperClassTable();
// Gives the test core module every required class and method of the core table that it lacks
// (metadata only: no bodies); optional ones stay absent. Start-up then finds the whole table.
void CompleteTestCoreModule();
// The core-table slots of the test images (tests clear and restore them).
void InstallTestCoreTableSlots();
} // namespace ScriptingTest
