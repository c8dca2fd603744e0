/*
 * Tests destruction and adding through GameObjectUtility: which requests are refused and with what
 * text, the order in which a hierarchy is torn down, and what happens when a callback destroys the
 * object still being worked on. Make builds game objects whose TestComponents write their
 * callbacks to s_Calls and run handlers set by the test; the handlers issue the nested requests.
 * Results are then read through instance IDs, since references to destroyed objects dangle.
 * Handlers, hooks and flags are shared state and have to be put back before the next test.
 */
#include "Runtime/Misc/GameObjectUtility.h"

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "TestSupport/Core/TestClassIDs.h"
#include "TestSupport/ObjectModel/GameObjectTestTypes.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// A transform of another class, as a rect transform is.
class TestRectTransform : public Transform
{
    TRELM_DECLARE_OBJECT_CLASS(TestRectTransform, Transform)
public:
    explicit TestRectTransform(MemLabelId label) : Transform(label) {}
};

// Requires a TestComponent on its game object; runs s_OnDidRemove when its game object loses
// a component.
class TestDependent : public Component
{
    TRELM_DECLARE_OBJECT_CLASS(TestDependent, Component)
public:
    explicit TestDependent(MemLabelId label) : Component(label) {}

    // Static, so it is shared by the instances and outlasts a test; TearDown empties it.
    static std::function<void(TestDependent&)> s_OnDidRemove;
    // Registered for TestDependent's type, so the receiver can be cast without a check. With no
    // handler set the message is ignored.
    static void OnDidRemoveComponent(Object* receiver, int, void*)
    {
        if (s_OnDidRemove)
            s_OnDidRemove(*static_cast<TestDependent*>(receiver));
    }
};
std::function<void(TestDependent&)> TestDependent::s_OnDidRemove;

TRELM_IMPLEMENT_OBJECT_CLASS(TestRectTransform)
TRELM_IMPLEMENT_OBJECT_CLASS(TestDependent)

namespace
{
    // The first name requires the second. This is the dependency that the refusal texts below
    // report.
    const ComponentRequirementPair kTestRequirements[] = { { "TestDependent", "TestComponent" } };
}

// Registers the types declared above; the test program has to call it before a test creates them.
void RegisterGameObjectUtilityTestTypes()
{
    // The offsets, 1 here and 2 below, keep the two types apart above this file's base ID.
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<TestRectTransform>("TestRectTransform", "", "Tests", TestClassIDs::kGameObjectUtility + 1));
    TypeRegistration dependent = MakeObjectTypeRegistration<TestDependent>("TestDependent", "", "Tests", TestClassIDs::kGameObjectUtility + 2);
    // The message callback is handed over with the registration instead of being installed here,
    // as it refers to TestDependent's type record.
    dependent.initCallback = [] {
        GetMessageHandler().RegisterMessageCallback(TestDependent::GetTypeStatic(), EngineMessages::kOnDidRemoveComponentMessage, &TestDependent::OnDidRemoveComponent, Component::GetTypeStatic());
    };
    GetTypeManager().RegisterType(dependent);
    // The count has to match the length of kTestRequirements.
    ComponentRequirement::RegisterModuleRequirements(kTestRequirements, 1);
}

namespace
{
    typedef std::vector<std::string> Strings;

    // Expected log texts, compared in full, so a changed word in the messages fails the tests.
    const char* const kMultipleTimes = "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
    const char* const kGameObjectInActivation = "Cannot destroy GameObject while it is being activated or deactivated.";

