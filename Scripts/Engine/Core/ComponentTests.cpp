// TrelmEngine.Component and GameObject as a game script uses them: construction, activation,
// layer and tag, finding, the component lookups and their typed forms, and messages, over real
// engine objects through the bound internal calls.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TypeObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Runtime/Transform/Transform.h"
#include "Scripts/Engine/Core/EngineObjectsTestScripts.h"
#include "Scripts/Engine/Core/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace EngineObjectsTest;
namespace TE = TrelmEngine;

namespace
{
// Adds to the shared fixture what these tests need: parented objects, tracking of objects the
// script constructors make, and arrays as vectors.
struct ComponentTests : Fixture
{
    // A wrapped game object under the parent (null: a root).
    TE::GameObject* NewChild(const char* name, TE::GameObject* parent)
    {
        TE::GameObject* child = NewWrapped(name);
        // The global Transform is the engine's own class, not the script wrapper of the same name.
        // Parenting is done on the native pair behind the two wrappers, so the tests start from a
        // real engine hierarchy.
        static_cast<::Transform*>(child->GetTransform()->m_CachedPtr)->SetParent(static_cast<::Transform*>(parent->GetTransform()->m_CachedPtr));
        return child;
    }
    // For objects made by the script constructors instead of NewWrapped. It hands the native
    // object to the fixture's Track and returns the same wrapper, so it can wrap a constructor
    // call inside an expression.
    TE::GameObject* Created(TE::GameObject* gameObject)
    {
        Track(static_cast<::Object*>(gameObject->m_CachedPtr));
        return gameObject;
    }
    // Copies the array into a vector, so that one comparison covers length, order and identity of
    // the elements.
    template<class T>
    std::vector<T*> Elements(Tarnix::ArrayOf<T*>* array)
    {
        return std::vector<T*>(array->Data(), array->Data() + array->GetLength());
    }
};
} // namespace

// Covers construction without arguments, with a name and types, with an empty type list and with a
// null one.
TEST_F(ComponentTests, ConstructorsMakeANamedObjectWithATransformAndTheGivenComponents)
{
    TE::GameObject* unnamed = Created(TE::GameObject::New());
    EXPECT_EQ("New Game Object", Utf8(unnamed->GetName()));
    EXPECT_NE(nullptr, unnamed->GetTransform());
    // The transform counts as a component, so a new object already holds one.
    EXPECT_EQ(1, unnamed->GetComponents<TE::Component>()->GetLength());
    EXPECT_EQ(unnamed, unnamed->GetGameObject());

    Tarnix::ArrayOf<Tarnix::TypeObject*>* types = Tarnix::ArrayOf<Tarnix::TypeObject*>::New(2);
    types->Data()[0] = TE::TypeOf<Prober>();
    types->Data()[1] = TE::TypeOf<Other>();
    TE::GameObject* built = Created(TE::GameObject::New(Text("Built"), types));
    EXPECT_EQ("Built", Utf8(built->GetName()));
    // Three components: the transform, then the Prober and the Other from the type list.
    EXPECT_EQ(3, built->GetComponents<TE::Component>()->GetLength());
    EXPECT_NE(nullptr, built->GetComponent<Other>());
    // An empty type list is accepted and leaves just the transform, unlike the null list below.
    EXPECT_EQ(1, Created(TE::GameObject::New(Text("Bare"), Tarnix::ArrayOf<Tarnix::TypeObject*>::New(0)))->GetComponents<TE::Component>()->GetLength());

    // A null type list: the object is made and named first.
    TE::GameObject* half = static_cast<TE::GameObject*>(TE::GameObject::StaticClass()->NewObject());
    // Allocation and constructor are separate calls here, so the test still holds the wrapper
    // after the constructor raises.
    EXPECT_EQ("System.NullReferenceException: ", Raised([&] { half->Ctor(Text("Half"), nullptr); }));
    // Tracked only now, because the native pointer is set by the constructor, not by NewObject.
    Created(half);
    // Finding it by name proves that the native object was created and named before the exception.
    EXPECT_EQ(half, TE::GameObject::Find(Text("Half")));
    // A destroyed object keeps its self-reference: no engine call is made.
    TE::Object::DestroyImmediate(half);
    EXPECT_EQ(half, half->GetGameObject());
}

