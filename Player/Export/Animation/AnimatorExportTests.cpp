// The animator's internal calls, resolved by their signatures: parameters by hash with the
// warnings a script can mend (the name itself for the calls by name), the parameter list as
// script objects, the script's Play argument order, the name hash, and a destroyed animator
// raising a null reference.

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/AnimatorController.h"
#include "Modules/Animation/Director/AnimatorControllerPlayable.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/orvane/ControllerConstantBuilder.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
using namespace orvane;
// These types must match the bound functions exactly: Resolve finds a function by its signature
// text, and the test then calls it through the type named here.
typedef void SetFloatCall(ScriptingObjectPtr, int32_t, float);
typedef float GetFloatCall(ScriptingObjectPtr, int32_t);
// A script bool travels as one byte, which lets a test pass a value other than 0 or 1.
typedef void SetBoolCall(ScriptingObjectPtr, int32_t, unsigned char);
typedef int32_t GetIntegerCall(ScriptingObjectPtr, int32_t);
typedef void TriggerNameCall(ScriptingObjectPtr, ScriptingStringPtr);
typedef ScriptingArrayPtr ParametersCall(ScriptingObjectPtr);
typedef void PlayCall(ScriptingObjectPtr, int32_t, int32_t, float);
typedef int32_t HashCall(ScriptingStringPtr);
typedef unsigned char BoundCall(ScriptingObjectPtr);

// Builds one animator with a complete small controller for each test: one layer, two states that
// share a clip, and three parameters of different types. The tests call the bindings with m_Self
// and check the effect through m_Animator.
class AnimatorExportTests : public ExportTest::Fixture
{
protected:
    void SetUp() override
    {
        ExportTest::Fixture::SetUp();
        // Created before the clip, controller and animator, and destroyed in TearDown after the
        // base class has cleaned up, so the cache outlives the objects of the test.
        GenericAnimationBindingCache::Create();
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        Track(clip);
        // One second of movement from (0,0,0) to (1,0,0), bound to the empty path.
        AnimationCurveVec3 curve;
        curve.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(0, 0, 0)));
        curve.AddKey(KeyframeTpl<Vector3f>(1.0f, Vector3f(1, 0, 0)));
        clip->AddPositionCurve(curve, "");
        clip->EnsureMuscleClip();
        ControllerDescription d;
        // The third value of an entry is the float default and the fourth the integer default, so
        // "count" needs the 0 before its 3. The tests expect exactly these defaults, 0.25 and 3.
        d.parameters = { { "speed", kFloatType, 0.25f }, { "jump", kTriggerType }, { "count", kIntType, 0, 3 } };
        ControllerDescription::State idle;
        idle.name = "Idle";
        ControllerDescription::BlendNode leaf;
        // Index 0 refers to the single clip given to SetAnimationClips further down.
        leaf.clipIndex = 0;
        idle.blendTrees = { { { leaf } } };
        idle.blendTreePerLayer = { 0 };
        // Copied after the blend tree is set, so both states play the same clip and differ only in
        // name.
        ControllerDescription::State run = idle;
        run.name = "Run";
        ControllerDescription::StateMachine machine;
        machine.name = "Base";
        machine.states = { idle, run };
        d.stateMachines = { machine };
        d.layers = { ControllerDescription::Layer{} };
        AnimatorController* controller = CreateObjectFromCode<AnimatorController>();
        Track(controller);
        dynamic_array<PPtr<AnimationClip>> clips(kMemTempAlloc);
        clips.emplace_back(clip);
        controller->SetAnimationClips(clips);
        dynamic_array<AnimatorControllerName> names(kMemTempAlloc);
        // Pairs each parameter's hash with its text. A parameter added to the description above
        // needs its name here as well.
        for (const char* text : { "speed", "jump", "count" })
        {
            AnimatorControllerName& name = names.emplace_back();
            name.m_ID = ControllerConstantBuilder::NameHash(text);
            name.m_Text = text;
        }
        controller->SetNames(names);
        controller->SetControllerConstant(ControllerConstantBuilder::Build(d, controller->GetRuntimeAllocator()), 4096);
        // Comes after the clips, names and constant are set, so the controller wakes with its data
        // complete. The animator below likewise gets its controller before it wakes.
        controller->AwakeFromLoad(0);
        GameObject& hero = NewGameObject("Hero");
        m_Animator = static_cast<Animator*>(GameObjectUtility::AddComponent(hero, Animator::GetTypeStatic()));
        m_Animator->SetController(controller);
        m_Animator->AwakeFromLoad(0);
        m_Self = WrapperOf(m_Animator);
    }
    void TearDown() override
    {
        ExportTest::Fixture::TearDown();
        GenericAnimationBindingCache::Destroy();
    }
    // Builds the same text as ReportID in the bindings, so the expected warnings follow the hash
    // instead of holding fixed numbers.
    static std::string HashText(const char* name)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "Hash %d", Animator::StringToHash(name));
        return text;
    }

    // The native component and its script wrapper are kept apart because the last test destroys
    // the first and then calls through the second.
    Animator* m_Animator = nullptr;
    ScriptingObjectPtr m_Self = nullptr;
};

