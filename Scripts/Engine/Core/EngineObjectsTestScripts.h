#pragma once
// The script-side tests' game scripts, in the game image, and their fixture: the binding tests'
// managers and game objects, with frames on the manual clock. Each script records what it does
// as text, and each hook (run once, then cleared) lets a test act from inside a callback.
#include "Player/Export/ExportTestSupport.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"
#include "Scripts/Engine/Core/EngineObjects.h"

#include <functional>
#include <string>
#include <vector>

namespace Tarnix
{
class String;
}

namespace EngineObjectsTest
{
typedef std::vector<std::string> Calls;
// What the scripts and the enumerators recorded.
Calls& Recorded();
// What was recorded since the last take.
Calls Take();
Tarnix::String* Text(const char* utf8);
using ScriptingTest::Utf8;
// "<namespace>.<class>: <message>" of what the call raised, "" when it raised nothing.
inline std::string Raised(const std::function<void()>& call)
{
    return ExportTest::RaisedBy(call);
}

using Steps = ExportTest::Countdown;

// Game.Prober: a behaviour script whose methods record their calls. Walk is a private coroutine
// method of three steps, Tick a public one of three; Ping and OnPing run the hook.
class Prober : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(Prober, TrelmEngine::MonoBehaviour)
public:
    void Awake();
    void OnDestroy();
    void Ping();
    void OnPing(Tarnix::Object* value);
    Tarnix::IEnumerator* Tick();
    Tarnix::IEnumerator* Walk();

    static inline std::function<void(Prober&)> s_OnAwake;
    static inline std::function<void(Prober&)> s_OnDestroy;
    static inline std::function<void(Prober&)> s_OnPing;
};

// Game.Other: a second behaviour script class, for lookups and casts of another type.
class Other : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(Other, TrelmEngine::MonoBehaviour)
};

class Fixture : public ExportTest::Fixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A tracked game object's wrapper.
    TrelmEngine::GameObject* NewWrapped(const char* name);
    // A behaviour script of the class on the game object.
    template<class T>
    T* Add(TrelmEngine::GameObject* gameObject)
    {
        return gameObject->AddComponent<T>();
    }
    // One frame of 0.02 s: fixed step, then the delayed calls (invokes, coroutines, destruction).
    Calls Frame();
    bool IsAlive(int32_t instanceID) const;
};
} // namespace EngineObjectsTest