// An object has its own active flag and an effective state that also depends on its parents; the
// first half keeps the two apart.
TEST_F(ComponentTests, ActivationLayerAndTag)
{
    TE::GameObject* parent = NewWrapped("Parent");
    TE::GameObject* child = NewChild("Child", parent);
    parent->SetActive(false);
    EXPECT_FALSE(parent->GetActiveSelf());
    // Switching the parent off leaves the child's own flag set. What changes is its state in the
    // hierarchy, and GetActive follows that state, not the flag.
    EXPECT_TRUE(child->GetActiveSelf());
    EXPECT_FALSE(child->GetActiveInHierarchy());
    EXPECT_FALSE(child->GetActive());
    parent->SetActiveOld(true);
    EXPECT_TRUE(child->GetActiveInHierarchy());
    EXPECT_TRUE(child->GetActive());

    child->SetLayer(5);
    EXPECT_EQ(5, child->GetLayer());

    Prober* prober = child->AddComponent<Prober>();
    // The tag belongs to the game object: what is set through the component is read back through
    // the object, and the other way round.
    EXPECT_EQ("Untagged", Utf8(prober->GetTag()));
    prober->SetTag(Text("Player"));
    EXPECT_EQ("Player", Utf8(child->GetTag()));
    TestLogCapture log;
    // An undefined tag raises nothing. It logs one message, and the tag set before stays in place.
    child->SetTag(Text("Nope"));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Tag: Nope is not defined.", log.Messages()[0]);
    EXPECT_EQ("Player", Utf8(prober->GetTag()));
}

TEST_F(ComponentTests, FindTakesANameOrAPathAndAnswersActiveObjectsOnly)
{
    TE::GameObject* board = NewWrapped("Board");
    TE::GameObject* capsule = NewChild("Capsule", board);
    NewWrapped("Asleep")->SetActive(false);
    // A leading slash anchors the path at a root: "/Board/Capsule" is found, while "/Capsule" is
    // not, because Capsule lies under Board. Asleep exists but is inactive, so it gives null, as
    // the empty name does.
    const struct
    {
        const char* name;
        TE::GameObject* found;
    } rows[] = {
        {"Board", board}, {"Board/Capsule", capsule}, {"/Board/Capsule", capsule}, {"/Capsule", nullptr}, {"Asleep", nullptr}, {"", nullptr},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.found, TE::GameObject::Find(Text(row.name))) << row.name;
}

TEST_F(ComponentTests, LookupsByTypeInterfaceAndTypedFormOnAComponentAndItsGameObject)
{
    TE::GameObject* host = NewWrapped("Host");
    Prober* prober = host->AddComponent<Prober>();
    // Added through the native game object, and after the Prober, so component order is transform,
    // Prober, receiver.
    ExportTest::Receiver& receiver = AddReceiver(*static_cast<::GameObject*>(host->m_CachedPtr));
    TE::Component* transform = host->GetTransform();

    // A lookup by interface skips the Prober, although it was added first, and returns the
    // component that implements the interface.
    EXPECT_EQ(&receiver, host->GetComponent(TE::TypeOf<ExportTest::IPingable>()));
    EXPECT_EQ(&receiver, prober->GetComponent(TE::TypeOf<ExportTest::IPingable>()));
    // Asking the transform searches its whole game object, so it finds a sibling component.
    EXPECT_EQ(prober, transform->GetComponent(TE::TypeOf<Prober>()));
    EXPECT_EQ(prober, host->GetComponent<Prober>());
    EXPECT_EQ(prober, transform->GetComponent<Prober>());
    EXPECT_EQ(nullptr, host->GetComponent<Other>());
    EXPECT_EQ(nullptr, prober->GetComponent(TE::TypeOf<Other>()));
    // Every MonoBehaviour in component order.
    EXPECT_EQ((std::vector<TE::MonoBehaviour*>{prober, &receiver}), Elements(transform->GetComponents<TE::MonoBehaviour>()));
    // The array has the class of the requested element type, MonoBehaviour[], although its
    // elements are of derived classes.
    EXPECT_EQ(TE::MonoBehaviour::StaticClass()->GetArrayClass(), host->GetComponents<TE::MonoBehaviour>()->GetClass());
    // No match gives an empty array, where the single lookup gives null.
    EXPECT_EQ(0, host->GetComponents<Other>()->GetLength());

    TestLogCapture log;
    EXPECT_EQ("System.ArgumentException: Type cannot be null.", Raised([&] { host->GetComponent(nullptr); }));

    // Only the native half is gone. The script object can still be called, and each call below
    // raises instead of returning null.
    TE::Object::DestroyImmediate(prober);
    EXPECT_EQ("System.NullReferenceException: ", Raised([&] { prober->GetComponent(TE::TypeOf<Prober>()); }));
    EXPECT_EQ("System.NullReferenceException: ", Raised([&] { prober->GetComponent<Prober>(); }));
    EXPECT_EQ("System.NullReferenceException: ", Raised([&] { prober->GetTag(); }));
    EXPECT_EQ("System.NullReferenceException: ", Raised([&] { prober->GetTransform(); }));
}

