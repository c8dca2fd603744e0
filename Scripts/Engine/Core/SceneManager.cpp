/*
 * Gives scripts access to scenes: querying one, loading by name or build index, moving objects
 * between them and hearing about changes. A Scene is only an integer handle, so its queries go to
 * the engine each time. The load overloads narrow down to one internal call, which takes a name or
 * an index and a flag telling an immediate load from an asynchronous one. In the other direction
 * the Internal_ methods take an event's values and run the subscribers held in SceneManager's
 * static fields. RegisterSceneManagement publishes the types and methods to the script runtime.
 */
#include "Scripts/Engine/Core/SceneManager.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/AsyncOperation.h"
#include "Scripts/Engine/Core/BoxedValueEquals.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/EventAccessors.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"


namespace TrelmEngine
{
namespace SceneManagement
{
namespace
{
using Tarnix::InternalCallSite;
// A one-byte boolean for the load call's last argument; the caller converts to 1 or 0 explicitly.
typedef unsigned char NativeBool;

// The Scene queries take the bare handle, not the struct, whereas the _Injected calls further down
// take a pointer to a whole Scene.
InternalCallSite<bool(int32_t)> s_IsValid("TrelmEngine.SceneManagement.Scene::IsValidInternal(System.Int32)");
InternalCallSite<Tarnix::String*(int32_t)> s_GetName("TrelmEngine.SceneManagement.Scene::GetNameInternal(System.Int32)");
InternalCallSite<bool(int32_t)> s_GetIsLoaded("TrelmEngine.SceneManagement.Scene::GetIsLoadedInternal(System.Int32)");
InternalCallSite<int32_t(int32_t)> s_GetRootCount("TrelmEngine.SceneManagement.Scene::GetRootCountInternal(System.Int32)");
InternalCallSite<void(int32_t, Tarnix::Object*)> s_GetRootGameObjects(
    "TrelmEngine.SceneManagement.Scene::GetRootGameObjectsInternal(System.Int32,System.Object)");
InternalCallSite<int32_t()> s_GetSceneCount("TrelmEngine.SceneManagement.SceneManager::get_sceneCount()");
InternalCallSite<void(Scene*)> s_GetActiveScene(
    "TrelmEngine.SceneManagement.SceneManager::GetActiveScene_Injected(TrelmEngine.SceneManagement.Scene&)");
InternalCallSite<void(int32_t, Scene*)> s_GetSceneAt(
    "TrelmEngine.SceneManagement.SceneManager::GetSceneAt_Injected(System.Int32,TrelmEngine.SceneManagement.Scene&)");
InternalCallSite<AsyncOperation*(Tarnix::String*, int32_t, LoadSceneParameters*, NativeBool)> s_LoadSceneAsyncNameIndexInternal(
    "TrelmEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal_Injected(System.String,System.Int32,"
    "TrelmEngine.SceneManagement.LoadSceneParameters&,System.Boolean)");
InternalCallSite<void(GameObject*, Scene*)> s_MoveGameObjectToScene(
    "TrelmEngine.SceneManagement.SceneManager::MoveGameObjectToScene_Injected(TrelmEngine.GameObject,TrelmEngine.SceneManagement.Scene&)");

// Build index that goes with a load by name. A load by index does the reverse and passes a null
// name with the real index.
constexpr int32_t kByName = -1;

// Every handler runs: one that throws is logged with its stack trace and the next one runs, so
// one faulty subscriber does not keep the scene from the others.
template<class Handler>
void Raise(Handler*& field, void* const* arguments)
{
    // The field is read once, and the null test, the count and the loop all use this local. A
    // subscriber that changes the event while it is being raised replaces the field, not the
    // delegate being walked here.
    Handler* handler = ReadEventHandler(field);
    if (handler == nullptr)
        return;
    const int32_t count = handler->GetInvocationCount();
    for (int32_t index = 0; index < count; ++index)
    {
        auto* member = static_cast<Tarnix::MulticastDelegate*>(handler->GetInvocation(index));
        // Declared inside the loop so that it starts as null for each subscriber; otherwise one
        // failure would be logged again after later subscribers that succeeded.
        Tarnix::Exception* exception = nullptr;
        // With an exception slot supplied, a throw in the subscriber comes back as a value instead
        // of leaving the loop.
        member->Invoke(arguments, &exception);
        if (exception != nullptr)
            Debug::LogException(exception);
    }
}

// Marked noreturn because the raise does not come back, so code after a call to it can rely on the
// check having passed.
[[noreturn]] void RaiseArgument(const char* message)
{
    Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), message);
}
} // namespace

