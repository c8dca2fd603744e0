/*
 * Exercises registration, call order and changes to the lists in the middle of a run, using
 * TestBehaviour objects that append to a shared static call log. MakeBehaviour builds and
 * activates a game object for each behaviour, RunUpdate performs one normal run and returns its
 * log, and the tests compare that log with the expected sequence. Hooks set through onUpdate add,
 * disable or destroy behaviours while the manager is walking its list.
 */
#include "Runtime/GameCode/Behaviour.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/GameCodeTestTypes.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ScriptingBackend/ManagedTempMemScope.h"
#include "TestSupport/ObjectModel/TypeTreeTestSupport.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

namespace
{
typedef std::vector<std::string> Log;

class BehaviourTests : public ::testing::Test
{
protected:
    // The log is static and outlives each test, so it is cleared before each one starts.
    void SetUp() override { TestBehaviour::s_Calls.clear(); }

    void TearDown() override
    {
        // Destroys what MakeBehaviour recorded; a test that destroys a game object itself must
        // first take it out of m_GameObjects.
        for (GameObject* gameObject : m_GameObjects)
            GameObjectUtility::DestroyObjectFully(gameObject);
    }

    // A behaviour on its own game object (with a transform); the game object is activated
    // after the label and order are set, unless asked otherwise.
    TestBehaviour& MakeBehaviour(const char* label, int executionOrder = 0, bool activate = true)
    {
        GameObject* gameObject = CreateObjectFromCode<GameObject>();
        m_GameObjects.push_back(gameObject);
        GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic());
        TestBehaviour& behaviour = *static_cast<TestBehaviour*>(GameObjectUtility::AddComponent(*gameObject, TestBehaviour::GetTypeStatic()));
        behaviour.label = label;
        behaviour.executionOrder = executionOrder;
        // Activation is what registers the behaviour, so an order set after it would come too late
        // to choose the list.
        if (activate)
            gameObject->Activate();
        return behaviour;
    }

    static Log RunUpdate()
    {
        // Clearing first makes the returned log cover exactly one run.
        TestBehaviour::s_Calls.clear();
        GetBehaviourManager().Update();
        return TestBehaviour::s_Calls;
    }

    std::vector<GameObject*> m_GameObjects;
};
}

TEST_F(BehaviourTests, RegistrationFollowsEnabledAndActiveState)
{
    TestBehaviour& behaviour = MakeBehaviour("A", 0, false);
    GameObject& gameObject = behaviour.GetGameObject();
    EXPECT_FALSE(behaviour.IsAddedToManager());

    // Disabling before activation leaves the behaviour unregistered throughout, so removeCount
    // stays 0.
    behaviour.SetEnabled(false);
    gameObject.Activate();
    EXPECT_FALSE(behaviour.IsAddedToManager()); // disabled on an active game object
    behaviour.SetEnabled(false);
    EXPECT_EQ(behaviour.removeCount, 0); // disabling a disabled one calls nothing

    behaviour.SetEnabled(true);
    behaviour.SetEnabled(true);
    EXPECT_TRUE(behaviour.IsAddedToManager());
    EXPECT_EQ(behaviour.addCount, 1); // enabling an enabled one calls nothing
    EXPECT_EQ(RunUpdate(), (Log{ "A.Update" }));

    // Deactivation unregisters but leaves the enabled flag alone, which is why activating again
    // registers a second time and addCount reaches 2.
    gameObject.SetActive(false);
    EXPECT_FALSE(behaviour.IsAddedToManager());
    EXPECT_EQ(behaviour.removeCount, 1);
    EXPECT_TRUE(behaviour.GetEnabled());
    EXPECT_TRUE(RunUpdate().empty());

    gameObject.SetActive(true);
    EXPECT_TRUE(behaviour.IsAddedToManager());
    EXPECT_EQ(behaviour.addCount, 2);
    EXPECT_EQ(RunUpdate(), (Log{ "A.Update" }));
}

TEST_F(BehaviourTests, DetachedBehaviourNeverRegisters)
{
    TestBehaviour* detached = CreateObjectFromCode<TestBehaviour>();
    // Without a game object the active state is false, so neither the toggle nor the awake can
    // register the behaviour.
    detached->SetEnabled(false);
    detached->SetEnabled(true);
    detached->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(detached->IsAddedToManager());
    EXPECT_EQ(detached->addCount, 0);
    // This object never entered m_GameObjects, so TearDown would not destroy it.
    Object::DestroyObject(detached);
}

TEST_F(BehaviourTests, EveryManagerCallsLowerExecutionOrdersFirstAndFifoWithinOne)
{
    MakeBehaviour("A", 0);
    // Created second but called first, as -5 sorts before 0; A and C share order 0 and keep their
    // order of registration.
    MakeBehaviour("B", -5);
    MakeBehaviour("C", 0);
    EXPECT_EQ(RunUpdate(), (Log{ "B.Update", "A.Update", "C.Update" }));

    TestBehaviour::s_Calls.clear();
    GetFixedBehaviourManager().Update();
    GetLateBehaviourManager().Update();
    EXPECT_EQ(TestBehaviour::s_Calls, (Log{ "B.FixedUpdate", "A.FixedUpdate", "C.FixedUpdate", "B.LateUpdate", "A.LateUpdate", "C.LateUpdate" }));
}

