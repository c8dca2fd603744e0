// TrelmEngine.Object as a game script uses it: equality and liveness, the instance ID, naming,
// cloning, destruction and finding, over real engine objects through the bound internal calls.
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"
#include "Runtime/Transform/Transform.h"
#include "Scripts/Engine/Core/EngineObjectsTestScripts.h"
#include "Scripts/Engine/Core/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace EngineObjectsTest;
namespace TE = TrelmEngine;

namespace
{
::GameObject& Native(TE::GameObject* wrapper)
{
    // The global ::GameObject is the engine's own class and TE::GameObject is the script wrapper
    // around it. This dereferences the native pointer, so the wrapper must still be alive.
    return *static_cast<::GameObject*>(wrapper->m_CachedPtr);
}

struct EngineObjectTests : Fixture
{
};

// Game.EngineData: a script-data class whose constructor gives its field a default.
class EngineData : public TE::ScriptableObject
{
    TARNIX_CLASS(EngineData, TE::ScriptableObject)
public:
    // Zeroed memory could not hold 7 by chance, so finding it later shows that this constructor
    // ran.
    void Ctor() { m_Count = 7; }
    int32_t m_Count;
};

void RegisterEngineData()
{
    // The initialiser of a function-local static runs once per process, so calling this again does
    // not register the class twice.
    static const bool s_Registered = [] {
        Tarnix::ClassBuilder<EngineData>(Tarnix::Image::Find(Tarnix::kGameImageFileName), "Game", "EngineData")
            .Field("count", &EngineData::m_Count)
            .Constructor<&EngineData::Ctor>();
        return true;
    }();
    (void)s_Registered;
}
} // namespace

// Equality reads only the native pointer: a destroyed wrapper equals null everywhere and still
// is a reference of its own.
TEST_F(EngineObjectTests, EqualityAndTheBooleanConversionFollowTheNativeObject)
{
    TE::GameObject* alive = NewWrapped("Alive");
    TE::GameObject* gone = NewWrapped("Gone");
    TE::GameObject* alsoGone = NewWrapped("AlsoGone");
    TE::Object::DestroyImmediate(gone);
    TE::Object::DestroyImmediate(alsoGone);
    // Destroying ends the native object and not the wrapper: the reference is still non-null,
    // although it compares equal to null below.
    ASSERT_NE(nullptr, gone);
    // Null is paired in both orders because CompareEngineObjects handles a null on either side in
    // its own branch. The two rows "destroyed and null" and "two destroyed wrappers" together pin
    // down that equality is not transitive.
    const struct
    {
        const char* what;
        TE::Object* x;
        TE::Object* y;
        bool equal;
    } rows[] = {
        {"null and null", nullptr, nullptr, true},
        {"alive and itself", alive, alive, true},
        {"alive and null", alive, nullptr, false},
        {"null and alive", nullptr, alive, false},
        {"destroyed and null", gone, nullptr, true},
        {"null and destroyed", nullptr, gone, true},
        {"destroyed and itself", gone, gone, true},
        {"two destroyed wrappers", gone, alsoGone, false},
        {"alive and destroyed", alive, gone, false},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.equal, TE::Object::op_Equality(row.x, row.y)) << row.what;
        EXPECT_EQ(!row.equal, TE::Object::op_Inequality(row.x, row.y)) << row.what;
    }
    EXPECT_FALSE(TE::Object::op_Implicit(nullptr));
    EXPECT_FALSE(TE::Object::op_Implicit(gone));
    EXPECT_TRUE(TE::Object::op_Implicit(alive));

    // Equals: a non-engine argument is unequal even to a destroyed receiver.
    EXPECT_TRUE(gone->Equals(nullptr));
    EXPECT_FALSE(alive->Equals(nullptr));
    EXPECT_TRUE(alive->Equals(alive));
    EXPECT_FALSE(alive->Equals(gone));
    EXPECT_FALSE(gone->Equals(Text("Gone")));
    EXPECT_FALSE(alive->Equals(Text("Alive")));
    // The wrapper keeps the base object's hash code, so destroying the native object does not come
    // into it.
    EXPECT_EQ(alive->Tarnix::Object::GetHashCode(), alive->GetHashCode());
}