// Sets both fields, so nothing is left over from whatever the value held before. The one-argument
// form means no separate local physics.
void LoadSceneParameters::Ctor(LoadSceneMode mode)
{
    loadSceneMode = mode;
    localPhysicsMode = LocalPhysicsMode::None;
}

bool Scene::IsValid() const { return s_IsValid(m_Handle); }
Tarnix::String* Scene::GetName() const { return s_GetName(m_Handle); }
bool Scene::GetIsLoaded() const { return s_GetIsLoaded(m_Handle); }
int32_t Scene::GetRootCount() const { return s_GetRootCount(m_Handle); }

// Builds a temporary list, lets the list overload do the checks and the fill, then copies into an
// array of exact length. An invalid scene, or one not loaded outside play mode, therefore raises
// from that overload, after the list has been allocated.
Tarnix::ArrayOf<GameObject*>* Scene::GetRootGameObjects() const
{
    auto* roots = Tarnix::List<GameObject*>::New(GetRootCount());
    if (roots == nullptr)
        Tarnix::RaiseNew(Tarnix::OutOfMemoryException::StaticClass(), "Out of memory.");
    GetRootGameObjects(roots);
    // Sized from what the list really holds, not from the root count read earlier. Three filled
    // entries give an array of length 3, and a scene without roots gives an empty array, not null.
    auto* result = Tarnix::ArrayOf<GameObject*>::New(roots->Count());
    if (result == nullptr)
        Tarnix::RaiseNew(Tarnix::OutOfMemoryException::StaticClass(), "Out of memory.");
    // References go into the array through the collector's store function rather than by plain
    // assignment, so that the collector is told about them.
    for (int32_t index = 0; index < roots->Count(); ++index)
        Tarnix::Collector::StoreReference(&result->Data()[index], (*roots)[index]);
    return result;
}