    class GameObjectUtilityTests : public ::testing::Test
    {
    protected:
        // Handlers go before objects: they capture locals of the finished test by reference, and
        // destroying the objects would otherwise run them. The calls are cleared last because the
        // destruction itself records some.
        void TearDown() override
        {
            TestComponent::s_OnAwake = nullptr;
            TestDependent::s_OnDidRemove = nullptr;
            // Newest first, so children made after their parents are destroyed on their own.
            for (size_t i = m_Made.size(); i-- > 0;)
            {
                // Objects that the test destroyed give null here. m_Made holds IDs of game objects
                // alone, which the casts below rely on.
                if (Object* object = Object::IDToPointer(m_Made[i]))
                {
                    for (int c = 0; c < static_cast<GameObject*>(object)->GetComponentCount(); ++c)
                    {
                        // A dynamic_cast also catches derived test components and gives null for
                        // the rest, such as the Transform.
                        TestComponent* test = dynamic_cast<TestComponent*>(static_cast<GameObject*>(object)->GetComponentPtrAtIndex(c));
                        if (test != nullptr)
                            test->onDeactivate = test->onMessage = test->onWillDestroy = test->onMaskChanged = nullptr;
                    }
                    GameObjectUtility::DestroyObjectFully(object);
                }
            }
            TestComponent::s_Calls.clear();
        }

        // A game object with a transform and a TestComponent labelled name, under parent.
        GameObject& Make(const char* name, GameObject* parent = nullptr, bool active = true)
        {
            GameObject* gameObject = CreateObjectFromCode<GameObject>();
            gameObject->SetName(name);
            GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic());
            Test(*gameObject, name);
            m_Made.push_back(gameObject->GetInstanceID());
            // Activation comes before parenting, so the child is attached as an already active
            // game object.
            if (active)
                gameObject->Activate();
            if (parent != nullptr)
                gameObject->GetTransformPtr()->SetParent(parent->GetTransformPtr());
            // The set-up's own callbacks are dropped, so a test sees what it causes. A later Make
            // also discards the calls recorded until then.
            TestComponent::s_Calls.clear();
            return *gameObject;
        }

        // The label is set after Attach, so callbacks during the attach are not recorded under it.
        static TestComponent& Test(GameObject& gameObject, const char* label)
        {
            TestComponent* component = static_cast<TestComponent*>(Attach(gameObject, TestComponent::GetTypeStatic()));
            component->label = label;
            return *component;
        }

        // Attaches past the add rules, so a game object can carry two of a single-instance type
        // (as loaded data may).
        static Component* Attach(GameObject& gameObject, const TypeRecord* type)
        {
            // The steps of an add in order: create, reset, attach, awake. The awake comes last so
            // that the component already has its game object. The requirement and single-instance
            // checks are what this path leaves out.
            Component* component = static_cast<Component*>(Object::CreateByType(Component::GetTypeStatic(), type, 0, kMemBaseObject, kCreateObjectDefault));
            component->Reset();
            gameObject.AddComponentInternal(component);
            component->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
            return component;
        }

        // The game object must have a TestComponent; the result is not checked.
        static TestComponent& FirstTest(GameObject& gameObject)
        {
            return *static_cast<TestComponent*>(gameObject.FindComponentByTypeIndex(TestComponent::GetTypeStatic()));
        }

        static bool Exists(int32_t instanceID) { return Object::IDToPointer(instanceID) != nullptr; }

        std::vector<int32_t> m_Made;
    };

    // Records the order in which objects leave the registry.
    std::vector<int32_t> s_Unregistered;
    // Other event kinds are filtered out. The ID is readable because the event arrives before the
    // object is gone.
    void RecordUnregistration(void*, Object* object, int kind)
    {
        if (kind == kWillDestroyEvent)
            s_Unregistered.push_back(object->GetInstanceID());
    }

    std::string s_Console;
    // Formats into a fixed buffer: vsnprintf keeps at most 255 characters and the terminator,
    // ample for the one short line expected. Text is appended, so tests clear s_Console first.
    int CaptureConsole(int, const char* format, va_list args)
    {
        char line[256];
        vsnprintf(line, sizeof(line), format, args);
        s_Console += line;
        return 0;
    }
}

// --- Refusals -------------------------------------------------------------------------------