TEST_F(EngineObjectTests, TheInstanceIDIsReadAtItsOffsetWhichIsAskedForOnce)
{
    TE::GameObject* alive = NewWrapped("Alive");
    TE::GameObject* gone = NewWrapped("Gone");
    TE::Object::DestroyImmediate(gone);
    // The offset is cached in a static, so it is put back to the "not asked yet" value whatever
    // ran before.
    TE::Object::s_InstanceIDOffset = -1;
    // A destroyed wrapper answers 0 without asking.
    EXPECT_EQ(0, gone->GetInstanceID());
    // Still -1, which shows that the null pointer was noticed before the engine was asked.
    EXPECT_EQ(-1, TE::Object::s_InstanceIDOffset);
    EXPECT_EQ(Native(alive).GetInstanceID(), alive->GetInstanceID());
    // 8 is where the native object keeps its ID in this layout; changing the members in front of
    // it changes the expected number.
    EXPECT_EQ(8, TE::Object::s_InstanceIDOffset);
    // From then on the stored offset is used, not asked again: a wrong one gives another word.
    TE::Object::s_InstanceIDOffset = 12;
    EXPECT_NE(Native(alive).GetInstanceID(), alive->GetInstanceID());
    // The right offset has to be back before the next line reads an ID, and for later tests, as
    // the static is shared.
    TE::Object::s_InstanceIDOffset = 8;
    EXPECT_EQ(alive, TE::Object::FindObjectFromInstanceID(alive->GetInstanceID()));
    // 0 is also what a destroyed wrapper gives as its ID, so looking that up finds nothing.
    EXPECT_EQ(nullptr, TE::Object::FindObjectFromInstanceID(0));
}

TEST_F(EngineObjectTests, NameHideFlagsAndToString)
{
    TE::GameObject* gameObject = NewWrapped("Board");
    EXPECT_EQ("Board", Utf8(gameObject->GetName()));
    gameObject->SetName(Text("Tray"));
    EXPECT_EQ("Tray", Utf8(gameObject->GetName()));
    // The text is the object's current name followed by its full class name in brackets, so it
    // follows the renaming above.
    EXPECT_EQ("Tray (TrelmEngine.GameObject)", Utf8(gameObject->ToString()));
    gameObject->SetHideFlags(TE::HideFlags::HideAndDontSave);
    EXPECT_EQ(TE::HideFlags::HideAndDontSave, gameObject->GetHideFlags());
    // Only 7 bits are kept.
    gameObject->SetHideFlags(TE::HideFlags(0xff));
    EXPECT_EQ(TE::HideFlags(0x7f), gameObject->GetHideFlags());
    gameObject->SetHideFlags(TE::HideFlags::None);

    TE::Object::DestroyImmediate(gameObject);
    // ToString still answers for a destroyed object, whereas reading its name or setting its flags
    // raises.
    EXPECT_EQ("null", Utf8(gameObject->ToString()));
    // Raised gives the exception's type, a colon and its message; the message is empty here, which
    // leaves the trailing space.
    EXPECT_EQ("System.NullReferenceException: ", Raised([&] { gameObject->GetName(); }));
    EXPECT_EQ("System.NullReferenceException: ", Raised([&] { gameObject->SetHideFlags(TE::HideFlags::None); }));
}

