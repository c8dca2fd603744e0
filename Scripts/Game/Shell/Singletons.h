#pragma once
// The game's singleton bases. SingletonBase caches its transform on Awake and offers eight
// empty operations a subclass may override; a subclass registers as engine messages only the
// ones it overrides (so a behaviour without an Update costs no Update call).
//
// Singleton<T>, PersistentSingleton<T>, AutoSingleton<T> and LockedSingleton<T> are C++
// templates over the concrete script class T, each with one static instance per T: in the
// script metadata T derives from SingletonBase (Singleton<T>) or MonoBehaviour (the others)
// directly, and RegisterSingletonStatics puts the instance (and LockedSingleton's lock) among
// T's static fields. Every emptiness test is engine-object equality, so a destroyed instance is
// found again on the next access. Main thread; LockedSingleton also takes its per-type lock.
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Monitor.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <string>

namespace Tarnix
{
class String;
}

namespace Game
{
namespace SingletonDetail
{
// The type's qualified name ("Game.SoundManager").
std::string QualifiedName(Tarnix::Class* klass);
Tarnix::String* Text(const std::string& utf8);
// A new game object named so, with a T on it (null when the engine refused the component).
TrelmEngine::Component* NewCarrier(const std::string& name, Tarnix::Class* klass);
void LogDuplicates(Tarnix::Class* klass);
// A new lock object for the slot; the slot is remembered for ReleaseSingletonLocks.
Tarnix::Object* NewLock(Tarnix::Object** slot);
int32_t CountLoaded(Tarnix::Class* klass);
// The fixed prefix of a made Singleton<T> or PersistentSingleton<T> carrier's name.
std::string CarrierPrefix();
TrelmEngine::Component* FindFirst(Tarnix::Class* klass);

// Fills an empty instance slot of Singleton<T> or PersistentSingleton<T>: the first loaded T
// serves, also among duplicates (then nothing is made, named or logged); with none, a new carrier
// named the prefix and T's qualified name. True when that carrier was made here.
template<class T>
bool FindOrMakeNamedCarrier(T*& instance)
{
    Tarnix::Collector::StoreReference(&instance, static_cast<T*>(FindFirst(T::StaticClass())));
    if (CountLoaded(T::StaticClass()) > 1 || TrelmEngine::Object::op_Inequality(instance, nullptr))
        return false;
    Tarnix::Collector::StoreReference(&instance, static_cast<T*>(NewCarrier(CarrierPrefix() + QualifiedName(T::StaticClass()), T::StaticClass())));
    return TrelmEngine::Object::op_Inequality(instance, nullptr);
}
} // namespace SingletonDetail

class SingletonBase : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(SingletonBase, TrelmEngine::MonoBehaviour)
public:
    virtual void Awake();
    virtual void Start() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}

    TrelmEngine::Transform* cachedTransform;
};

template<class T>
class Singleton : public SingletonBase
{
public:
    static T* GetInstance()
    {
        if (TrelmEngine::Object::op_Equality(s_Instance, nullptr))
            SingletonDetail::FindOrMakeNamedCarrier(s_Instance);
        return s_Instance;
    }

    // The stored instance, or the first loaded one; never makes a carrier (null without one).
    static T* FindLoaded()
    {
        if (TrelmEngine::Object::op_Equality(s_Instance, nullptr))
            Store(static_cast<T*>(SingletonDetail::FindFirst(T::StaticClass())));
        return TrelmEngine::Object::op_Implicit(s_Instance) ? s_Instance : nullptr;
    }

    static void Store(T* instance) { Tarnix::Collector::StoreReference(&s_Instance, instance); }
    static inline T* s_Instance = nullptr;
};

template<class T>
class PersistentSingleton : public TrelmEngine::MonoBehaviour
{
public:
    static T* GetInstance()
    {
        // Only a carrier made here survives scene loads; one found in the scene does not.
        if (TrelmEngine::Object::op_Equality(s_Instance, nullptr) && SingletonDetail::FindOrMakeNamedCarrier(s_Instance))
            TrelmEngine::Object::DontDestroyOnLoad(s_Instance->GetGameObject());
        return s_Instance;
    }
    // With two or more loaded, the second one's game object goes at the end of the frame.
    static void DestroyDuplicate()
    {
        Tarnix::ArrayOf<T*>* loaded = TrelmEngine::Object::FindObjectsOfType<T>();
        if (loaded->GetLength() >= 2)
            TrelmEngine::Object::Destroy((*loaded)[1]->GetGameObject());
    }

    static void Store(T* instance) { Tarnix::Collector::StoreReference(&s_Instance, instance); }
    static inline T* s_Instance = nullptr;
};

template<class T>
class AutoSingleton : public TrelmEngine::MonoBehaviour
{
public:
    static T* GetInstance()
    {
        using namespace SingletonDetail;
        if (TrelmEngine::Object::op_Inequality(s_Instance, nullptr))
            return s_Instance;
        Store(static_cast<T*>(FindFirst(T::StaticClass())));
        if (TrelmEngine::Object::op_Equality(s_Instance, nullptr))
            Store(static_cast<T*>(NewCarrier(T::StaticClass()->GetName(), T::StaticClass())));
        if (TrelmEngine::Object::op_Inequality(s_Instance, nullptr))
            TrelmEngine::Object::DontDestroyOnLoad(s_Instance->GetGameObject());
        return s_Instance;
    }

    static void Store(T* instance) { Tarnix::Collector::StoreReference(&s_Instance, instance); }
    static inline T* s_Instance = nullptr;
};

template<class T>
class LockedSingleton : public TrelmEngine::MonoBehaviour
{
public:
    // Finds only: null when none is loaded. Duplicates log one error per access that finds the
    // reference empty; the first found serves.
    static T* GetInstance()
    {
        using namespace SingletonDetail;
        Tarnix::Object* lock = Lock();
        Tarnix::Monitor::Enter(lock);
        struct Leave
        {
            Tarnix::Object* lock;
            ~Leave() { Tarnix::Monitor::Exit(lock); }
        } leave{lock};
        if (TrelmEngine::Object::op_Equality(s_Instance, nullptr))
        {
            Store(static_cast<T*>(FindFirst(T::StaticClass())));
            if (CountLoaded(T::StaticClass()) >= 2)
                LogDuplicates(T::StaticClass());
        }
        return s_Instance;
    }
    static void ClearInstance() { Store(nullptr); }

    // The lock object, made once as a static constructor would make it.
    static Tarnix::Object* Lock()
    {
        if (s_Lock == nullptr)
            Tarnix::Collector::StoreReference(&s_Lock, SingletonDetail::NewLock(&s_Lock));
        return s_Lock;
    }

    static void Store(T* instance) { Tarnix::Collector::StoreReference(&s_Instance, instance); }
    static inline T* s_Instance = nullptr;
    static inline Tarnix::Object* s_Lock = nullptr;
};

// The per-type static instance among T's static fields ("instance"), and LockedSingleton's lock
// ("syncRoot").
template<class T, class Builder>
Builder& RegisterSingletonStatics(Builder& builder)
{
    namespace RH = TrelmEngine::RegistrationHelpers;
    builder.StaticField("instance", &T::s_Instance, RH::kPrivateStatic);
    if constexpr (requires { T::s_Lock; })
        builder.StaticField("syncRoot", &T::s_Lock, RH::kPrivateStatic);
    return builder;
}

// Drops every LockedSingleton lock at shut-down, so the collector frees them and their monitor
// records before the runtime stops. Main thread, no script running.
void ReleaseSingletonLocks();

void RegisterSingletons(Tarnix::Image* game);
} // namespace Game