TEST_F(GameObjectUtilityTests, ComponentRulesRefuseWithTheirTexts)
{
    // Middle part shared by the transform refusals. For a plain Transform the sentence after it
    // depends on the dependency check: lower-case transform with it, upper-case Transform without.
    const std::string transformText = "If you want to destroy the game object, please call 'Destroy' on the game object instead.";
    const struct Case
    {
        const char* what;
        std::function<Component*(GameObject&)> build; // the component to destroy
        bool skipDependencyCheck;
        std::string expected; // empty: allowed
    } cases[] = {
        { "the transform", [](GameObject& g) { return static_cast<Component*>(g.GetTransformPtr()); }, false,
            "Can't destroy Transform component of 'Go'. " + transformText + " Destroying the transform component is not allowed." },
        { "the transform, no dependency check", [](GameObject& g) { return static_cast<Component*>(g.GetTransformPtr()); }, true,
            "Can't destroy Transform component of 'Go'. " + transformText + " Destroying the Transform component is not allowed." },
        { "a transform of another class", [](GameObject& g) { return GameObjectUtility::AddComponent(g, TestRectTransform::GetTypeStatic()); }, false,
            "Can't destroy TestRectTransform component of 'Go'. " + transformText + " Destroying the TestRectTransform component is not allowed." },
        { "a required component", [](GameObject& g) { GameObjectUtility::AddComponent(g, TestDependent::GetTypeStatic()); return &FirstTest(g); }, false,
            "Can't remove TestComponent because TestDependent depends on it" },
        { "a component required twice", [](GameObject& g) {
              // Two dependents of one type; the text lists the name twice instead of merging it.
              GameObjectUtility::AddComponent(g, TestDependent::GetTypeStatic());
              Attach(g, TestDependent::GetTypeStatic());
              return &FirstTest(g); }, false,
            "Can't remove TestComponent because TestDependent, TestDependent depends on it" },
        { "a derived component required through its base", [](GameObject& g) {
              // The order matters: the plain TestComponent goes while nothing requires it, leaving
              // the derived one as the sole match for the requirement added last.
              Component* derived = GameObjectUtility::AddComponent(g, TestDerivedComponent::GetTypeStatic());
              GameObjectUtility::DestroyObjectFully(&FirstTest(g)); // leave the derived one alone
              GameObjectUtility::AddComponent(g, TestDependent::GetTypeStatic());
              return derived; }, false,
            "Can't remove TestDerivedComponent because TestDependent depends on it" },
        { "a required component, no dependency check", [](GameObject& g) { GameObjectUtility::AddComponent(g, TestDependent::GetTypeStatic()); return &FirstTest(g); }, true, "" },
        { "a required component with a second of its kind", [](GameObject& g) {
              // Second can satisfy TestDependent in its place, so the first may go.
              GameObjectUtility::AddComponent(g, TestDependent::GetTypeStatic());
              Test(g, "Second");
              return &FirstTest(g); }, false, "" },
        { "a component nothing requires", [](GameObject& g) { return &FirstTest(g); }, false, "" },
    };
    for (const Case& c : cases)
    {
        GameObject& gameObject = Make("Go");
        Component* target = c.build(gameObject);
        ASSERT_NE(nullptr, target) << c.what;
        // Taken before the call, since target dangles when the destruction succeeds.
        const int32_t targetID = target->GetInstanceID();
        // Counted after build, because the cases add different numbers of components.
        const int components = gameObject.GetComponentCount();

        // Starts after build, so the log holds nothing but the answer to the request under test.
        TestLogCapture log;
        const bool destroyed = GameObjectUtility::DestroyObjectFully(target, c.skipDependencyCheck);

        EXPECT_EQ(c.expected.empty(), destroyed) << c.what;
        EXPECT_EQ(!c.expected.empty(), Exists(targetID)) << c.what;
        // An allowed removal is silent and takes one component; a refusal, checked further down,
        // leaves the count alone and logs one error that carries the component's ID.
        if (c.expected.empty())
        {
            EXPECT_EQ(0u, log.Count()) << c.what;
            EXPECT_EQ(components - 1, gameObject.GetComponentCount()) << c.what;
            continue;
        }
        EXPECT_EQ(components, gameObject.GetComponentCount()) << c.what;
        ASSERT_EQ(1u, log.Count()) << c.what;
        EXPECT_EQ(c.expected, log.Messages()[0]) << c.what;
        EXPECT_EQ(LogMode::kError, log.Modes()[0]) << c.what;
        EXPECT_EQ(targetID, log.InstanceIDs()[0]) << c.what;
    }
}

