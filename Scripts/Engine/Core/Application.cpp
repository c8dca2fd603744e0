/*
 * Gives script code the application and cursor settings, the application's events and an ordered
 * list of before-render callbacks. Settings pass straight through to internal calls. For events,
 * the add and remove methods edit a delegate held in a static field, and a matching Call, Invoke
 * or Internal method later reads that field and runs it. Before-render callbacks live in a list
 * sorted by order and guarded by one lock; the list is made by the type initialiser, so each entry
 * point ensures that has run first. RegisterApplication binds all of it to script names.
 */
#include "Scripts/Engine/Core/Application.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/EventAccessors.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <mutex>
#include <new>

namespace TrelmEngine
{
namespace
{
using Tarnix::InternalCallSite;
using Tarnix::String;

// Each site is bound by the script signature in its string, and the C++ template type has to match
// it by hand. Those for Cursor are kept here too.
InternalCallSite<void(int32_t)> s_Quit("TrelmEngine.Application::Quit(System.Int32)");
InternalCallSite<bool()> s_GetIsPlaying("TrelmEngine.Application::get_isPlaying()");
InternalCallSite<int32_t()> s_GetPlatform("TrelmEngine.Application::get_platform()");
InternalCallSite<void(bool)> s_SetRunInBackground("TrelmEngine.Application::set_runInBackground(System.Boolean)");
InternalCallSite<String*()> s_GetDataPath("TrelmEngine.Application::get_dataPath()");
InternalCallSite<String*()> s_GetPersistentDataPath("TrelmEngine.Application::get_persistentDataPath()");
InternalCallSite<String*()> s_GetTrelmVersion("TrelmEngine.Application::get_trelmVersion()");
InternalCallSite<String*()> s_GetVersion("TrelmEngine.Application::get_version()");
InternalCallSite<String*()> s_GetCloudProjectId("TrelmEngine.Application::get_cloudProjectId()");
InternalCallSite<void(String*)> s_OpenURL("TrelmEngine.Application::OpenURL(System.String)");
InternalCallSite<void(int32_t)> s_SetTargetFrameRate("TrelmEngine.Application::set_targetFrameRate(System.Int32)");
InternalCallSite<bool()> s_GetCursorVisible("TrelmEngine.Cursor::get_visible()");
InternalCallSite<void(bool)> s_SetCursorVisible("TrelmEngine.Cursor::set_visible(System.Boolean)");
InternalCallSite<CursorLockMode()> s_GetLockState("TrelmEngine.Cursor::get_lockState()");
InternalCallSite<void(CursorLockMode)> s_SetLockState("TrelmEngine.Cursor::set_lockState(TrelmEngine.CursorLockMode)");

// The before-render list's lock. A native lock rather than the list object's own: the list lives
// for the whole run, and an object lock's record would outlive the runtime. Recursive: a callback
// may add or remove blocks.
std::recursive_mutex s_OrderBlocksLock;

// What a callback raises goes on to the caller.
void InvokeDelegate(Tarnix::MulticastDelegate* handler, void* const* arguments)
{
    // A null handler is an event with no subscribers, which is normal, so callers pass on whatever
    // they read without a test. The null second argument asks for no exception to be captured.
    if (handler != nullptr)
        handler->Invoke(arguments, nullptr);
}
} // namespace

// Runs as the type initialiser. The list is a collected object held by a static field, so it is
// stored through the collector to be known as a reference and kept alive.
void BeforeRenderCallbacks::Cctor()
{
    auto* blocks = Tarnix::List<OrderBlock>::New();
    if (blocks == nullptr)
        throw std::bad_alloc();
    Tarnix::Collector::StoreReference(&s_OrderBlocks, blocks);
}

// Keeps the list sorted by ascending order, with later registrations after earlier ones of the
// same order. With orders 0, 10, 10, 20, a new 10 passes the first three and goes in at index 3,
// before 20. Nothing looks for duplicates: a callback registered twice is called twice.
void BeforeRenderCallbacks::Register(int32_t order, BeforeRenderCallback* callback)
{
    // Has to precede the read of s_OrderBlocks below, which is null until the type initialiser has
    // stored the list.
    StaticClass()->EnsureInitialized();
    std::lock_guard<std::recursive_mutex> lock(s_OrderBlocksLock);
    Tarnix::List<OrderBlock>* blocks = s_OrderBlocks;
    int32_t index = 0;
    while (index < blocks->Count() && (*blocks)[index].order <= order)
        ++index;
    blocks->Insert(index, OrderBlock{order, callback});
}

// Removes all blocks holding this delegate, whatever their order, and does nothing when there are
// none. Blocks are matched by the delegate's address.
void BeforeRenderCallbacks::Unregister(BeforeRenderCallback* callback)
{
    StaticClass()->EnsureInitialized();
    std::lock_guard<std::recursive_mutex> lock(s_OrderBlocksLock);
    Tarnix::List<OrderBlock>* blocks = s_OrderBlocks;
    // Goes from the end because RemoveAt moves later blocks down. With matches at 1 and 2,
    // removing 2 first leaves 1 in place; going forward, removing 1 would move the other match to
    // 1 while the index went on to 2.
    for (int32_t index = blocks->Count() - 1; index >= 0; --index)
        if ((*blocks)[index].callback == callback)
            blocks->RemoveAt(index);
}

// Calls the blocks in list order. An exception from a callback leaves at once, so the blocks after
// it don't run in this round; the guard still releases the lock.
void BeforeRenderCallbacks::Invoke()
{
    // Rendering may start before anything was registered; this makes the empty list, and the loop
    // then does nothing.
    StaticClass()->EnsureInitialized();
    // Held while the callbacks run, so Register or Unregister on another thread waits for the
    // whole round. The same thread may enter again because the lock is recursive.
    std::lock_guard<std::recursive_mutex> lock(s_OrderBlocksLock);
    Tarnix::List<OrderBlock>* blocks = s_OrderBlocks;
    // The count is read again each step: a callback may add or remove blocks.
    for (int32_t index = 0; index < blocks->Count(); ++index)
        InvokeDelegate((*blocks)[index].callback, nullptr);
}

void Application::Quit(int32_t exitCode) { s_Quit(exitCode); }
bool Application::GetIsPlaying() { return s_GetIsPlaying(); }
int32_t Application::GetPlatform() { return s_GetPlatform(); }
void Application::SetRunInBackground(bool value) { s_SetRunInBackground(value); }
String* Application::GetDataPath() { return s_GetDataPath(); }
String* Application::GetPersistentDataPath() { return s_GetPersistentDataPath(); }
String* Application::GetTrelmVersion() { return s_GetTrelmVersion(); }
String* Application::GetVersion() { return s_GetVersion(); }
String* Application::GetCloudProjectId() { return s_GetCloudProjectId(); }
void Application::OpenURL(String* url) { s_OpenURL(url); }
void Application::SetTargetFrameRate(int32_t framesPerSecond) { s_SetTargetFrameRate(framesPerSecond); }

// Each pair below edits one static field, and the method that fires the event reads that same
// field. A new event needs all of these together: the field, the pair, the firing method and their
// registrations.
void Application::AddLowMemory(LowMemoryCallback* handler) { AddEventHandler(s_LowMemory, handler); }
void Application::RemoveLowMemory(LowMemoryCallback* handler) { RemoveEventHandler(s_LowMemory, handler); }
void Application::AddLogMessageReceived(LogCallback* handler) { AddEventHandler(s_LogCallbackHandler, handler); }
void Application::RemoveLogMessageReceived(LogCallback* handler) { RemoveEventHandler(s_LogCallbackHandler, handler); }
void Application::AddLogMessageReceivedThreaded(LogCallback* handler) { AddEventHandler(s_LogCallbackHandlerThreaded, handler); }
void Application::RemoveLogMessageReceivedThreaded(LogCallback* handler) { RemoveEventHandler(s_LogCallbackHandlerThreaded, handler); }
void Application::AddFocusChanged(FocusChangedCallback* handler) { AddEventHandler(s_FocusChanged, handler); }
void Application::RemoveFocusChanged(FocusChangedCallback* handler) { RemoveEventHandler(s_FocusChanged, handler); }
void Application::AddWantsToQuit(WantsToQuitCallback* handler) { AddEventHandler(s_WantsToQuit, handler); }
void Application::RemoveWantsToQuit(WantsToQuitCallback* handler) { RemoveEventHandler(s_WantsToQuit, handler); }
void Application::AddQuitting(QuittingCallback* handler) { AddEventHandler(s_Quitting, handler); }
void Application::RemoveQuitting(QuittingCallback* handler) { RemoveEventHandler(s_Quitting, handler); }

void Application::CallLowMemory() { InvokeDelegate(ReadEventHandler(s_LowMemory), nullptr); }

// The threaded handlers get every message, the plain ones just those logged on the main thread. A
// handler added to both events therefore sees a main-thread message twice, first through the plain
// event. If a plain handler raises, the threaded ones are not reached.
void Application::CallLogCallback(String* message, String* stackTrace, LogType type, bool invokedOnMainThread)
{
    // Objects go in as the pointer itself, values as the address of the value, hence &type. It
    // points at the parameter, which outlives both calls.
    void* arguments[] = {message, stackTrace, &type};
    if (invokedOnMainThread)
        InvokeDelegate(ReadEventHandler(s_LogCallbackHandler), arguments);
    InvokeDelegate(ReadEventHandler(s_LogCallbackHandlerThreaded), arguments);
}

// Asks each subscriber in turn whether quitting is fine, and the first false settles it. If the
// members raise, return true and return false in that order, the exception is logged, the second
// agrees and the third makes the result false; a fourth would not be asked.
bool Application::Internal_ApplicationWantsToQuit()
{
    WantsToQuitCallback* handler = ReadEventHandler(s_WantsToQuit);
    // Nobody subscribed means nobody objects.
    if (handler == nullptr)
        return true;
    // Members are invoked one at a time because invoking a multicast delegate as a whole gives
    // back just the last member's result, which would hide an earlier refusal.
    const int32_t count = handler->GetInvocationCount();
    for (int32_t index = 0; index < count; ++index)
    {
        auto* member = static_cast<Tarnix::MulticastDelegate*>(handler->GetInvocation(index));
        Tarnix::Exception* exception = nullptr;
        // Passing an address captures the exception here, unlike InvokeDelegate, which lets it
        // through. One failing handler thus can't keep the others from being asked.
        Tarnix::Object* result = member->Invoke(nullptr, &exception);
        if (exception != nullptr)
        {
            Debug::LogException(exception);
            // A handler that raised gave no answer, so it doesn't block the quit.
            continue;
        }
        // The bool comes back boxed. A null result is taken as agreement, and testing for it first
        // keeps UnboxAs from being given null.
        if (result != nullptr && !Tarnix::UnboxAs<bool>(result))
            return false;
    }
    return true;
}

// Unlike the question above, this runs the handlers as one delegate, so an exception from one goes
// to the caller and ends the round.
void Application::Internal_ApplicationQuit() { InvokeDelegate(ReadEventHandler(s_Quitting), nullptr); }

void Application::InvokeOnBeforeRender() { BeforeRenderCallbacks::Invoke(); }

void Application::InvokeFocusChanged(bool focus)
{
    // focus is a value, so its address goes into the array; the parameter stays alive until the
    // handlers return.
    void* arguments[] = {&focus};
    InvokeDelegate(ReadEventHandler(s_FocusChanged), arguments);
}

bool Cursor::GetVisible() { return s_GetCursorVisible(); }
void Cursor::SetVisible(bool visible) { s_SetCursorVisible(visible); }
CursorLockMode Cursor::GetLockState() { return s_GetLockState(); }
void Cursor::SetLockState(CursorLockMode mode) { s_SetLockState(mode); }

void RegisterApplication(Tarnix::Image* core)
{
    using namespace Tarnix;
    using RegistrationHelpers::kStaticClass;
    using RegistrationHelpers::kPrivateStatic;
    using RegistrationHelpers::kAccessor;
    // The delegate types are nested in Application on the script side, so they need nested
    // visibility rather than plain Public.
    constexpr uint32_t kDelegate = TypeAttributes::NestedPublic | TypeAttributes::Sealed;
    // Done in two steps because of a circular need: the delegates require Application as their
    // enclosing class, while its fields and methods use the delegate types. The class is made
    // first, then the delegates, and Extend adds the members.
    Class* application = ClassBuilder<Application>(core, "TrelmEngine", "Application", kStaticClass).Get();
    ClassBuilder<LowMemoryCallback>(application, "LowMemoryCallback", kDelegate);
    ClassBuilder<LogCallback>(application, "LogCallback", kDelegate);
    ClassBuilder<FocusChangedCallback>(application, "FocusChangedCallback", kDelegate);
    ClassBuilder<WantsToQuitCallback>(application, "WantsToQuitCallback", kDelegate);
    ClassBuilder<QuittingCallback>(application, "QuittingCallback", kDelegate);
    // Some fields have script names without the "s_" of the C++ side, such as "lowMemory" for
    // s_LowMemory. Static<...> selects between the two Quit overloads by signature.
    ClassBuilder<Application>::Extend(application)
        .StaticField("lowMemory", &Application::s_LowMemory, kPrivateStatic)
        .StaticField("s_LogCallbackHandler", &Application::s_LogCallbackHandler, kPrivateStatic)
        .StaticField("s_LogCallbackHandlerThreaded", &Application::s_LogCallbackHandlerThreaded, kPrivateStatic)
        .StaticField("focusChanged", &Application::s_FocusChanged, kPrivateStatic)
        .StaticField("wantsToQuit", &Application::s_WantsToQuit, kPrivateStatic)
        .StaticField("quitting", &Application::s_Quitting, kPrivateStatic)
        .Method("Quit", RegistrationHelpers::Static<void(int32_t)>(&Application::Quit))
        .Method("Quit", RegistrationHelpers::Static<void()>(&Application::Quit))
        .Method("get_isPlaying", &Application::GetIsPlaying, kAccessor)
        .Method("get_isEditor", &Application::GetIsEditor, kAccessor)
        .Method("get_platform", &Application::GetPlatform, kAccessor)
        .Method("set_runInBackground", &Application::SetRunInBackground, kAccessor)
        .Method("get_dataPath", &Application::GetDataPath, kAccessor)
        .Method("get_persistentDataPath", &Application::GetPersistentDataPath, kAccessor)
        .Method("get_trelmVersion", &Application::GetTrelmVersion, kAccessor)
        .Method("get_version", &Application::GetVersion, kAccessor)
        .Method("get_cloudProjectId", &Application::GetCloudProjectId, kAccessor)
        .Method("OpenURL", &Application::OpenURL)
        .Method("set_targetFrameRate", &Application::SetTargetFrameRate, kAccessor)
        .Method("add_lowMemory", &Application::AddLowMemory, kAccessor)
        .Method("remove_lowMemory", &Application::RemoveLowMemory, kAccessor)
        .Method("add_logMessageReceived", &Application::AddLogMessageReceived, kAccessor)
        .Method("remove_logMessageReceived", &Application::RemoveLogMessageReceived, kAccessor)
        .Method("add_logMessageReceivedThreaded", &Application::AddLogMessageReceivedThreaded, kAccessor)
        .Method("remove_logMessageReceivedThreaded", &Application::RemoveLogMessageReceivedThreaded, kAccessor)
        .Method("add_focusChanged", &Application::AddFocusChanged, kAccessor)
        .Method("remove_focusChanged", &Application::RemoveFocusChanged, kAccessor)
        .Method("add_wantsToQuit", &Application::AddWantsToQuit, kAccessor)
        .Method("remove_wantsToQuit", &Application::RemoveWantsToQuit, kAccessor)
        .Method("add_quitting", &Application::AddQuitting, kAccessor)
        .Method("remove_quitting", &Application::RemoveQuitting, kAccessor)
        .Method("CallLowMemory", &Application::CallLowMemory, RegistrationHelpers::kInternal)
        .Method("CallLogCallback", &Application::CallLogCallback, RegistrationHelpers::kInternal)
        .Method("Internal_ApplicationWantsToQuit", &Application::Internal_ApplicationWantsToQuit, RegistrationHelpers::kInternal)
        .Method("Internal_ApplicationQuit", &Application::Internal_ApplicationQuit, RegistrationHelpers::kInternal)
        .Method("InvokeOnBeforeRender", &Application::InvokeOnBeforeRender, RegistrationHelpers::kInternal)
        .Method("InvokeFocusChanged", &Application::InvokeFocusChanged, RegistrationHelpers::kInternal);

    // The same two steps as for Application: OrderBlock is nested in this class, and the class's
    // static list has OrderBlock as its element type.
    Class* callbacks = ClassBuilder<BeforeRenderCallbacks>(core, "TrelmEngine", "BeforeRenderCallbacks", kStaticClass).Get();
    // The layout is sequential, so the fields are to be registered in the order the struct
    // declares them.
    ClassBuilder<OrderBlock>(callbacks, "OrderBlock", TypeAttributes::NestedPublic | TypeAttributes::SequentialLayout | TypeAttributes::Sealed)
        .Field("order", &OrderBlock::order, FieldAttributes::Public)
        .Field("callback", &OrderBlock::callback, FieldAttributes::Public);
    // TypeInitializer is what ties Cctor to EnsureInitialized; without it s_OrderBlocks would stay
    // null and the first Register would fail.
    ClassBuilder<BeforeRenderCallbacks>::Extend(callbacks)
        .StaticField("s_OrderBlocks", &BeforeRenderCallbacks::s_OrderBlocks, kPrivateStatic)
        .TypeInitializer<&BeforeRenderCallbacks::Cctor>()
        .Method("Register", &BeforeRenderCallbacks::Register)
        .Method("Unregister", &BeforeRenderCallbacks::Unregister)
        .Method("Invoke", &BeforeRenderCallbacks::Invoke);

    // The enum comes before Cursor, whose lock state accessors have it in their signatures.
    ClassBuilder<CursorLockMode>(core, "TrelmEngine", "CursorLockMode");
    ClassBuilder<Cursor>(core, "TrelmEngine", "Cursor", kStaticClass)
        .Method("get_visible", &Cursor::GetVisible, kAccessor)
        .Method("set_visible", &Cursor::SetVisible, kAccessor)
        .Method("get_lockState", &Cursor::GetLockState, kAccessor)
        .Method("set_lockState", &Cursor::SetLockState, kAccessor);
}
} // namespace TrelmEngine