TEST_F(BehaviourTests, BehaviourAddedDuringUpdateWaitsForTheNextRunBehindItsOrder)
{
    TestBehaviour& a = MakeBehaviour("A", 0);
    MakeBehaviour("B", 0);
    TestBehaviour* added = nullptr;
    a.onUpdate = [&] {
        // The guard makes only the first run add behaviours; otherwise the second would add them
        // again.
        if (added == nullptr)
        {
            added = &MakeBehaviour("New", 0);
            MakeBehaviour("NewOrder", 7); // an order first used during the run
        }
    };
    // Order 7 enters the map while order 0 is being walked, so the run still reaches it, but
    // NewOrder is pending and is not called.
    EXPECT_EQ(RunUpdate(), (Log{ "A.Update", "B.Update" }));
    EXPECT_EQ(RunUpdate(), (Log{ "A.Update", "B.Update", "New.Update", "NewOrder.Update" }));
}

TEST_F(BehaviourTests, DisablingInsideUpdateStopsTheCallsOfThisAndLaterBehaviours)
{
    TestBehaviour& a = MakeBehaviour("A", 0);
    TestBehaviour& b = MakeBehaviour("B", 0);
    TestBehaviour& c = MakeBehaviour("C", 0);
    // A was put back into the live list before its call, so disabling it unlinks it from there.
    a.onUpdate = [&] { a.SetEnabled(false); };
    // C is still waiting in the walk's local list; unlinking it there cancels its call in this
    // same run.
    b.onUpdate = [&] { c.SetEnabled(false); };
    EXPECT_EQ(RunUpdate(), (Log{ "A.Update", "B.Update" }));
    EXPECT_EQ(RunUpdate(), (Log{ "B.Update" }));
}

TEST_F(BehaviourTests, BehaviourReenabledInsideItsUpdateReturnsNextRunBehindTheOthers)
{
    TestBehaviour& a = MakeBehaviour("A", 0);
    MakeBehaviour("B", 0);
    MakeBehaviour("C", 0);
    bool toggled = false;
    a.onUpdate = [&] {
        if (toggled)
            return;
        toggled = true;
        // Disabling unlinks A from the live list and enabling appends it to pending, so the next
        // integration puts it behind B and C.
        a.SetEnabled(false);
        a.SetEnabled(true);
    };
    EXPECT_EQ(RunUpdate(), (Log{ "A.Update", "B.Update", "C.Update" }));
    EXPECT_EQ(RunUpdate(), (Log{ "B.Update", "C.Update", "A.Update" }));
}

TEST_F(BehaviourTests, DestroyingBehavioursInsideUpdateIsSafe)
{
    TestBehaviour& a = MakeBehaviour("A", 0);
    TestBehaviour& b = MakeBehaviour("B", 0);
    TestBehaviour& c = MakeBehaviour("C", 0);
    MakeBehaviour("D", 0);
    GameObject* bObject = b.GetGameObjectPtr();
    GameObject* cObject = c.GetGameObjectPtr();
    // B destroys its own game object; A destroys C's before C's turn.
    b.onUpdate = [&] { GameObjectUtility::DestroyObjectFully(bObject); };
    a.onUpdate = [&] { GameObjectUtility::DestroyObjectFully(cObject); };
    // Erased before the run, so that TearDown does not destroy these two a second time.
    std::erase(m_GameObjects, bObject);
    std::erase(m_GameObjects, cObject);
    EXPECT_EQ(RunUpdate(), (Log{ "A.Update", "B.Update", "D.Update" }));
    // The hook holds a pointer to C's game object, which is gone by now, so it must not run again.
    a.onUpdate = nullptr;
    EXPECT_EQ(RunUpdate(), (Log{ "A.Update", "D.Update" }));
}

TEST_F(BehaviourTests, ManagerRunsInsideAManagedTempMemScope)
{
    TestBehaviour& a = MakeBehaviour("A", 0);
    ManagedTempMemScope* seen = nullptr;
    a.onUpdate = [&] { seen = ManagedTempMemScope::GetCurrent(); };
    RunUpdate();
    EXPECT_NE(seen, nullptr);
    // The scope ends with the run, so none is current afterwards.
    EXPECT_EQ(ManagedTempMemScope::GetCurrent(), nullptr);
}

TEST_F(BehaviourTests, ManagerUnlinksWhatIsStillRegisteredWhenDestroyed)
{
    // Declared outside the block so that it outlives the manager and its links can be inspected
    // afterwards.
    BehaviourListNode node;
    {
        BehaviourManager manager;
        manager.AddBehaviour(node, 3);
        EXPECT_TRUE(node.IsInList());
        // Moves the node from pending to live, so the destructor has to unlink it from the live
        // list.
        manager.IntegrateLists();
    }
    EXPECT_FALSE(node.IsInList());
}

TEST_F(BehaviourTests, EnabledFlagIsAnAlignedByteAfterTheComponentPart)
{
    TestBehaviour& behaviour = MakeBehaviour("Stored", 0, false);
    // The sizes add up as 4 + 8 = 12 for the reference and 12 + 1 = 13 for the whole; the
    // alignment after the byte is not counted.
    EXPECT_EQ(DescribeObjectTypeTree(behaviour),
              "TestBehaviour Base 13 #0 v1 meta=8000\n"
              "  PPtr<GameObject> m_GameObject 12 #1 v1 meta=41\n"
              "    int m_FileID 4 #2 v1 meta=41\n"
              "    SInt64 m_PathID 8 #3 v1 meta=41\n"
              "  UInt8 m_Enabled 1 #4 v1 meta=4101\n");
}