// Children: this object first (even inactive), then depth first; an inactive child is skipped
// with its subtree unless asked for. Parents: this object, then up to the root.
TEST_F(ComponentTests, LookupsInChildrenSkipInactiveOnesAndInParentsWalkUp)
{
    // The tree is Root with the children Awake and Asleep, and Below under Asleep. At first the
    // only Prober sits on Below, beneath the object that is switched off.
    TE::GameObject* root = NewWrapped("Root");
    TE::GameObject* awake = NewChild("Awake", root);
    TE::GameObject* asleep = NewChild("Asleep", root);
    TE::GameObject* below = NewChild("Below", asleep);
    Prober* belowProber = below->AddComponent<Prober>();
    asleep->SetActive(false);

    // Below's own flag is still set, but it is reached through Asleep, so the default search
    // misses it and the one with true finds it.
    EXPECT_EQ(nullptr, root->GetComponentInChildren<Prober>());
    EXPECT_EQ(belowProber, root->GetComponentInChildren<Prober>(true));
    EXPECT_EQ(belowProber, root->GetTransform()->GetComponentInChildren(TE::TypeOf<Prober>(), true));
    EXPECT_EQ(0, root->GetComponentsInChildren<Prober>()->GetLength());
    EXPECT_EQ(1, root->GetComponentsInChildren<Prober>(true)->GetLength());
    // The inactive object itself is searched.
    EXPECT_EQ(belowProber, below->GetComponentInChildren<Prober>());

    Prober* awakeProber = awake->AddComponent<Prober>();
    EXPECT_EQ(awakeProber, root->GetTransform()->GetComponentInChildren<Prober>());
    // Added after Awake's Prober and still found first: the order follows the hierarchy, not the
    // time of creation.
    Prober* rootProber = root->AddComponent<Prober>();
    EXPECT_EQ(rootProber, root->GetComponentInChildren<Prober>());
    EXPECT_EQ((std::vector<Prober*>{rootProber, awakeProber}), Elements(root->GetComponentsInChildren<Prober>()));

    // Leaf has no Prober of its own, so the search climbs one level to Awake. Started on Awake, it
    // stops at Awake itself.
    TE::GameObject* leaf = NewChild("Leaf", awake);
    EXPECT_EQ(awakeProber, leaf->GetComponentInParent<Prober>());
    EXPECT_EQ(awakeProber, leaf->GetTransform()->GetComponentInParent<Prober>());
    EXPECT_EQ(awakeProber, awake->GetComponentInParent<Prober>());
    // Nearest object first: Awake's match, then Root's, the reverse of the order in the search
    // through the children.
    EXPECT_EQ((std::vector<Prober*>{awakeProber, rootProber}), Elements(leaf->GetTransform()->GetComponentsInParent<Prober>()));
    EXPECT_EQ(nullptr, leaf->GetComponentInParent<Other>());
}