TEST_F(GameObjectUtilityTests, CallbackStateRefusesImmediateDestruction)
{
    GameObject& gameObject = Make("Go");
    // Adds one bit and keeps the others. The setter returns the previous flags, which are put back
    // below; left set, they would make TearDown's destruction fail too.
    const uint32_t saved = SetDisallowSendMessageFlags(GetDisallowSendMessageFlags() | 1);
    TestLogCapture log;
    EXPECT_FALSE(GameObjectUtility::DestroyObjectFully(&FirstTest(gameObject)));
    EXPECT_FALSE(GameObjectUtility::DestroyObjectFully(&gameObject));
    SetDisallowSendMessageFlags(saved);
    EXPECT_EQ(Strings({ "Destroying components immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.",
                  "Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead." }),
        log.Messages());
    // Both objects were refused and still exist, so their IDs can be read here.
    EXPECT_EQ(std::vector<int>({ FirstTest(gameObject).GetInstanceID(), gameObject.GetInstanceID() }), log.InstanceIDs());
}

// Destruction requested from Deactivate while SetActive(false) walks the hierarchy.
TEST_F(GameObjectUtilityTests, ActivationPassRefusesDestructionOfWhatItWalks)
{
    const struct Case
    {
        const char* what;
        const char* expected;
        // Parent { First, Second }; returns the object to destroy from First's Deactivate.
        std::function<Object*(GameObject& parent, GameObject& first, GameObject& second)> target;
        bool logsTargetID; // else the game object of the target
    } cases[] = {
        { "the game object itself", kGameObjectInActivation, [](GameObject&, GameObject& first, GameObject&) { return &first; }, true },
        { "a component of the game object", "Cannot destroy Component while GameObject is being activated or deactivated.",
            [](GameObject&, GameObject& first, GameObject&) { return &Test(first, "Extra"); }, false },
        { "a sibling the parent has not reached yet", "Cannot destroy GameObject while it's parent is being activated or deactivated.",
            [](GameObject&, GameObject&, GameObject& second) { return &second; }, true },
        { "the parent", kGameObjectInActivation, [](GameObject& parent, GameObject&, GameObject&) { return &parent; }, true },
    };
    // New game objects per case; those of earlier cases stay until TearDown.
    for (const Case& c : cases)
    {
        GameObject& parent = Make("Parent");
        GameObject& first = Make("First", &parent);
        GameObject& second = Make("Second", &parent);
        // Resolved before the pass starts, because the second case attaches a component here.
        Object* target = c.target(parent, first, second);
        const int32_t targetID = target->GetInstanceID();
        // In the component case the logged ID is First's, as the message concerns the game object;
        // in the others target and logged object are the same.
        const int32_t loggedID = c.logsTargetID ? targetID : first.GetInstanceID();
        // Starts true, so a handler that did not run would fail the check below.
        bool destroyed = true;
        std::vector<std::string> messages;
        std::vector<int> ids;
        // Called while SetActive walks the hierarchy. First is visited before Second, which is why
        // the sibling counts as not yet reached. The capture lives inside the handler to hold this
        // one request.
        FirstTest(first).onDeactivate = [&]() {
            TestLogCapture log;
            destroyed = GameObjectUtility::DestroyObjectFully(target);
            messages = log.Messages();
            ids = log.InstanceIDs();
        };

        parent.SetActive(false);

        // The handler refers to locals of this iteration and must go before they do.
        FirstTest(first).onDeactivate = nullptr;
        EXPECT_FALSE(destroyed) << c.what;
        EXPECT_TRUE(Exists(targetID)) << c.what;
        EXPECT_EQ(Strings({ c.expected }), messages) << c.what;
        EXPECT_EQ(std::vector<int>({ loggedID }), ids) << c.what;
        // The refusal does not cut the pass short: First ends inactive and both activation states
        // return to 0.
        EXPECT_FALSE(first.IsActive()) << c.what;
        EXPECT_EQ(0, first.GetActivationState()) << c.what;
        EXPECT_EQ(0, parent.GetActivationState()) << c.what;
    }
}