TEST_F(EngineObjectTests, InstantiateClonesInPlaceAtAPoseOrUnderAParent)
{
    TE::GameObject* original = NewWrapped("Capsule");
    TE::GameObject* parent = NewWrapped("Board");
    // Parent and original both sit away from the origin, so keeping the world position and keeping
    // the local position give different results below.
    Native(parent).GetTransformPtr()->SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
    Native(original).GetTransformPtr()->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));

    TE::GameObject* clone = TE::Object::Instantiate(original);
    Track(&Native(clone));
    EXPECT_NE(original, clone);
    EXPECT_EQ("Capsule(Clone)", Utf8(clone->GetName()));

    // The quaternion with w = 1 and the rest 0 is the identity, so the position is what this call
    // changes.
    TE::GameObject* placed = TE::Object::Instantiate(original, TE::Vector3{4.0f, 5.0f, 6.0f}, TE::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
    Track(&Native(placed));
    EXPECT_EQ(Vector3f(4.0f, 5.0f, 6.0f), Native(placed).GetTransformPtr()->GetPosition());

    TE::Transform* parentTransform = parent->GetTransform();
    TE::GameObject* held = TE::Object::Instantiate(original, parentTransform, true);
    Track(&Native(held));
    EXPECT_EQ(Native(parent).GetTransformPtr(), Native(held).GetTransformPtr()->GetParent());
    // With world space kept, the clone stays at (1, 2, 3) although its parent stands at x = 10.
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), Native(held).GetTransformPtr()->GetPosition());
    TE::GameObject* local = TE::Object::Instantiate(original, parentTransform);
    Track(&Native(local));
    // Without the flag the original's (1, 2, 3) is kept as the local position, so the parent's x
    // of 10 is added and the world x is 11.
    EXPECT_EQ(Vector3f(11.0f, 2.0f, 3.0f), Native(local).GetTransformPtr()->GetPosition());

    // A parent that is gone is no parent.
    TE::Transform* goneParent = NewWrapped("Gone")->GetTransform();
    // Destroying the game object takes its transform with it, while goneParent itself remains a
    // non-null reference.
    TE::Object::DestroyImmediate(goneParent->GetGameObject());
    TE::GameObject* loose = TE::Object::Instantiate(original, goneParent, true);
    Track(&Native(loose));
    EXPECT_EQ(nullptr, Native(loose).GetTransformPtr()->GetParent());
}

TEST_F(EngineObjectTests, InstantiateRefusesNullSourcesScriptDataAtAPoseAndClonesDestroyedInAwake)
{
    const std::string nullSource = "System.ArgumentException: The Object you want to instantiate is null.";
    const TE::Vector3 at{0.0f, 0.0f, 0.0f};
    const TE::Quaternion still{0.0f, 0.0f, 0.0f, 1.0f};
    // Three entry points are tried, plain, at a pose and typed as a GameObject, because each has
    // to refuse null with the same message.
    EXPECT_EQ(nullSource, Raised([] { TE::Object::Instantiate(static_cast<TE::Object*>(nullptr)); }));
    EXPECT_EQ(nullSource, Raised([&] { TE::Object::Instantiate(static_cast<TE::Object*>(nullptr), at, still); }));
    EXPECT_EQ(nullSource, Raised([] { TE::Object::Instantiate(static_cast<TE::GameObject*>(nullptr)); }));

    // A destroyed source passes the reference test and is refused by the engine.
    TE::GameObject* gone = NewWrapped("Gone");
    TE::Object::DestroyImmediate(gone);
    // The different exception type shows who refused: ArgumentException comes from the check on
    // the script side, NullReferenceException from the engine call.
    EXPECT_EQ("System.NullReferenceException: ", Raised([&] { TE::Object::Instantiate(gone); }));

    // Script data is refused at a pose before the engine is asked (an unbound wrapper will do).
    TE::Object* data = static_cast<TE::Object*>(TE::ScriptableObject::StaticClass()->NewObject());
    EXPECT_EQ("System.ArgumentException: Cannot instantiate a ScriptableObject with a position and rotation",
              Raised([&] { TE::Object::Instantiate(data, at, still); }));

    // The clone's Awake destroys it: the clone compares equal to null and Instantiate raises.
    TE::GameObject* original = NewWrapped("Doomed");
    original->AddComponent<Prober>();
    Take();
    // Set after the original has its Prober, so the original does not destroy itself; the hook
    // acts on the clone's Awake.
    Prober::s_OnAwake = [](Prober& prober) { TE::Object::DestroyImmediate(prober.GetGameObject()); };
    TE::TrelmException* exception = ScriptingTest::RaisedAs<TE::TrelmException>([&] { TE::Object::Instantiate(original); });
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ(int32_t(0x80004003u), exception->m_HResult);
    // Both calls carry the name with "(Clone)", so the clone was already named when its Awake ran.
    // Take has emptied the record beforehand, so the original's own calls are not in it.
    EXPECT_EQ((Calls{"Awake Doomed(Clone)", "OnDestroy Doomed(Clone)"}), Take());
}