// The list forms replace what the list held with the matches in component order.
TEST_F(ComponentTests, ListLookupsFillTheListInComponentOrder)
{
    TE::GameObject* host = NewWrapped("Host");
    Prober* first = host->AddComponent<Prober>();
    host->AddComponent<Other>();
    Prober* second = host->AddComponent<Prober>();
    Tarnix::List<Prober*>* list = Tarnix::List<Prober*>::New();
    // Five stale entries, more than the two matches, so a lookup that appended or only overwrote
    // would leave a count other than 2.
    for (int i = 0; i < 5; ++i)
        list->Add(first);
    host->GetComponents<Prober>(list);
    ASSERT_EQ(2, list->Count());
    EXPECT_EQ(first, (*list)[0]);
    EXPECT_EQ(second, (*list)[1]);

    Tarnix::List<TE::MonoBehaviour*>* behaviours = Tarnix::List<TE::MonoBehaviour*>::New();
    first->GetComponents<TE::MonoBehaviour>(behaviours);
    // Three scripts are on the host: Prober, Other, Prober. The transform is not a MonoBehaviour
    // and stays out.
    EXPECT_EQ(3, behaviours->Count());
    // The type searched for may be narrower than the list's element type: a MonoBehaviour list is
    // filled with Other alone.
    first->GetComponents(TE::TypeOf<Other>(), behaviours);
    ASSERT_EQ(1, behaviours->Count());
    EXPECT_EQ(Other::StaticClass(), (*behaviours)[0]->GetClass());

    TE::GameObject* child = NewChild("Child", host);
    Prober* onChild = child->AddComponent<Prober>();
    // The host's two Probers come first and the child's third, at index 2.
    first->GetComponentsInChildren<Prober>(list);
    EXPECT_EQ(3, list->Count());
    EXPECT_EQ(onChild, (*list)[2]);
    // Seen from the child the order turns round: its own Prober is at index 0, followed by the
    // host's two.
    onChild->GetComponentsInParent<Prober>(false, list);
    EXPECT_EQ(3, list->Count());
    EXPECT_EQ(onChild, (*list)[0]);
}

// Option 1 (no receiver required) lets a missing receiver pass silently; option 0, the default
// of the overloads without options, logs it as an error naming the object and the method.
TEST_F(ComponentTests, MessagesReachReceiversAndOnlyARequiredReceiverIsMissed)
{
    TE::GameObject* host = NewWrapped("Host");
    TE::GameObject* child = NewChild("Child", host);
    host->AddComponent<Prober>();
    child->AddComponent<Prober>();
    // Discards the calls recorded while the components were added, so the next Take holds only
    // what the messages cause.
    Take();
    TestLogCapture log;
    host->SendMessage(Text("OnPing"), Text("value"), TE::SendMessageOptions::DontRequireReceiver);
    EXPECT_EQ((Calls{"OnPing Host with value"}), Take());
    host->SendMessage(Text("Ping"));
    EXPECT_EQ((Calls{"Ping Host"}), Take());
    EXPECT_EQ("", Raised([&] { host->SendMessage(Text("Nobody"), TE::SendMessageOptions::DontRequireReceiver); }));
    EXPECT_EQ("", Raised([&] { host->BroadcastMessage(Text("Nobody"), TE::SendMessageOptions::DontRequireReceiver); }));
    EXPECT_EQ("", Raised([&] { host->GetTransform()->BroadcastMessage(Text("Nobody"), nullptr, TE::SendMessageOptions::DontRequireReceiver); }));
    EXPECT_EQ(0u, log.Count());
    // The text begins with SendMessage for broadcasts too, so the three failing calls below give
    // the same message.
    const std::string missing = "SendMessage: object Host does not have receiver for function Nobody!";
    EXPECT_EQ("", Raised([&] { host->SendMessage(Text("Nobody"), TE::SendMessageOptions::RequireReceiver); }));
    host->BroadcastMessage(Text("Nobody"));
    host->GetTransform()->BroadcastMessage(Text("Nobody"));
    EXPECT_EQ(std::vector<std::string>(3, missing), log.Messages());
    // The transform's broadcast is also reported under the game object's instance ID, not the
    // transform's.
    EXPECT_EQ(std::vector<int>(3, host->GetInstanceID()), log.InstanceIDs());
    EXPECT_EQ(std::vector<int>(3, LogMode::kError), log.Modes());
    host->BroadcastMessage(Text("Ping"));
    // A broadcast reaches the object itself before its children.
    EXPECT_EQ((Calls{"Ping Host", "Ping Child"}), Take());
    host->GetTransform()->BroadcastMessage(Text("OnPing"), Text("value"), TE::SendMessageOptions::RequireReceiver);
    EXPECT_EQ((Calls{"OnPing Host with value", "OnPing Child with value"}), Take());
    // An inactive child is left out of the broadcast, while the active host still gets it.
    child->SetActive(false);
    host->GetTransform()->BroadcastMessage(Text("Ping"));
    EXPECT_EQ((Calls{"Ping Host"}), Take());
}