TEST_F(GameObjectUtilityTests, DestroyingAgainFromWillDestroyIsRefusedAndTheTeardownEndsOnce)
{
    GameObject& root = Make("Root");
    GameObject& child = Make("Child", &root);
    const int32_t rootID = root.GetInstanceID();
    const int32_t childID = child.GetInstanceID();
    // A second TestComponent on Root, the target of a nested component request.
    TestComponent& sibling = Test(root, "Sibling");
    std::vector<bool> results;
    FirstTest(root).onWillDestroy = [&]() { results.push_back(GameObjectUtility::DestroyObjectFully(&root)); };
    // Runs later than Root's handler, so results and messages hold one entry from Root and then
    // two from Child.
    FirstTest(child).onWillDestroy = [&]() {
        results.push_back(GameObjectUtility::DestroyObjectFully(&root));
        results.push_back(GameObjectUtility::DestroyObjectFully(&sibling));
    };
    TestComponent::s_Calls.clear();

    TestLogCapture log;
    EXPECT_TRUE(GameObjectUtility::DestroyObjectFully(&root));

    EXPECT_EQ(std::vector<bool>({ false, false, false }), results);
    EXPECT_EQ(Strings({ kMultipleTimes, kMultipleTimes, kMultipleTimes }), log.Messages());
    EXPECT_FALSE(Exists(rootID));
    EXPECT_FALSE(Exists(childID));
    // Refused requests leave no trace here: three deactivations from the child up, then three
    // notices from the root down, one per component.
    EXPECT_EQ(Strings({ "Child:Deactivate 2", "Root:Deactivate 2", "Sibling:Deactivate 2", "Root:WillDestroy", "Sibling:WillDestroy", "Child:WillDestroy" }),
        TestComponent::s_Calls);
}

TEST_F(GameObjectUtilityTests, NothingIsAddedToAGameObjectBeingDestroyed)
{
    GameObject& gameObject = Make("Go");
    // Starts non-null, so the null check at the end also proves that the handler ran.
    Component* added = &FirstTest(gameObject);
    std::vector<std::string> messages;
    FirstTest(gameObject).onWillDestroy = [&]() {
        core::string error;
        added = GameObjectUtility::AddComponent(gameObject, TestComponent::GetTypeStatic(), nullptr, &error);
        messages.push_back(error.c_str());
    };
    GameObjectUtility::DestroyObjectFully(&gameObject);
    EXPECT_EQ(nullptr, added);
    EXPECT_EQ(Strings({ "Can't add component to object that is being destroyed." }), messages);
}

TEST_F(GameObjectUtilityTests, ObjectsMarkedNotNowAreRefusedToScripts)
{
    GameObject& gameObject = Make("Kept");
    EXPECT_TRUE(GameObjectUtility::CheckDestroyAllowedAtThisTime(&gameObject));
    // With no object there is nothing to refuse.
    EXPECT_TRUE(GameObjectUtility::CheckDestroyAllowedAtThisTime(nullptr));
    gameObject.SetHideFlags(64);
    TestLogCapture log;
    // The check answers and logs; it does not destroy, so the ID is still readable afterwards.
    EXPECT_FALSE(GameObjectUtility::CheckDestroyAllowedAtThisTime(&gameObject));
    EXPECT_EQ(Strings({ "Destroying object \"Kept\" is not allowed at this time." }), log.Messages());
    EXPECT_EQ(std::vector<int>({ gameObject.GetInstanceID() }), log.InstanceIDs());
    gameObject.SetHideFlags(0);
}

// --- Teardown ---------------------------------------------------------------------------------

