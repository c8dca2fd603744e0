// The animation playables, the override controller's callback and the state-machine behaviour's
// handlers as the engine reaches them, over test bindings of the playable handle's calls: each
// typed playable keeps a null, stale or own-type handle and refuses a live one of another type,
// compares by node and version, and gets its Null from its type initialiser; the controller
// playable takes its handle once; OnInvalidateOverrideController called by name runs the
// callback once; the fourteen handlers are found by name and parameter count.
#include "Scripts/Engine/Animation/AnimationEvent.h"
#include "Scripts/Engine/Animation/AnimationPlayables.h"
#include "Scripts/Engine/Animation/AnimationTestSupport.h"
#include "Scripts/Engine/Animation/AnimatorAssets.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/Method.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Named, not anonymous: test files are compiled together.
namespace AnimationPlayableTesting
{
using namespace TrelmEngine;
using namespace TrelmEngine::Animations;
using AnimationTest::FakePlayable;
using AnimationTest::HandleOf;
using Playables::PlayableHandle;

// One typed playable, erased: build it from a handle, read its handle back, compare two.
struct Kind
{
    // Names the type in the trace of a failed check.
    const char* name;
    Tarnix::Class* type;
    // Goes through the type's Ctor, so the handle's type is checked.
    std::function<PlayableHandle(PlayableHandle)> build;
    // Wraps both handles directly, without Ctor, so handles of another type can be compared too.
    std::function<bool(PlayableHandle, PlayableHandle)> equal;
    std::function<PlayableHandle()> null;
};

// The lambdas capture nothing: P alone fixes which type they work on, which lets one loop run the
// same checks over unrelated value types.
template<class P>
Kind KindOf(const char* name)
{
    return {name, P::StaticClass(),
            [](PlayableHandle handle) {
                P value{};
                value.Ctor(handle);
                return value.GetHandle();
            },
            [](PlayableHandle a, PlayableHandle b) { return P{a}.Equals(P{b}); },
            [] {
                // The type initialiser is what sets Null, so it has to run before the static is
                // read.
                P::StaticClass()->EnsureInitialized();
                return P::GetNull().GetHandle();
            }};
}

// Lists the eight types registered with a validating constructor. A new type of that sort needs an
// entry here to be covered.
std::vector<Kind> Kinds()
{
    return {KindOf<AnimationLayerMixerPlayable>("AnimationLayerMixerPlayable"), KindOf<AnimationMixerPlayable>("AnimationMixerPlayable"),
            KindOf<AnimationMotionXToDeltaPlayable>("AnimationMotionXToDeltaPlayable"), KindOf<AnimationOffsetPlayable>("AnimationOffsetPlayable"),
            KindOf<AnimationPosePlayable>("AnimationPosePlayable"), KindOf<AnimationRemoveScalePlayable>("AnimationRemoveScalePlayable"),
            KindOf<AnimationScriptPlayable>("AnimationScriptPlayable"), KindOf<AnimatorControllerPlayable>("AnimatorControllerPlayable")};
}

// Compares the bare handles, so the checks on Ctor and GetHandle do not lean on the typed Equals
// that is tested separately.
bool Same(PlayableHandle a, PlayableHandle b) { return PlayableHandle::CompareVersion(a, b); }

// Runs each type through the cases of CheckPlayableType: null and stale handles pass because they
// are not valid, a live handle of the own type passes on its class, and a live one of another type
// raises.
TEST(AnimationPlayableTests, EachTypeKeepsANullStaleOrOwnHandleAndRefusesAnother)
{
    for (const Kind& kind : Kinds())
    {
        SCOPED_TRACE(kind.name);
        FakePlayable own{kind.type};
        // A playable of a neighbouring type: the mixer's for every type but the mixer.
        FakePlayable other{kind.type == AnimationMixerPlayable::StaticClass() ? AnimationLayerMixerPlayable::StaticClass() : AnimationMixerPlayable::StaticClass()};
        // This handle is both out of date and of the wrong type. Its version is 2 past the
        // playable's, so it is not valid, and its acceptance below shows that the type comparison
        // was never reached.
        const PlayableHandle stale = HandleOf(other, other.version + 2);
        EXPECT_TRUE(Same(PlayableHandle::GetNull(), kind.build(PlayableHandle::GetNull())));
        EXPECT_TRUE(Same(HandleOf(own), kind.build(HandleOf(own))));
        EXPECT_TRUE(Same(stale, kind.build(stale))) << "a stale handle is not checked for its type";
        // The same playable with its current version is valid, so now the type does count and the
        // constructor raises.
        Tarnix::Exception* refused = ScriptingTest::RaisedAs<Tarnix::InvalidCastException>([&] { kind.build(HandleOf(other)); });
        // An assertion rather than an expectation, because the next line reads the message through
        // this pointer.
        ASSERT_NE(nullptr, refused);
        EXPECT_EQ("The playable handle is of another playable type.", ScriptingTest::Utf8(refused->GetMessage()));

        EXPECT_TRUE(kind.equal(HandleOf(own), HandleOf(own)));
        EXPECT_FALSE(kind.equal(HandleOf(own), HandleOf(own, own.version + 2))) << "same node, another version";
        EXPECT_FALSE(kind.equal(HandleOf(own), HandleOf(other)));
        EXPECT_TRUE(Same(PlayableHandle::GetNull(), kind.null()));
    }
    // The clip playable has no constructor: its value is the handle it was given.
    FakePlayable clip{AnimationClipPlayable::StaticClass()};
    // The braces fill the handle in directly, so no type check runs here and only Equals is
    // tested.
    EXPECT_TRUE(AnimationClipPlayable{HandleOf(clip)}.Equals(AnimationClipPlayable{HandleOf(clip)}));
    EXPECT_FALSE(AnimationClipPlayable{HandleOf(clip)}.Equals(AnimationClipPlayable{}));
}

// Covers the guard in SetHandle, which looks at the handle already held before it looks at the new
// one.
TEST(AnimationPlayableTests, TheControllerPlayableTakesItsHandleOnce)
{
    FakePlayable controller{AnimatorControllerPlayable::StaticClass()};
    AnimatorControllerPlayable playable{};
    playable.Ctor(HandleOf(controller));
    EXPECT_NE(nullptr, ScriptingTest::RaisedAs<Tarnix::InvalidOperationException>([&] { playable.SetHandle(HandleOf(controller)); }));
    // Even a null handle is refused while the current one is valid, so SetHandle cannot be used to
    // clear a live playable.
    EXPECT_NE(nullptr, ScriptingTest::RaisedAs<Tarnix::InvalidOperationException>([&] { playable.SetHandle(PlayableHandle::GetNull()); }));
    // Both refusals came before the assignment, so the first handle is still held.
    EXPECT_TRUE(Same(HandleOf(controller), playable.GetHandle()));

    // Once its playable is gone the handle is no longer valid and may be replaced.
    controller.version += 2;
    // The stored handle still carries the old version, now 2 behind its playable, so IsValid is
    // false and the guard lets a new handle in.
    FakePlayable next{AnimatorControllerPlayable::StaticClass()};
    playable.SetHandle(HandleOf(next));
    EXPECT_TRUE(Same(HandleOf(next), playable.GetHandle()));
}

// Tests the handle operations that the typed playables build on: equality, boxing, hashing,
// validity and the type query.
TEST(AnimationPlayableTests, HandlesCompareByNodeAndVersionAndTellTheirPlayablesType)
{
    FakePlayable mixer{AnimationMixerPlayable::StaticClass()};
    const PlayableHandle handle = HandleOf(mixer);
    EXPECT_TRUE(PlayableHandle::op_Equality(PlayableHandle{}, PlayableHandle::GetNull()));
    EXPECT_FALSE(PlayableHandle::op_Equality(handle, HandleOf(mixer, mixer.version + 2)));
    EXPECT_TRUE(PlayableHandle::op_Inequality(handle, PlayableHandle::GetNull()));
    EXPECT_TRUE(handle.Equals(Tarnix::Box(handle)));
    // The box holds the very same handle, but inside a mixer playable. Equals must look at the
    // class of the box and not just at its contents.
    EXPECT_FALSE(handle.Equals(Tarnix::Box(AnimationMixerPlayable{handle}))) << "a box of another class";
    EXPECT_FALSE(handle.Equals(static_cast<Tarnix::Object*>(nullptr)));
    // Two handles built separately for one playable are equal, so they must hash alike to work as
    // keys.
    EXPECT_EQ(handle.GetHashCode(), HandleOf(mixer).GetHashCode());

    EXPECT_TRUE(handle.IsValid());
    EXPECT_FALSE(PlayableHandle::GetNull().IsValid());
    EXPECT_TRUE(handle.IsPlayableOfType<AnimationMixerPlayable>());
    EXPECT_FALSE(handle.IsPlayableOfType<AnimationLayerMixerPlayable>());
    // Asking a null handle for its type raises, which is why CheckPlayableType tests IsValid
    // first.
    EXPECT_NE(nullptr, ScriptingTest::RaisedAs<Tarnix::ArgumentNullException>([&] { PlayableHandle::GetNull().GetPlayableType(); }));
}

// Game.AnimationHooks: the callback the override controller runs, and a state-machine behaviour
// that overrides one short and one long handler.
class InvalidatedCounter : public Tarnix::Object
{
    TARNIX_CLASS(InvalidatedCounter, Tarnix::Object)
public:
    static void Invalidated() { ++s_Calls; }
    // Shared by the whole process, so a test sets it to 0 before counting.
    static inline int s_Calls = 0;
};

// Declares just one form of two handlers. In C++ these hide the base overloads of the same name,
// but a script lookup that searches base classes still finds the other forms there.
class RecordingBehaviour : public StateMachineBehaviour
{
    TARNIX_CLASS(RecordingBehaviour, StateMachineBehaviour)
public:
    // Records the path and the layer, so the text also proves that the arguments arrived in the
    // right places: path 5 on layer 2 gives "enter 5 2".
    void OnStateEnter(Animator*, AnimatorStateInfo info, int32_t layer) { s_Heard.push_back("enter " + std::to_string(info.m_FullPath) + " " + std::to_string(layer)); }
    void OnStateMachineExit(Animator*, int32_t layer, ControllerPlayable) { s_Heard.push_back("machine exit " + std::to_string(layer)); }
    static inline std::vector<std::string> s_Heard;
};

// The static local builds the image on the first call only. Both tests that need these classes
// call it, in whichever order they run, and the classes are registered once.
Tarnix::Image* TestImage()
{
    static Tarnix::Image* const s_Image = [] {
        Tarnix::Image* image = Tarnix::Image::Create("EngineScriptsAnimationTests.dll");
        Tarnix::ClassBuilder<InvalidatedCounter>(image, "Game", "InvalidatedCounter").Method("Invalidated", &InvalidatedCounter::Invalidated);
        // The member addresses need no signature here, because this class declares a single form
        // of each name.
        Tarnix::ClassBuilder<RecordingBehaviour>(image, "Game", "RecordingBehaviour")
            .Method("OnStateEnter", &RecordingBehaviour::OnStateEnter, Tarnix::MethodAttributes::Public | Tarnix::MethodAttributes::Virtual)
            .Method("OnStateMachineExit", &RecordingBehaviour::OnStateMachineExit, Tarnix::MethodAttributes::Public | Tarnix::MethodAttributes::Virtual);
        return image;
    }();
    return s_Image;
}

// Invokes the static method with one object argument as the engine does; the exception, or null.
ScriptingExceptionPtr CallAsTheEngine(ScriptingMethodPtr method, ScriptingObjectPtr argument)
{
    // A static method has no target object, hence the null; the controller travels as the
    // argument.
    ScriptingInvocation invocation(nullptr, method);
    // The exception is handed back to the test, which expects it in one case, so it is not to be
    // logged as well.
    invocation.logException = false;
    invocation.AddObject(argument);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    return exception;
}

TEST(AnimationPlayableTests, TheOverrideControllersCallbackRunsOnceWhenTheEngineCallsByName)
{
    TestImage();
    // The lookup asks for one parameter and leaves base classes out, so the method must be
    // declared on the override controller class itself.
    ScriptingMethodPtr notify =
        Scripting::FindMethodFiltered(AnimatorOverrideController::StaticClass(), "OnInvalidateOverrideController", 1, Scripting::kDontSearchBaseClasses);
    ASSERT_NE(nullptr, notify);
    auto* controller = static_cast<AnimatorOverrideController*>(AnimatorOverrideController::StaticClass()->NewObject());
    InvalidatedCounter::s_Calls = 0;
    EXPECT_EQ(nullptr, CallAsTheEngine(notify, controller)) << "no callback: nothing";
    Tarnix::Collector::StoreReference(&controller->m_OnInvalidated,
                                      ScriptingTest::StaticMethodDelegate<AnimatorOverrideController::OverrideControllerInvalidatedCallback>(
                                          InvalidatedCounter::StaticClass(), "Invalidated", 0));
    EXPECT_EQ(nullptr, CallAsTheEngine(notify, controller));
    EXPECT_EQ(1, InvalidatedCounter::s_Calls);
    // A null controller must raise a null reference and leave the count at 1.
    ScriptingExceptionPtr refused = CallAsTheEngine(notify, nullptr);
    ASSERT_NE(nullptr, refused);
    // The engine's exception pointer is read as the script object behind it to get at its class.
    EXPECT_EQ(Tarnix::NullReferenceException::StaticClass(), reinterpret_cast<Tarnix::Object*>(refused)->GetClass());
    EXPECT_EQ(1, InvalidatedCounter::s_Calls);
}

TEST(AnimationPlayableTests, TheFourteenHandlersAreFoundByNameAndParameterCount)
{
    TestImage();
    const struct
    {
        const char* name;
        // Parameter count of the short form. The long form has one more, the controller playable,
        // so 3 stands for 3 and 4, and 2 for 2 and 3: five names times two and two names times two
        // make fourteen.
        int shortForm;
    } handlers[] = {{"OnStateEnter", 3}, {"OnStateExit", 3}, {"OnStateUpdate", 3}, {"OnStateMove", 3}, {"OnStateIK", 3}, {"OnStateMachineEnter", 2}, {"OnStateMachineExit", 2}};
    const auto& methods = StateMachineBehaviour::StaticClass()->GetMethods();
    std::vector<std::string> declared;
    for (const Tarnix::Method* method : methods)
        declared.push_back(std::string(method->GetName()) + "/" + std::to_string(method->GetParameterCount()));
    // Built as name and count, short before long, such as "OnStateEnter/3" and then
    // "OnStateEnter/4".
    std::vector<std::string> expected;
    for (const auto& handler : handlers)
        for (int count : {handler.shortForm, handler.shortForm + 1})
            expected.push_back(std::string(handler.name) + "/" + std::to_string(count));
    // The vectors are compared element by element, so a reordered, dropped or extra method in
    // RegisterStateMachineBehaviour fails here.
    EXPECT_EQ(expected, declared) << "the handler slots in the table's order";

    // The engine finds each form on the script's class, the base's bodies where it has none.
    auto* behaviour = static_cast<RecordingBehaviour*>(RecordingBehaviour::StaticClass()->NewObject());
    auto* animator = static_cast<Animator*>(Animator::StaticClass()->NewObject());
    AnimatorStateInfo info{};
    info.m_FullPath = 5;
    int32_t layer = 2;
    AnimatorControllerPlayable playable{};
    // The list is static and keeps its entries between runs, so it is emptied before the calls.
    RecordingBehaviour::s_Heard.clear();
    for (const auto& handler : handlers)
        for (int count : {handler.shortForm, handler.shortForm + 1})
        {
            SCOPED_TRACE(std::string(handler.name) + "/" + std::to_string(count));
            // With flags 0 the search goes on into base classes, which it must for the twelve
            // forms RecordingBehaviour does not declare.
            ScriptingMethodPtr method = Scripting::FindMethodFiltered(RecordingBehaviour::StaticClass(), handler.name, count, 0);
            ASSERT_NE(nullptr, method);
            // Arguments are added in the order of the parameters: animator, state info for the
            // state handlers only, layer, and the playable for the long form. A wrong order would
            // pass values to the wrong parameters.
            ScriptingInvocation invocation(behaviour, method);
            invocation.logException = false;
            invocation.AddObject(animator);
            if (handler.shortForm == 3)
                invocation.AddStruct(&info);
            invocation.AddInt(layer);
            if (count > handler.shortForm)
                invocation.AddStruct(&playable);
            ScriptingExceptionPtr exception = nullptr;
            invocation.Invoke(&exception);
            EXPECT_EQ(nullptr, exception);
        }
    // Of fourteen calls only two leave a trace: OnStateEnter with 3 parameters, and
    // OnStateMachineExit with 3, which is its long form. The other twelve end in the empty base
    // bodies.
    EXPECT_EQ((std::vector<std::string>{"enter 5 2", "machine exit 2"}), RecordingBehaviour::s_Heard);
}
} // namespace AnimationPlayableTesting