// A receiver that destroys its game object ends the message there; one that destroys the
// parent during a broadcast ends the broadcast; the wrappers then equal null.
TEST_F(ComponentTests, AReceiverThatDestroysItsObjectsEndsTheMessageCleanly)
{
    TE::GameObject* host = NewWrapped("Host");
    Prober* first = host->AddComponent<Prober>();
    Prober* second = host->AddComponent<Prober>();
    // The hook runs inside the Prober's Ping handler, so the object is destroyed while the engine
    // is still delivering the message.
    Prober::s_OnPing = [](Prober& self) { TE::Object::DestroyImmediate(self.GetGameObject()); };
    Take();
    host->SendMessage(Text("Ping"));
    const Calls calls = Take();
    // Two Probers were on the host but only one was pinged. Counting the ping alone keeps other
    // recorded calls out of the check.
    EXPECT_EQ(1, std::count(calls.begin(), calls.end(), "Ping Host"));
    // The C++ pointers are still non-null. The script equality is what treats a wrapper with a
    // destroyed native object as null.
    EXPECT_TRUE(TE::Object::op_Equality(first, nullptr));
    EXPECT_TRUE(TE::Object::op_Equality(second, nullptr));
    EXPECT_TRUE(TE::Object::op_Equality(host, nullptr));

    TE::GameObject* parent = NewWrapped("Parent");
    TE::GameObject* child = NewChild("Child", parent);
    TE::GameObject* sibling = NewChild("Sibling", parent);
    child->AddComponent<Prober>();
    sibling->AddComponent<Prober>();
    // Replaces the first hook. The parent has no Prober, so the first ping goes to Child, which
    // destroys the parent and with it Sibling, before Sibling is reached.
    Prober::s_OnPing = [parent](Prober&) { TE::Object::DestroyImmediate(parent); };
    Take();
    parent->BroadcastMessage(Text("Ping"));
    const Calls broadcast = Take();
    EXPECT_EQ(1, std::count(broadcast.begin(), broadcast.end(), "Ping Child"));
    EXPECT_EQ(0, std::count(broadcast.begin(), broadcast.end(), "Ping Sibling"));
    EXPECT_TRUE(TE::Object::op_Equality(sibling, nullptr));
}

// AddComponent's soft cast gives null where the engine adds nothing; the strict casts of the
// other typed forms let null through and refuse another class.
TEST_F(ComponentTests, SoftAndStrictCasts)
{
    TE::GameObject* host = NewWrapped("Host");
    Prober* prober = host->AddComponent<Prober>();
    ASSERT_NE(nullptr, prober);
    EXPECT_EQ(Prober::StaticClass(), prober->GetClass());
    {
        // The block limits the capture to this one call, whose refusal is logged once.
        TestLogCapture log;
        EXPECT_EQ(nullptr, host->AddComponent<TE::MonoBehaviour>());
        EXPECT_EQ(1u, log.Count());
    }
    EXPECT_EQ(nullptr, TE::SoftCast<Other>(prober));
    // A cast to a base class succeeds and returns the same pointer.
    EXPECT_EQ(prober, TE::SoftCast<TE::Behaviour>(prober));
    EXPECT_EQ(nullptr, TE::StrictCast<Other>(nullptr));
    EXPECT_EQ("System.InvalidCastException: Unable to cast object of type 'Game.Prober' to type 'Game.Other'.",
              Raised([&] { TE::StrictCast<Other>(prober); }));
    // No Other exists in the scene, so the strict cast inside the typed form receives null and
    // passes it on.
    EXPECT_EQ(nullptr, TE::Object::FindObjectOfType<Other>());
    // A typed array of another element class is refused as a whole.
    EXPECT_EQ("System.InvalidCastException: Unable to cast object of type 'Game.Prober[]' to type 'Game.Other[]'.",
              Raised([&] { TE::StrictCastArray<Other>(host->GetComponentsInternal(TE::TypeOf<Prober>(), true, false, true, false, nullptr)); }));
}