TEST_F(GameObjectUtilityTests, AHierarchyIsDeletedAsOneBatchChildrenFirst)
{
    // Root and three children, two components each: 12 objects.
    GameObject& root = Make("Root");
    GameObject* children[] = { &Make("A", &root), &Make("B", &root), &Make("C", &root) };
    // Expected order: A's components by index, then A itself, the same for B and C, and Root's
    // last. That gives 4 times 3, or 12 IDs.
    std::vector<int32_t> expected;
    for (GameObject* gameObject : { children[0], children[1], children[2], &root })
    {
        for (int c = 0; c < gameObject->GetComponentCount(); ++c)
            expected.push_back(gameObject->GetComponentPtrAtIndex(c)->GetInstanceID());
        expected.push_back(gameObject->GetInstanceID());
    }
    // Listeners have to be attached while the objects exist.
    for (int32_t id : expected)
        Object::AddEvent(Object::IDToPointer(id), &RecordUnregistration, nullptr);
    s_Unregistered.clear();
    TestComponent::s_Calls.clear();

    EXPECT_TRUE(GameObjectUtility::DestroyObjectFully(&root));

    EXPECT_EQ(12u, s_Unregistered.size());
    EXPECT_EQ(expected, s_Unregistered);
    for (int32_t id : expected)
        EXPECT_FALSE(Exists(id));
    // Deactivated bottom-up, then told top-down.
    EXPECT_EQ(Strings({ "A:Deactivate 2", "B:Deactivate 2", "C:Deactivate 2", "Root:Deactivate 2", "Root:WillDestroy", "A:WillDestroy", "B:WillDestroy", "C:WillDestroy" }),
        TestComponent::s_Calls);
}

TEST_F(GameObjectUtilityTests, DestroyingAChildKeepsTheRestOfTheTree)
{
    GameObject& root = Make("Root");
    GameObject& child = Make("Child", &root);
    GameObject& grandchild = Make("Grandchild", &child);
    GameObject& other = Make("Other", &root);
    const int32_t grandchildID = grandchild.GetInstanceID();

    EXPECT_TRUE(GameObjectUtility::DestroyObjectFully(&child));

    EXPECT_FALSE(Exists(grandchildID));
    Transform& top = *root.GetTransformPtr();
    // Child left its parent's list, and Other is now at index 0.
    ASSERT_EQ(1u, top.GetChildrenCount());
    EXPECT_EQ(other.GetTransformPtr(), &top.GetChild(0));
    // Root and Other; of the four transforms, Child and Grandchild went together.
    EXPECT_EQ(2u, top.GetHierarchyTransformCount());
}

TEST_F(GameObjectUtilityTests, AComponentIsDeactivatedToldRemovedAndDestroyed)
{
    GameObject& gameObject = Make("Go");
    TestComponent& extra = Test(gameObject, "Extra");
    const int32_t extraID = extra.GetInstanceID();
    TestComponent::s_Calls.clear();
    EXPECT_TRUE(GameObjectUtility::DestroyObjectFully(&extra));
    EXPECT_FALSE(Exists(extraID));
    // The Transform and the first TestComponent remain.
    EXPECT_EQ(2, gameObject.GetComponentCount());
    EXPECT_EQ(Strings({ "Extra:Deactivate 2", "Extra:WillDestroy" }), TestComponent::s_Calls);
}

TEST_F(GameObjectUtilityTests, AComponentDestroyedByItsOwnCallbackEndsTheOuterCallSilently)
{
    GameObject& gameObject = Make("Go");
    TestComponent& extra = Test(gameObject, "Extra");
    const int32_t extraID = extra.GetInstanceID();
    // The nested request calls the same handler again; the flag stops the second round.
    bool nested = false;
    extra.onWillDestroy = [&]() {
        if (nested)
            return;
        nested = true;
        EXPECT_TRUE(GameObjectUtility::DestroyObjectFully(&extra));
    };
    TestLogCapture log;
    // The inner call has finished the job, so the outer one reports success without an error and
    // does not remove a second component: 3 becomes 2.
    EXPECT_TRUE(GameObjectUtility::DestroyObjectFully(&extra));
    EXPECT_FALSE(Exists(extraID));
    EXPECT_EQ(0u, log.Count());
    EXPECT_EQ(2, gameObject.GetComponentCount());
}