// Refills a list owned by the caller, which can be reused between calls to save allocations.
// Capacity only grows: with 10 roots, a list with room for 4 is raised to 10, while one with room
// for 16 stays as it is.
void Scene::GetRootGameObjects(Tarnix::List<GameObject*>* rootGameObjects) const
{
    if (rootGameObjects == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
    const int32_t rootCount = GetRootCount();
    // The native fill writes into the list's storage and relies on this capacity.
    if (rootGameObjects->Capacity() < rootCount)
        rootGameObjects->SetCapacity(rootCount);
    // Clearing comes before the scene checks, so the caller's old entries are gone even when one
    // of those checks raises.
    rootGameObjects->Clear();
    // Tested before the loaded state so that an invalid handle gets its own message.
    if (!IsValid())
        RaiseArgument("The scene is invalid.");
    // Applies only outside play mode. While playing, a valid scene that is not loaded passes this
    // check and continues with whatever root count it reported.
    if (!Application::GetIsPlaying() && !GetIsLoaded())
        RaiseArgument("The scene is not loaded.");
    // With no roots the list is already correct, being empty, and the engine call is skipped.
    if (rootCount == 0)
        return;
    s_GetRootGameObjects(m_Handle, rootGameObjects);
}

bool Scene::Equals(Tarnix::Object* other) const { return EqualsBoxedValue(*this, other); }

int32_t SceneManager::GetSceneCount() { return s_GetSceneCount(); }

Scene SceneManager::GetActiveScene()
{
    // Starts with handle 0, the same value a failed load returns, and the engine overwrites it
    // through the pointer. GetSceneAt follows the same pattern and does not check its index here.
    Scene scene{0};
    s_GetActiveScene(&scene);
    return scene;
}

Scene SceneManager::GetSceneAt(int32_t index)
{
    Scene scene{0};
    s_GetSceneAt(index, &scene);
    return scene;
}

Scene SceneManager::LoadScene(Tarnix::String* sceneName) { return LoadScene(sceneName, LoadSceneParameters{}); }

// Brace initialisation fills the two fields directly, in declaration order, and gives the same
// values as the LoadSceneParameters constructor for that mode.
Scene SceneManager::LoadScene(Tarnix::String* sceneName, LoadSceneMode mode) { return LoadScene(sceneName, LoadSceneParameters{mode, LocalPhysicsMode::None}); }

Scene SceneManager::LoadScene(int32_t sceneBuildIndex) { return LoadScene(sceneBuildIndex, LoadSceneParameters{}); }

namespace
{
// A load that did not start added no scene: the last loaded scene would be some other one.
Scene LoadNow(Tarnix::String* sceneName, int32_t sceneBuildIndex, LoadSceneParameters parameters)
{
    // The final true asks for completion by the next frame, which separates LoadScene from
    // LoadSceneAsync. The returned operation serves only as a sign that the load started.
    if (SceneManager::LoadSceneAsyncNameIndexInternal(sceneName, sceneBuildIndex, parameters, true) == nullptr)
        return Scene{0};
    // Takes the scene that was just added to be the last in the engine's list: with a count of 3,
    // that is index 2.
    return SceneManager::GetSceneAt(SceneManager::GetSceneCount() - 1);
}
} // namespace

Scene SceneManager::LoadScene(Tarnix::String* sceneName, LoadSceneParameters parameters) { return LoadNow(sceneName, kByName, parameters); }

Scene SceneManager::LoadScene(int32_t sceneBuildIndex, LoadSceneParameters parameters) { return LoadNow(nullptr, sceneBuildIndex, parameters); }

AsyncOperation* SceneManager::LoadSceneAsync(Tarnix::String* sceneName) { return LoadSceneAsync(sceneName, LoadSceneParameters{}); }

// Differs from LoadScene by name only in the final false and in handing the operation back, so the
// caller can follow the load. A null operation is returned as it is.
AsyncOperation* SceneManager::LoadSceneAsync(Tarnix::String* sceneName, LoadSceneParameters parameters)
{
    return LoadSceneAsyncNameIndexInternal(sceneName, kByName, parameters, false);
}

AsyncOperation* SceneManager::LoadSceneAsync(Tarnix::String* sceneName, LoadSceneMode mode)
{
    return LoadSceneAsync(sceneName, LoadSceneParameters{mode, LocalPhysicsMode::None});
}

AsyncOperation* SceneManager::LoadSceneAsync(int32_t sceneBuildIndex) { return LoadSceneAsync(sceneBuildIndex, LoadSceneParameters{}); }

AsyncOperation* SceneManager::LoadSceneAsync(int32_t sceneBuildIndex, LoadSceneParameters parameters)
{
    return LoadSceneAsyncNameIndexInternal(nullptr, sceneBuildIndex, parameters, false);
}

// Every load in this class, by name or index, immediate or not, passes through here. The
// parameters are a by-value copy whose address is lent to the engine for the length of the call.
AsyncOperation* SceneManager::LoadSceneAsyncNameIndexInternal(Tarnix::String* sceneName, int32_t sceneBuildIndex,
                                                              LoadSceneParameters parameters, bool mustCompleteNextFrame)
{
    return s_LoadSceneAsyncNameIndexInternal(sceneName, sceneBuildIndex, &parameters, mustCompleteNextFrame ? 1 : 0);
}

// The engine receives the address of the local copy, so the caller's Scene value cannot be altered
// by the move.
void SceneManager::MoveGameObjectToScene(GameObject* gameObject, Scene scene) { s_MoveGameObjectToScene(gameObject, &scene); }

// Adds to the static field that Internal_SceneLoaded raises. The subscription belongs to no scene
// and lasts until RemoveSceneLoaded takes the handler out.
void SceneManager::AddSceneLoaded(SceneLoadedHandler* handler) { AddEventHandler(s_SceneLoaded, handler); }

void SceneManager::RemoveSceneLoaded(SceneLoadedHandler* handler) { RemoveEventHandler(s_SceneLoaded, handler); }

void SceneManager::AddActiveSceneChanged(ActiveSceneChangedHandler* handler) { AddEventHandler(s_ActiveSceneChanged, handler); }

void SceneManager::RemoveActiveSceneChanged(ActiveSceneChangedHandler* handler) { RemoveEventHandler(s_ActiveSceneChanged, handler); }

// The array holds addresses of the parameters, in the order the handler declares them. They stay
// valid because Raise runs the subscribers before returning, and each subscriber is given the same
// addresses.
void SceneManager::Internal_SceneLoaded(Scene scene, LoadSceneMode mode)
{
    void* arguments[] = {&scene, &mode};
    Raise(s_SceneLoaded, arguments);
}

void SceneManager::Internal_SceneUnloaded(Scene scene)
{
    void* arguments[] = {&scene};
    Raise(s_SceneUnloaded, arguments);
}

// Previous scene first, new scene second. Both have the same type, so swapping them would compile
// and silently mislead subscribers.
void SceneManager::Internal_ActiveSceneChanged(Scene previousActiveScene, Scene newActiveScene)
{
    void* arguments[] = {&previousActiveScene, &newActiveScene};
    Raise(s_ActiveSceneChanged, arguments);
}
} // namespace SceneManagement