TEST_F(EngineObjectTests, DestroyWaitsForItsDelayAndDestroyImmediateActsAtOnce)
{
    TestLogCapture log;
    // An empty string from Raised means that nothing was raised. Together with the log count below
    // it shows that destroying null is silent as well as harmless.
    EXPECT_EQ("", Raised([] {
        TE::Object::Destroy(nullptr);
        TE::Object::Destroy(nullptr, 1.0f);
        TE::Object::DestroyImmediate(nullptr);
    }));
    EXPECT_EQ(0u, log.Count());

    TE::GameObject* later = NewWrapped("Later");
    // The object survives two frames and is gone after the third, so 0.05 seconds has to fall
    // between them; a different frame step in the fixture would shift this.
    TE::Object::Destroy(later, 0.05f);
    EXPECT_TRUE(TE::Object::op_Implicit(later));
    Frame();
    Frame();
    EXPECT_TRUE(TE::Object::op_Implicit(later));
    Frame();
    EXPECT_TRUE(TE::Object::op_Equality(later, nullptr));
    EXPECT_EQ(0, later->GetInstanceID());
    // Destroying what is gone again does nothing.
    EXPECT_EQ("", Raised([&] {
        TE::Object::Destroy(later);
        TE::Object::DestroyImmediate(later, true);
    }));

    TE::GameObject* now = NewWrapped("Now");
    TE::Component* prober = now->AddComponent<Prober>();
    Take();
    TE::Object::DestroyImmediate(now);
    // Read without a frame in between, which shows that OnDestroy ran inside DestroyImmediate.
    EXPECT_EQ((Calls{"OnDestroy Now"}), Take());
    EXPECT_TRUE(TE::Object::op_Equality(now, nullptr));
    // The component was not destroyed by name: it goes with its game object, and its wrapper then
    // equals null too.
    EXPECT_TRUE(TE::Object::op_Equality(prober, nullptr));
    // Unlike Destroy and DestroyImmediate, this call does not accept an object that is already
    // gone.
    EXPECT_EQ("System.NullReferenceException: ", Raised([&] { TE::Object::DontDestroyOnLoad(now); }));
}

// Never null: a type the engine refuses gives an empty array (the engine logs why) and
// FindObjectOfType null, where a null array used to raise in script code.
TEST_F(EngineObjectTests, FindObjectsOfTypeFindsActiveSceneObjectsAndNeverAnswersNull)
{
    TE::GameObject* first = NewWrapped("First");
    TE::GameObject* asleep = NewWrapped("Asleep");
    Prober* found = first->AddComponent<Prober>();
    asleep->AddComponent<Prober>();
    // The second object has a Prober as well, so a result of length 1 shows that inactive objects
    // are left out.
    asleep->SetActive(false);

    Tarnix::ArrayOf<Prober*>* probers = TE::Object::FindObjectsOfType<Prober>();
    ASSERT_EQ(1, probers->GetLength());
    EXPECT_EQ(found, probers->Data()[0]);
    // The engine's array has the class of the requested element type, which is what makes it
    // usable as an array of Prober.
    EXPECT_EQ(Prober::StaticClass()->GetArrayClass(), probers->GetClass());
    EXPECT_EQ(found, TE::Object::FindObjectOfType<Prober>());
    EXPECT_EQ(nullptr, TE::Object::FindObjectOfType<Other>());
    EXPECT_EQ(0, TE::Object::FindObjectsOfType<Other>()->GetLength());

    // Capturing starts after the valid searches, so the count below covers just the refused ones.
    TestLogCapture log;
    Tarnix::Array* none = TE::Object::FindObjectsOfType(TE::TypeOf<ExportTest::NativeHandle>());
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(0, none->GetLength());
    EXPECT_EQ(nullptr, TE::Object::FindObjectOfType(TE::TypeOf<ExportTest::NativeHandle>()));
    EXPECT_EQ(nullptr, TE::Object::FindObjectOfType(nullptr));
    // One message for each refused search: the array search, then the single search for the same
    // type, then the one for null. FindObjectOfType logs too because it goes through
    // FindObjectsOfType. Index 2 is therefore the null type.
    ASSERT_EQ(3u, log.Count());
    EXPECT_EQ("FindAllObjectsOfType: The type has to be derived from TrelmEngine.Object. Type is NativeHandle.", log.Messages()[0]);
    EXPECT_EQ("FindAllObjectsOfType: Invalid Type", log.Messages()[2]);
}