// G { P { C } }: P is deactivated, and C's Deactivate destroys G. P is in its pass, so it stays
// with C and becomes a root of its own.
TEST_F(GameObjectUtilityTests, AGameObjectInItsActivationPassSurvivesItsParentsTeardown)
{
    GameObject& g = Make("G");
    GameObject& p = Make("P", &g);
    GameObject& c = Make("C", &p);
    const int32_t gID = g.GetInstanceID();
    std::vector<std::string> messages;
    FirstTest(c).onDeactivate = [&]() {
        TestLogCapture log;
        EXPECT_TRUE(GameObjectUtility::DestroyObjectFully(&g));
        messages = log.Messages();
    };

    p.SetActive(false);

    FirstTest(c).onDeactivate = nullptr;
    EXPECT_FALSE(Exists(gID));
    // P refuses twice: first to be deactivated again, then to be destroyed. G is destroyed
    // regardless.
    EXPECT_EQ(Strings({ "GameObject is already being activated or deactivated.", kGameObjectInActivation }), messages);
    Transform& survivor = *p.GetTransformPtr();
    EXPECT_EQ(nullptr, survivor.GetParent());
    ASSERT_NE(nullptr, survivor.GetHierarchy());
    // P and C share a hierarchy of their own, no longer G's.
    EXPECT_EQ(2u, survivor.GetHierarchyTransformCount());
    EXPECT_EQ(&survivor, c.GetTransformPtr()->GetParent());
    EXPECT_EQ(survivor.GetHierarchy(), c.GetTransformPtr()->GetHierarchy());
    // The outer SetActive still finishes its pass on P.
    EXPECT_EQ(0, p.GetActivationState());
    EXPECT_FALSE(p.IsActive());
}

// --- Callbacks that destroy while the policy still works on the object ---------------------------

TEST_F(GameObjectUtilityTests, AnAwakeThatDestroysItsGameObjectEndsAddComponent)
{
    for (int destroyingAwake : { 1, 2 }) // the attach awake (mode 8), the created-from-code one (4)
    {
        GameObject& gameObject = Make("Go");
        const int32_t id = gameObject.GetInstanceID();
        int awakes = 0;
        // The static handler hears the awakes of other TestComponents too, so it filters by game
        // object, and the counter moves only for matches. Set after Make, it starts with the add
        // under test.
        TestComponent::s_OnAwake = [&](TestComponent& component) {
            if (component.GetGameObjectPtr() == &gameObject && ++awakes == destroyingAwake)
            {
                EXPECT_TRUE(GameObjectUtility::DestroyObjectFully(&gameObject));
            }
        };
        TestComponent::s_Calls.clear();

        // A derived class: the game object's TestComponent does not make it a second instance.
        EXPECT_EQ(nullptr, GameObjectUtility::AddComponent(gameObject, TestDerivedComponent::GetTypeStatic())) << destroyingAwake;

        TestComponent::s_OnAwake = nullptr;
        EXPECT_FALSE(Exists(id));
        // With 1 the second awake is not reached and the counter stays 1; with 2 it ends at 2.
        EXPECT_EQ(destroyingAwake, awakes);
    }
}

TEST_F(GameObjectUtilityTests, WorldTeardownTakesRootsFirstKeepsMarkedObjectsAndPrintsTheTime)
{
    GameObject& first = Make("First");
    GameObject& child = Make("Child", &first);
    // An inactive root, to show that the teardown takes those too.
    GameObject& second = Make("Second", nullptr, false);
    GameObject& kept = Make("Kept");
    kept.SetHideFlags(Object::kHideFlagsExemptFromSceneCleanup);
    const int32_t ids[] = { first.GetInstanceID(), child.GetInstanceID(), second.GetInstanceID() };
    TestComponent::s_Calls.clear();

    s_Console.clear();
    const ConsoleHooks previous = GetConsoleHooks();
    // Replaces the console output for one call; the saved hooks go back right after.
    SetConsoleHooks({&CaptureConsole});
    GameObjectUtility::DestroyWorldObjects();
    SetConsoleHooks(previous);

    for (int32_t id : ids)
        EXPECT_FALSE(Exists(id));
    EXPECT_TRUE(Exists(kept.GetInstanceID()));
    // The child went with its root: told once, as part of First's teardown.
    EXPECT_EQ(1, std::count(TestComponent::s_Calls.begin(), TestComponent::s_Calls.end(), std::string("Child:WillDestroy")));
    EXPECT_EQ(0u, s_Console.find("UnloadTime: "));
    // The ending is 4 characters long, so it must be found at size minus 4. A line of 24
    // characters has it at 20.
    EXPECT_EQ(s_Console.size() - 4, s_Console.find(" ms\n"));
    EXPECT_EQ(1, std::count(s_Console.begin(), s_Console.end(), '\n'));
    // Cleared so the object enters TearDown without the exemption.
    kept.SetHideFlags(0);
}

