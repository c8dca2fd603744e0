#pragma once
// Script classes of the script add-rule tests: behaviours that require an engine component, an
// abstract engine component, or a script whose awake destroys its game object.

#include "TestSupport/Scripting/MonoScriptTestTypes.h"

namespace ScriptAddTest
{
// The engine classes "TrelmEngine.Transform" and "TrelmEngine.Behaviour" of the test core image.
class EngineTransform : public ScriptingTest::EngineObject
{
    TARNIX_CLASS(EngineTransform, ScriptingTest::EngineObject)
};

class EngineBehaviour : public ScriptingTest::EngineObject
{
    TARNIX_CLASS(EngineBehaviour, ScriptingTest::EngineObject)
};

class NeedsTransform : public MonoTest::MonoBehaviourScript
{
    TARNIX_CLASS(NeedsTransform, MonoTest::MonoBehaviourScript)
};

class NeedsBehaviour : public MonoTest::MonoBehaviourScript
{
    TARNIX_CLASS(NeedsBehaviour, MonoTest::MonoBehaviourScript)
};

class NeedsLifeCycle : public MonoTest::MonoBehaviourScript
{
    TARNIX_CLASS(NeedsLifeCycle, MonoTest::MonoBehaviourScript)
};

// Its constructor destroys its behaviour the way scripts do (the immediate destroy).
class DestroysItsBehaviour : public MonoTest::MonoBehaviourScript
{
    TARNIX_CLASS(DestroysItsBehaviour, MonoTest::MonoBehaviourScript)
public:
    void Ctor();
};

// Before the metadata check; after the attribute and behaviour test classes.
void RegisterScriptAddTestClasses();
} // namespace ScriptAddTest