TEST_F(AnimatorExportTests, ParameterCallsWarnWithTheHashOrTheNameForWhatAScriptCanMend)
{
    auto* setFloat = ExportTest::Resolve<SetFloatCall>("TrelmEngine.Animator::SetFloatID(System.Int32,System.Single)");
    auto* getFloat = ExportTest::Resolve<GetFloatCall>("TrelmEngine.Animator::GetFloatID(System.Int32)");
    auto* setBool = ExportTest::Resolve<SetBoolCall>("TrelmEngine.Animator::SetBoolID(System.Int32,System.Boolean)");
    auto* getInteger = ExportTest::Resolve<GetIntegerCall>("TrelmEngine.Animator::GetIntegerID(System.Int32)");
    auto* setTrigger = ExportTest::Resolve<TriggerNameCall>("TrelmEngine.Animator::SetTriggerString(System.String)");
    // Stops before the first call if a signature was not found, since Resolve's result is called
    // without a further check.
    ASSERT_TRUE(setFloat && getFloat && setBool && getInteger && setTrigger);
    const int32_t speed = Animator::StringToHash("speed");
    TestLogCapture log;
    // The valid calls come first, and the count of 0 after them shows that success logs nothing.
    // 0.75 has an exact float form, so comparing for equality is sound.
    setFloat(m_Self, speed, 0.75f);
    EXPECT_EQ(0.75f, getFloat(m_Self, speed));
    EXPECT_EQ(3, getInteger(m_Self, Animator::StringToHash("count")));
    EXPECT_EQ(0u, log.Count());
    // "speed" is a float parameter, so setting it as a bool is a type mismatch. This and the next
    // two calls produce one warning each, and the messages are checked in that order.
    setBool(m_Self, speed, 2);
    // A missing parameter still returns a value, the 0 that the getter starts with.
    EXPECT_EQ(0, getInteger(m_Self, Animator::StringToHash("missing")));
    setTrigger(m_Self, Scripting::NewString("nope"));
    ASSERT_EQ(3u, log.Count());
    EXPECT_EQ("Parameter type '" + HashText("speed") + "' does not match.", log.Messages()[0]);
    EXPECT_EQ("Parameter '" + HashText("missing") + "' does not exist.", log.Messages()[1]);
    EXPECT_EQ("Parameter 'nope' does not exist.", log.Messages()[2]);
    EXPECT_EQ(m_Animator->GetInstanceID(), log.InstanceIDs()[0]);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(AnimatorExportTests, TheParameterListIsScriptObjectsFieldsInOrder)
{
    auto* parameters = ExportTest::Resolve<ParametersCall>("TrelmEngine.Animator::get_parameters()");
    ASSERT_NE(nullptr, parameters);
    ScriptingArrayPtr array = parameters(m_Self);
    ASSERT_EQ(3, Scripting::GetArrayLength(array));
    // The array holds references, so the element's address is read once more to reach the object
    // itself.
    ScriptingObjectPtr first = *static_cast<ScriptingObjectPtr*>(Scripting::GetArrayElementAddress(array, 0, sizeof(void*)));
    ASSERT_NE(nullptr, first);
    ScriptingClassPtr klass = Scripting::GetObjectClass(first);
    const char* fields = reinterpret_cast<const char*>(first);
    // Finds a field's address inside the first element by name, the way Bind_GetParameters does
    // when it writes it.
    auto at = [&](const char* name) { return fields + Scripting::GetFieldOffset(Scripting::FindField(klass, name)); };
    EXPECT_EQ("speed", std::string(Scripting::StringToCoreString(*reinterpret_cast<const ScriptingStringPtr*>(at("m_Name"))).c_str()));
    EXPECT_EQ(int32_t(kFloatType), *reinterpret_cast<const int32_t*>(at("m_Type")));
    EXPECT_EQ(0.25f, *reinterpret_cast<const float*>(at("m_DefaultFloat")));
}

TEST_F(AnimatorExportTests, PlayTakesTheStateFirstAndTheNameHashIsTheCrc)
{
    auto* play = ExportTest::Resolve<PlayCall>("TrelmEngine.Animator::Play(System.Int32,System.Int32,System.Single)");
    auto* hash = ExportTest::Resolve<HashCall>("TrelmEngine.Animator::StringToHash(System.String)");
    auto* bound = ExportTest::Resolve<BoundCall>("TrelmEngine.Animator::get_hasBoundPlayables()");
    ASSERT_TRUE(play && hash && bound);
    EXPECT_EQ(0, hash(nullptr));
    // This is the standard check value of CRC-32 for these nine digits, 0xCBF43926, read as a
    // signed 32-bit integer.
    EXPECT_EQ(-873187034, hash(Scripting::NewString("123456789")));
    EXPECT_EQ(1, bound(m_Self));
    play(m_Self, Animator::StringToHash("Run"), 0, 0.0f);
    // Evaluates with no time passing, so the play request takes effect before the state is
    // queried.
    m_Animator->GetControllerPlayable()->EvaluateStateMachines(0.0f);
    AnimatorStateInfo info;
    ASSERT_TRUE(m_Animator->GetAnimatorStateInfo(0, 0, info));
    // The expected path hash is that of "Run" alone, without the machine's name "Base".
    EXPECT_EQ(Animator::StringToHash("Run"), info.fullPath);
}

TEST_F(AnimatorExportTests, ADestroyedAnimatorRaisesANullReference)
{
    auto* getFloat = ExportTest::Resolve<GetFloatCall>("TrelmEngine.Animator::GetFloatID(System.Int32)");
    // Destroys only the native component; m_Self still refers to the script object, the situation
    // of a script that kept its reference.
    GameObjectUtility::DestroyObjectFully(m_Animator);
    // The id 0 is never looked up, because the animator is resolved first and raises. The raised
    // text has an empty message after the colon.
    EXPECT_EQ("System.NullReferenceException: ", ExportTest::RaisedBy([&] { getFloat(m_Self, 0); }));
}
} // namespace