// The time comes from the platform clock the frames read: on a fixed clock (a headless run) the
// line is the same every run.
TEST_F(GameObjectUtilityTests, WorldTeardownTimesItselfOnThePlatformClock)
{
    Make("Timed");
    // Static, so that the capture-free lambda below can reach it.
    static double s_UnloadClock = 10.0;
    // The initialiser above runs once per process; this restarts the clock if the test is
    // repeated.
    s_UnloadClock = 10.0;
    PlatformHooks hooks = GetPlatformHooks();
    const PlatformHooks previousHooks = hooks;
    // Each reading is 2.5 ms after the last one.
    hooks.clock.secondsSinceStartup = [] { return s_UnloadClock += 0.0025; };
    SetPlatformHooks(hooks);

    s_Console.clear();
    const ConsoleHooks previous = GetConsoleHooks();
    SetConsoleHooks({&CaptureConsole});
    GameObjectUtility::DestroyWorldObjects();
    SetConsoleHooks(previous);
    SetPlatformHooks(previousHooks);

    // Two readings, 10.0025 and 10.005, lie 0.0025 s or 2.5 ms apart. A further reading between
    // start and end would print 5.
    EXPECT_EQ("UnloadTime: 2.500000 ms\n", s_Console);
}

// The new component changes the game object's message mask; the old one's SupportedMessagesDidChange
// destroys the game object.
TEST_F(GameObjectUtilityTests, AMaskChangeThatDestroysTheGameObjectEndsAddComponent)
{
    GameObject& gameObject = Make("Go");
    const int32_t id = gameObject.GetInstanceID();
    TestComponent& first = FirstTest(gameObject);
    first.supportedMessages = 0x1; // not reported yet: the next add changes the mask
    // Runs inside AddComponent, which must notice that the game object is gone and return null.
    first.onMaskChanged = [&]() {
        first.onMaskChanged = nullptr;
        EXPECT_TRUE(GameObjectUtility::DestroyObjectFully(&gameObject));
    };
    EXPECT_EQ(nullptr, GameObjectUtility::AddComponent(gameObject, TestDerivedComponent::GetTypeStatic()));
    EXPECT_FALSE(Exists(id));
}

// Removing a component tells the game object; a receiver destroys the game object. The removed
// component, detached by then, is still destroyed.
TEST_F(GameObjectUtilityTests, ARemovalReceiverThatDestroysTheGameObjectStillEndsTheComponent)
{
    GameObject& gameObject = Make("Go");
    const int32_t id = gameObject.GetInstanceID();
    TestComponent& extra = Test(gameObject, "Extra");
    const int32_t extraID = extra.GetInstanceID();
    // Receives the removal message. It requires a TestComponent, but the one from Make remains, so
    // removing Extra is allowed.
    GameObjectUtility::AddComponent(gameObject, TestDependent::GetTypeStatic());
    TestDependent::s_OnDidRemove = [&](TestDependent&) {
        TestDependent::s_OnDidRemove = nullptr;
        EXPECT_TRUE(GameObjectUtility::DestroyObjectFully(&gameObject));
    };
    TestLogCapture log;
    EXPECT_TRUE(GameObjectUtility::DestroyObjectFully(&extra));
    EXPECT_FALSE(Exists(id));
    EXPECT_FALSE(Exists(extraID));
    // The nested destruction is no error to the outer call.
    EXPECT_EQ(0u, log.Count());
}
