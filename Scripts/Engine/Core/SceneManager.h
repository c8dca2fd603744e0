#pragma once
// TrelmEngine.SceneManagement: Scene, the value handle of one loaded scene (0: no scene), the
// load parameters, and SceneManager, which loads scenes now or in the background, lists the
// loaded scenes and raises the scene events when the native scene manager calls it by name.
// Main thread.
#include "Scripts/Engine/Core/Events/TrelmAction.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
template<class T> class ArrayOf;
template<class T> class List;
}

namespace TrelmEngine
{
class AsyncOperation;
class GameObject;

namespace SceneManagement
{
// 0 replaces the loaded scenes once the new one is in; 1 adds it to them.
enum class LoadSceneMode : int32_t
{
    Single = 0,
    Additive = 1,
};
TARNIX_ENUM(LoadSceneMode)

enum class LocalPhysicsMode : int32_t
{
    None = 0,
};
TARNIX_ENUM(LocalPhysicsMode)

// 8 bytes, passed by address to the native load; all zero is the default.
struct LoadSceneParameters
{
    TARNIX_VALUE_TYPE(LoadSceneParameters)
    LoadSceneMode loadSceneMode;
    LocalPhysicsMode localPhysicsMode;

    void Ctor(LoadSceneMode mode);
};
static_assert(sizeof(LoadSceneParameters) == 8);

struct Scene
{
    TARNIX_VALUE_TYPE(Scene)
    int32_t m_Handle;

    int32_t GetHandle() const { return m_Handle; }
    bool IsValid() const;
    Tarnix::String* GetName() const;
    bool GetIsLoaded() const;
    int32_t GetRootCount() const;
    Tarnix::ArrayOf<GameObject*>* GetRootGameObjects() const;
    // Grows the list to the root count, clears it, then fills it with the roots in native order.
    // A null list raises NullReferenceException; an invalid scene, or an unloaded one while the
    // player is not playing, ArgumentException (after the list was cleared).
    void GetRootGameObjects(Tarnix::List<GameObject*>* rootGameObjects) const;
    int32_t GetHashCode() const { return m_Handle; }
    // True only for a boxed Scene with the same handle.
    bool Equals(Tarnix::Object* other) const;
    bool Equals(const Scene& other) const { return m_Handle == other.m_Handle; }
};

// The scene events' delegates: (loaded scene, load mode), (unloaded scene), (previous active
// scene, new active scene).
using SceneLoadedHandler = Events::TrelmAction<Scene, LoadSceneMode>;
using SceneUnloadedHandler = Events::TrelmAction<Scene>;
using ActiveSceneChangedHandler = Events::TrelmAction<Scene, Scene>;

class SceneManager : public Tarnix::Object
{
    TARNIX_CLASS(SceneManager, Tarnix::Object)
public:
    static int32_t GetSceneCount();
    static Scene GetActiveScene();
    // An index out of range raises the native IndexOutOfRangeException.
    static Scene GetSceneAt(int32_t index);
    // The scene the load appended to the loaded scenes, which finishes loading next frame; the
    // invalid scene (handle 0) when the build has no such scene (the native side logs why).
    static Scene LoadScene(Tarnix::String* sceneName);
    static Scene LoadScene(Tarnix::String* sceneName, LoadSceneParameters parameters);
    static Scene LoadScene(Tarnix::String* sceneName, LoadSceneMode mode);
    static Scene LoadScene(int32_t sceneBuildIndex);
    static Scene LoadScene(int32_t sceneBuildIndex, LoadSceneParameters parameters);
    // Null when the load does not start.
    static AsyncOperation* LoadSceneAsync(Tarnix::String* sceneName);
    static AsyncOperation* LoadSceneAsync(Tarnix::String* sceneName, LoadSceneParameters parameters);
    static AsyncOperation* LoadSceneAsync(Tarnix::String* sceneName, LoadSceneMode mode);
    static AsyncOperation* LoadSceneAsync(int32_t sceneBuildIndex);
    static AsyncOperation* LoadSceneAsync(int32_t sceneBuildIndex, LoadSceneParameters parameters);
    static AsyncOperation* LoadSceneAsyncNameIndexInternal(Tarnix::String* sceneName, int32_t sceneBuildIndex,
                                                           LoadSceneParameters parameters, bool mustCompleteNextFrame);
    static void MoveGameObjectToScene(GameObject* gameObject, Scene scene);

    // Event accessors: delegate combination or removal published by compare-and-exchange; a
    // result of another delegate class raises InvalidCastException.
    static void AddSceneLoaded(SceneLoadedHandler* handler);
    static void RemoveSceneLoaded(SceneLoadedHandler* handler);
    static void AddActiveSceneChanged(ActiveSceneChangedHandler* handler);
    static void RemoveActiveSceneChanged(ActiveSceneChangedHandler* handler);

    // Called by the native scene manager by name; a handler's exception ends that invocation
    // and goes on to the engine, which logs it.
    static void Internal_SceneLoaded(Scene scene, LoadSceneMode mode);
    static void Internal_SceneUnloaded(Scene scene);
    static void Internal_ActiveSceneChanged(Scene previousActiveScene, Scene newActiveScene);

    static inline SceneLoadedHandler* s_SceneLoaded = nullptr;
    static inline SceneUnloadedHandler* s_SceneUnloaded = nullptr;
    static inline ActiveSceneChangedHandler* s_ActiveSceneChanged = nullptr;
};
} // namespace SceneManagement

// The scene types, SceneManager and its handler types.
void RegisterSceneManagement(Tarnix::Image* coreModule);
} // namespace TrelmEngine
