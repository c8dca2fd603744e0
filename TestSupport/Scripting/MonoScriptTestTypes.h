#pragma once
// Script classes of the script-cache and managed-reference tests: the core module's behaviour
// and asset bases, and in the game image classes whose callbacks and
// messages have each signature case. MonoTest::Fixture starts a script manager over them.

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/SerializeDeclaration.h"
#include "Runtime/Scripting/ManagedReference/IManagedObjectHost.h"
#include "Runtime/Scripting/ManagedReference/ObjectStoredSerializableManagedRef.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/String.h"
#include "TestSupport/Scripting/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

class MonoManager;

namespace MonoTest
{
class MonoBehaviourScript : public ScriptingTest::EngineObject
{
    TARNIX_CLASS(MonoBehaviourScript, ScriptingTest::EngineObject)
};

class ScriptableObjectScript : public ScriptingTest::EngineObject
{
    TARNIX_CLASS(ScriptableObjectScript, ScriptingTest::EngineObject)
};

// Counts constructor runs and calls; Fail throws; NeedsArgument takes one argument.
class PlainStart : public MonoBehaviourScript
{
    TARNIX_CLASS(PlainStart, MonoBehaviourScript)
public:
    void Ctor();
    void Start() {}
    void Awake() {}
    void Ping();
    void Fail();
    void NeedsArgument(int32_t value) { (void)value; }
    // Destroys the engine object it is bound to.
    void DestroyHost();
    static int s_Constructed;
    static int s_Pings;
};

class CoroutineStart : public MonoBehaviourScript
{
    TARNIX_CLASS(CoroutineStart, MonoBehaviourScript)
public:
    Tarnix::IEnumerator* Start() { return nullptr; }
};

class CoroutineUpdate : public MonoBehaviourScript
{
    TARNIX_CLASS(CoroutineUpdate, MonoBehaviourScript)
public:
    Tarnix::IEnumerator* Update() { return nullptr; }
};

class UpdateWithInt : public MonoBehaviourScript
{
    TARNIX_CLASS(UpdateWithInt, MonoBehaviourScript)
public:
    void Update(int32_t value) { (void)value; }
};

class AudioFilter : public MonoBehaviourScript
{
    TARNIX_CLASS(AudioFilter, MonoBehaviourScript)
public:
    void OnAudioFilterRead(Tarnix::ArrayOf<float>* data, int32_t channels) { (void)data, (void)channels; }
};

class AudioFilterNoInt : public MonoBehaviourScript
{
    TARNIX_CLASS(AudioFilterNoInt, MonoBehaviourScript)
public:
    void OnAudioFilterRead(Tarnix::ArrayOf<float>* data) { (void)data; }
};

class AudioFilterTwoFloats : public MonoBehaviourScript
{
    TARNIX_CLASS(AudioFilterTwoFloats, MonoBehaviourScript)
public:
    void OnAudioFilterRead(Tarnix::ArrayOf<float>* data, float channels) { (void)data, (void)channels; }
};

class StaticUpdate : public MonoBehaviourScript
{
    TARNIX_CLASS(StaticUpdate, MonoBehaviourScript)
public:
    static void Update() {}
};

class BaseUpdate : public MonoBehaviourScript
{
    TARNIX_CLASS(BaseUpdate, MonoBehaviourScript)
public:
    void Update() {}
};

class DerivedUpdate : public BaseUpdate
{
    TARNIX_CLASS(DerivedUpdate, BaseUpdate)
public:
    void Update() {}
};

class InheritsUpdate : public BaseUpdate
{
    TARNIX_CLASS(InheritsUpdate, BaseUpdate)
};

class AbstractBehaviour : public MonoBehaviourScript
{
    TARNIX_CLASS(AbstractBehaviour, MonoBehaviourScript)
};

class NotAScript : public Tarnix::Object
{
    TARNIX_CLASS(NotAScript, Tarnix::Object)
};

class Settings : public ScriptableObjectScript
{
    TARNIX_CLASS(Settings, ScriptableObjectScript)
};

// Its constructor throws.
class ThrowingBehaviour : public MonoBehaviourScript
{
    TARNIX_CLASS(ThrowingBehaviour, MonoBehaviourScript)
public:
    void Ctor();
};

// Two serialized fields.
class Counter : public MonoBehaviourScript
{
    TARNIX_CLASS(Counter, MonoBehaviourScript)
public:
    int32_t m_Count;
    Tarnix::String* m_Label;
};

// In the global namespace.
class GlobalBehaviour : public MonoBehaviourScript
{
    TARNIX_CLASS(GlobalBehaviour, MonoBehaviourScript)
};

class BecameVisibleWithInt : public MonoBehaviourScript
{
    TARNIX_CLASS(BecameVisibleWithInt, MonoBehaviourScript)
public:
    void OnBecameVisible(int32_t value) { (void)value; }
};

class PauseWithBool : public MonoBehaviourScript
{
    TARNIX_CLASS(PauseWithBool, MonoBehaviourScript)
public:
    void OnApplicationPause(bool paused) { (void)paused; }
};

class PauseWithRefBool : public MonoBehaviourScript
{
    TARNIX_CLASS(PauseWithRefBool, MonoBehaviourScript)
public:
    void OnApplicationPause(bool& paused) { (void)paused; }
};

class PauseWithOutBool : public MonoBehaviourScript
{
    TARNIX_CLASS(PauseWithOutBool, MonoBehaviourScript)
public:
    void OnApplicationPause(bool& paused) { paused = false; }
};

class PauseWithInt : public MonoBehaviourScript
{
    TARNIX_CLASS(PauseWithInt, MonoBehaviourScript)
public:
    void OnApplicationPause(int32_t paused) { (void)paused; }
};

// A message without parameters, one not sent to scripts, and the deprecated level message.
class MessageTargets : public MonoBehaviourScript
{
    TARNIX_CLASS(MessageTargets, MonoBehaviourScript)
public:
    void OnBecameVisible() {}
    void OnDidModifyMotion() {}
    void OnLevelWasLoaded(int32_t level) { (void)level; }
    // The message's argument type has no engine type: any parameter class is kept.
    void OnControllerColliderHit(float hit) { (void)hit; }
};

// TrelmEngine.ScriptHost: the script class of the ScriptHost engine type.
class ScriptHostScript : public ScriptingTest::EngineObject
{
    TARNIX_CLASS(ScriptHostScript, ScriptingTest::EngineObject)
};

// "OnScriptHostTouched" carries a ScriptHost: the engine type's script class is accepted, an
// asset script is not.
class TouchedByHost : public MonoBehaviourScript
{
    TARNIX_CLASS(TouchedByHost, MonoBehaviourScript)
public:
    void OnScriptHostTouched(ScriptHostScript* host) { (void)host; }
};

class TouchedBySettings : public MonoBehaviourScript
{
    TARNIX_CLASS(TouchedBySettings, MonoBehaviourScript)
public:
    void OnScriptHostTouched(Settings* settings) { (void)settings; }
};

class FocusWithTwo : public MonoBehaviourScript
{
    TARNIX_CLASS(FocusWithTwo, MonoBehaviourScript)
public:
    void OnApplicationFocus(bool focus, int32_t extra) { (void)focus, (void)extra; }
};

// Its constructor destroys the engine object it is bound to.
class HostDestroyingBehaviour : public MonoBehaviourScript
{
    TARNIX_CLASS(HostDestroyingBehaviour, MonoBehaviourScript)
public:
    void Ctor();
};

// Before the metadata check.
void RegisterMonoTestClasses();
// Starts the script runtime with the scripting test internal calls and images and these
// classes; the caller adds its own and runs the metadata check.
void StartRuntimeWithMonoTestClasses();
// Before type numbering.
void RegisterMonoNativeTestTypes();

// The managed reference of ScriptHost: its script error is the script type's text, and it
// counts missing-script reports.
class TestManagedRef : public ObjectStoredSerializableManagedRef
{
public:
    void ReportMissingScript(Object& host) override;
    core::string GetScriptErrorMessage() const override;
    int missingScriptReports = 0;
};
} // namespace MonoTest

// An engine object whose behaviour is a script: it makes its own script instance, held by its
// managed reference; "m_Script" is its only field, then the instance's fields.
class ScriptHost : public Object, public IManagedObjectHost
{
    TRELM_DECLARE_OBJECT_CLASS(ScriptHost, Object)
    TRELM_DECLARE_SERIALIZE(ScriptHost)
public:
    explicit ScriptHost(MemLabelId label) : Object(label) {}
    bool CreatesOwnScriptObject() const override { return true; }
    SerializableManagedRef& GetManagedReference() override { return m_Ref; }
    void ReleaseManagedInstance() override { m_Ref.ReleaseInstance(*this); }
    MonoTest::TestManagedRef m_Ref;

protected:
    ~ScriptHost() override;
};

namespace MonoTest
{

// A started script manager over the test assemblies (core module, the game image).
struct Fixture : ::testing::Test, Tarnix::ScannedByCollector
{
    void SetUp() override;
    void TearDown() override;
    MonoManager* manager = nullptr;
};
} // namespace MonoTest