// Registers the enums first, then the structs, then the manager class whose methods take and
// return them.
void RegisterSceneManagement(Tarnix::Image* core)
{
    using namespace Tarnix;
    using namespace SceneManagement;
    using RegistrationHelpers::Member;
    using RegistrationHelpers::Static;
    using RegistrationHelpers::kStaticClass;
    using RegistrationHelpers::kValueType;
    using RegistrationHelpers::kAccessor;
    using RegistrationHelpers::kPrivateStatic;
    constexpr const char* kNamespace = "TrelmEngine.SceneManagement";
    ClassBuilder<LoadSceneMode>(core, kNamespace, "LoadSceneMode");
    ClassBuilder<LocalPhysicsMode>(core, kNamespace, "LocalPhysicsMode");
    ClassBuilder<LoadSceneParameters>(core, kNamespace, "LoadSceneParameters", kValueType)
        .Field("loadSceneMode", &LoadSceneParameters::loadSceneMode, FieldAttributes::Private)
        .Field("localPhysicsMode", &LoadSceneParameters::localPhysicsMode, FieldAttributes::Private)
        .Method(".ctor", &LoadSceneParameters::Ctor, RegistrationHelpers::kConstructor);
    // GetRootGameObjects is bound twice under one name. Member<...> states the full signature,
    // const included, to choose between the array form and the list form.
    ClassBuilder<Scene>(core, kNamespace, "Scene", kValueType)
        .Field("m_Handle", &Scene::m_Handle, FieldAttributes::Private)
        .Method("get_handle", &Scene::GetHandle, kAccessor)
        .Method("IsValid", &Scene::IsValid)
        .Method("get_name", &Scene::GetName, kAccessor)
        .Method("get_isLoaded", &Scene::GetIsLoaded, kAccessor)
        .Method("get_rootCount", &Scene::GetRootCount, kAccessor)
        .Method("GetRootGameObjects", Member<Scene, ArrayOf<GameObject*>*() const>(&Scene::GetRootGameObjects))
        .Method("GetRootGameObjects", Member<Scene, void(List<GameObject*>*) const>(&Scene::GetRootGameObjects))
        .Method("GetHashCode", &Scene::GetHashCode, RegistrationHelpers::kOverride)
        .Method("Equals", Member<Scene, bool(Tarnix::Object*) const>(&Scene::Equals), RegistrationHelpers::kOverride);
    // The results are dropped on purpose: the calls are there to have the three handler classes
    // set up before the static fields of those types are registered.
    SceneLoadedHandler::StaticClass();
    SceneUnloadedHandler::StaticClass();
    ActiveSceneChangedHandler::StaticClass();
    // The fields carry the script event names and are private; scripts subscribe through the add_
    // and remove_ accessors. Each LoadScene and LoadSceneAsync overload needs its signature
    // spelled out in Static<...>, so a new overload needs both a line here and a matching
    // signature.
    ClassBuilder<SceneManager>(core, kNamespace, "SceneManager", kStaticClass)
        .StaticField("sceneLoaded", &SceneManager::s_SceneLoaded, kPrivateStatic)
        .StaticField("sceneUnloaded", &SceneManager::s_SceneUnloaded, kPrivateStatic)
        .StaticField("activeSceneChanged", &SceneManager::s_ActiveSceneChanged, kPrivateStatic)
        .Method("get_sceneCount", &SceneManager::GetSceneCount, kAccessor)
        .Method("GetActiveScene", &SceneManager::GetActiveScene)
        .Method("GetSceneAt", &SceneManager::GetSceneAt)
        .Method("LoadScene", Static<Scene(String*)>(&SceneManager::LoadScene))
        .Method("LoadScene", Static<Scene(String*, LoadSceneParameters)>(&SceneManager::LoadScene))
        .Method("LoadScene", Static<Scene(String*, LoadSceneMode)>(&SceneManager::LoadScene))
        .Method("LoadScene", Static<Scene(int32_t)>(&SceneManager::LoadScene))
        .Method("LoadScene", Static<Scene(int32_t, LoadSceneParameters)>(&SceneManager::LoadScene))
        .Method("LoadSceneAsync", Static<AsyncOperation*(String*)>(&SceneManager::LoadSceneAsync))
        .Method("LoadSceneAsync", Static<AsyncOperation*(String*, LoadSceneParameters)>(&SceneManager::LoadSceneAsync))
        .Method("LoadSceneAsync", Static<AsyncOperation*(String*, LoadSceneMode)>(&SceneManager::LoadSceneAsync))
        .Method("LoadSceneAsync", Static<AsyncOperation*(int32_t)>(&SceneManager::LoadSceneAsync))
        .Method("LoadSceneAsync", Static<AsyncOperation*(int32_t, LoadSceneParameters)>(&SceneManager::LoadSceneAsync))
        .Method("LoadSceneAsyncNameIndexInternal", &SceneManager::LoadSceneAsyncNameIndexInternal, RegistrationHelpers::kInternal)
        .Method("MoveGameObjectToScene", &SceneManager::MoveGameObjectToScene)
        .Method("add_sceneLoaded", &SceneManager::AddSceneLoaded, kAccessor)
        .Method("remove_sceneLoaded", &SceneManager::RemoveSceneLoaded, kAccessor)
        .Method("add_activeSceneChanged", &SceneManager::AddActiveSceneChanged, kAccessor)
        .Method("remove_activeSceneChanged", &SceneManager::RemoveActiveSceneChanged, kAccessor)
        .Method("Internal_SceneLoaded", &SceneManager::Internal_SceneLoaded, RegistrationHelpers::kInternal)
        .Method("Internal_SceneUnloaded", &SceneManager::Internal_SceneUnloaded, RegistrationHelpers::kInternal)
        .Method("Internal_ActiveSceneChanged", &SceneManager::Internal_ActiveSceneChanged, RegistrationHelpers::kInternal);
}
} // namespace TrelmEngine
