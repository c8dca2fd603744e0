#pragma once
// The behaviour-script tests' script side: a script class that logs every call it gets (with
// switches for what a call does), a serialized int, and the core module's SetupCoroutine
// helper recording what reaches it.

#include "Runtime/Mono/MonoScriptTestTypes.h"

#include <functional>
#include <string>
#include <vector>

namespace BehaviourScriptTest
{
class LifeCycle : public MonoTest::MonoBehaviourScript
{
    TARNIX_CLASS(LifeCycle, MonoTest::MonoBehaviourScript)
public:
    void Awake();
    void OnEnable();
    void Start();
    void Update();
    void LateUpdate();
    void FixedUpdate();
    void OnDisable();
    void OnDestroy();
    void TakeInt(int32_t value);
    void TakeTwo(int32_t a, int32_t b);
    void OnTestInt(int32_t value);
    void OnTestSkip();

    int32_t m_Count;

    static std::vector<std::string> s_Calls;
    // Run inside the named call (after its log entry), then cleared.
    static std::function<void(LifeCycle&)> s_OnAwake;
    static std::function<void(LifeCycle&)> s_OnDestroy;
    static bool s_ThrowInAwake;
};

class SetupCoroutine : public Tarnix::Object
{
    TARNIX_CLASS(SetupCoroutine, Tarnix::Object)
public:
    static void InvokeMember(Tarnix::Object* instance, Tarnix::String* name, Tarnix::Object* argument);
};

// Before the metadata check.
void RegisterBehaviourScriptTestClasses();
} // namespace BehaviourScriptTest
