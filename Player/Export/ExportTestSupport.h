#pragma once
// The binding tests' shared pieces: a behaviour script class and a handle-backed class of their
// own in the game image, the managers the calls reach, and the raise a call makes.

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/Object.h"
#include "Runtime/GameCode/ManualClock.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"
#include "Scripts/Engine/Core/EngineObjects.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Tarnix
{
class String;
struct IEnumerator;
}

namespace TrelmEngine
{
class AnimationCurve;
class Gradient;
class RectOffset;
}

class DelayedCallManager;
class GameObject;
class Object;
class TagManager;

namespace ExportTest
{
// Game.IPingable: an interface Receiver implements.
struct IPingable
{
    TARNIX_INTERFACE(IPingable)
};

// Game.Receiver: a behaviour script that records the messages it receives.
class Receiver : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(Receiver, TrelmEngine::MonoBehaviour)
public:
    void Awake();
    void OnPing(Tarnix::Object* value);
    static std::vector<std::string> s_Calls;
    static std::function<void(Receiver&)> s_OnAwake;
    static std::function<void(Receiver&)> s_OnPing;
};

// Game.Countdown: an enumerator that yields null m_Left times. Each step runs the hook (once,
// then cleared) and records "<name>:<left>" in Recorded().
class Countdown : public Tarnix::Object
{
    TARNIX_CLASS(Countdown, Tarnix::Object)
public:
    static Countdown* New(const char* name, int32_t steps);
    bool MoveNext();
    Tarnix::Object* GetCurrent() { return nullptr; }
    void Reset() {}
    Tarnix::IEnumerator* AsEnumerator() { return reinterpret_cast<Tarnix::IEnumerator*>(this); }
    // The calls the tests' scripts record, in order.
    static std::vector<std::string>& Recorded();

    Tarnix::String* m_Name;
    int32_t m_Left;
    static inline std::function<void()> s_OnStep;
};

// Game.NativeHandle: a handle-backed script object: its first field is a native pointer it owns.
class NativeHandle : public Tarnix::Object
{
    TARNIX_CLASS(NativeHandle, Tarnix::Object)
public:
    void* m_Ptr;
};

// Game.WithEngineValues: a behaviour script with a serialized field of each script class that
// wraps an engine value, in the core module's own classes.
class WithEngineValues : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(WithEngineValues, TrelmEngine::MonoBehaviour)
public:
    TrelmEngine::AnimationCurve* m_Curve;
    TrelmEngine::Gradient* m_Gradient;
    TrelmEngine::RectOffset* m_Offset;
    int32_t m_Tail;
};

// Game.JsonRecord (one public integer x) and Game.JsonEmpty (no fields): plain script objects of
// the JSON utility's tests.
class JsonRecord : public Tarnix::Object
{
    TARNIX_CLASS(JsonRecord, Tarnix::Object)
public:
    int32_t x;
};
class JsonEmpty : public Tarnix::Object
{
    TARNIX_CLASS(JsonEmpty, Tarnix::Object)
};

// The shape of the game's saved data (public fields, lists, nested records): Game.SavedRoot
// holding an app record and a container of achievement records.
class SavedAchievement : public Tarnix::Object
{
    TARNIX_CLASS(SavedAchievement, Tarnix::Object)
public:
    Tarnix::String* id;
    int32_t progress;
    bool completed;
};
class SavedAchievements : public Tarnix::Object
{
    TARNIX_CLASS(SavedAchievements, Tarnix::Object)
public:
    Tarnix::List<SavedAchievement*>* list;
};
class SavedAppData : public Tarnix::Object
{
    TARNIX_CLASS(SavedAppData, Tarnix::Object)
public:
    int32_t points;
    Tarnix::String* playerName;
    Tarnix::List<int32_t>* reachedLevels;
    float musicVolume;
};
class SavedRoot : public Tarnix::Object
{
    TARNIX_CLASS(SavedRoot, Tarnix::Object)
public:
    int32_t version;
    SavedAppData* appData;
    SavedAchievements* achievements;
};

void RegisterExportTestTypes();
// The GUI layer tests' element class (GUILayerExportTests.cpp).
void RegisterGUILayerTestElement();
// The mouse message tests' element class (SendMouseEventsTestScripts.cpp).
void RegisterMouseTestElement();
void RegisterExportTestScripts();
bool AllBindingsWereBound();

// The function registered for the signature, resolved as script code resolves it.
const void* ResolveSignature(const char* signature);
template<class F>
F* Resolve(const char* signature)
{
    return reinterpret_cast<F*>(const_cast<void*>(ResolveSignature(signature)));
}

// "Namespace.Class: message" of the script exception the call raised, "" when it raised none.
std::string RaisedBy(const std::function<void()>& call);
// What an instance call raises when its object is null or destroyed.
constexpr const char* kSelfRefused = "System.ArgumentNullException: Value cannot be null.\nParameter name: _trelm_self";

// Calls a binding row's function through its own type F, with self first and every other
// argument zero (a null address or reference, 0, false).
typedef void (*ZeroArgumentCall)(const void* function, ScriptingObjectPtr self);
template<class F>
struct ZeroArguments;
template<class R, class... A>
struct ZeroArguments<R(ScriptingObjectPtr, A...)>
{
    static void Call(const void* function, ScriptingObjectPtr self)
    {
        reinterpret_cast<R (*)(ScriptingObjectPtr, A...)>(const_cast<void*>(function))(self, A{}...);
    }
};

// The rows whose functions share one type, by signature.
struct RowsOfType
{
    ZeroArgumentCall call;
    std::vector<const char*> signatures;
};
// The call of the group that lists the signature; null when none does.
ZeroArgumentCall FindZeroArgumentCall(const std::vector<RowsOfType>& groups, const char* signature);

// The tag and delayed-call managers; game objects made through it are destroyed at the end.
class Fixture : public ::testing::Test, public Tarnix::ScannedByCollector
{
protected:
    void SetUp() override;
    void TearDown() override;

    GameObject& NewGameObject(const char* name);
    // Tracks a game object made elsewhere (by a call under test).
    void Track(Object* object);
    ScriptingObjectPtr WrapperOf(Object* object);

    // A behaviour script of Receiver's class on the game object (its script asset made when needed).
    ExportTest::Receiver& AddReceiver(GameObject& gameObject);

    ManualClock clock;
    TagManager* tags = nullptr;
    DelayedCallManager* delayedCalls = nullptr;
    std::vector<int32_t> tracked;
};
} // namespace ExportTest