// A search from inside OnDestroy, while a game object's behaviours are being destroyed, answers
// only objects that are still alive.
TEST_F(EngineObjectTests, FindObjectsOfTypeFromOnDestroyAnswersLiveObjectsOnly)
{
    TE::GameObject* doomed = NewWrapped("Doomed");
    TE::GameObject* kept = NewWrapped("Kept");
    // Two behaviours on the doomed object mean that a search made from one's OnDestroy happens
    // while the other is also on its way out.
    doomed->AddComponent<Prober>();
    doomed->AddComponent<Prober>();
    Prober* survivor = kept->AddComponent<Prober>();
    std::vector<Prober*> seen;
    int calls = 0;
    // calls and seen are captured by reference, so the hook must not run once this test's locals
    // are gone.
    Prober::s_OnDestroy = [&](Prober&) {
        ++calls;
        Tarnix::ArrayOf<Prober*>* found = TE::Object::FindObjectsOfType<Prober>();
        for (int32_t i = 0; i < found->GetLength(); ++i)
        {
            EXPECT_TRUE(TE::Object::op_Implicit(found->Data()[i]));
            seen.push_back(found->Data()[i]);
        }
    };
    TE::Object::DestroyImmediate(doomed);
    // Without this count the checks inside the hook would pass unnoticed if it did not run.
    EXPECT_EQ(1, calls);
    // The survivor has to be among the answers, so returning an empty array would not be enough to
    // pass.
    EXPECT_NE(seen.end(), std::find(seen.begin(), seen.end(), survivor));
    EXPECT_TRUE(TE::Object::op_Equality(doomed, nullptr));
}

TEST_F(EngineObjectTests, TheEngineExceptionsCarryTheirResultCodeAndDefaultMessage)
{
    for (Tarnix::Class* klass : {TE::TrelmException::StaticClass(), TE::DestroyedObjectException::StaticClass()})
    {
        auto* exception = static_cast<Tarnix::Exception*>(klass->NewObject());
        // NewObject does not set the message or the code; they come from the parameterless
        // constructor, which is run here through the class rather than called directly.
        ASSERT_TRUE(klass->RunDefaultConstructor(exception));
        EXPECT_EQ(int32_t(0x80004003u), exception->m_HResult) << klass->GetName();
        EXPECT_EQ("An engine operation failed.", Utf8(exception->GetMessage())) << klass->GetName();
    }
    TE::TrelmException* withMessage = TE::TrelmException::New("broken");
    EXPECT_EQ("broken", Utf8(withMessage->GetMessage()));
    // This exception was made from a C string by New and not by the constructor call above, and it
    // has to carry the same code.
    EXPECT_EQ(int32_t(0x80004003u), withMessage->m_HResult);
    EXPECT_EQ("TrelmEngine.TrelmException: broken", Raised([] { TE::RaiseTrelmException("broken"); }));
}

TEST_F(EngineObjectTests, CreateInstanceMakesAScriptDataAssetWithItsDefaults)
{
    RegisterEngineData();
    EngineData* data = TE::ScriptableObject::CreateInstance<EngineData>();
    ASSERT_TRUE(TE::Object::op_Implicit(data));
    // The 7 comes from EngineData's constructor, so creating the asset through the engine ran it.
    EXPECT_EQ(7, data->m_Count);
    auto* native = static_cast<::Object*>(data->GetNativePointer());
    // On the native side a script-data asset is a MonoBehaviour, although its script class derives
    // from ScriptableObject.
    EXPECT_NE(nullptr, dynamic_cast<MonoBehaviour*>(native));
    EngineData* other = TE::ScriptableObject::CreateInstance<EngineData>();
    EXPECT_NE(data, other) << "a new asset each time";
    // A null type gives null here and does not raise.
    EXPECT_EQ(nullptr, TE::ScriptableObject::CreateInstance(nullptr));
    ::Object::DestroyObject(native);
    ::Object::DestroyObject(static_cast<::Object*>(other->GetNativePointer()));
    // Runs a collection once both native objects are destroyed, while their wrappers may still
    // exist.
    Tarnix::Collector::Collect();
}
