// The sorting-group registry: an empty one leaves no records for culling; root groups' records
// (position, zero vector, sort key) after their dirty updates; renderers marking their group or
// the nearest one above them, and losing their group index when none is found or their parents
// change; the sort key's order.

#include "Runtime/2D/Sorting/SortingGroupManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
    // Names of the updated groups in call order; shared by the whole file, so SetUp empties it
    // before each test.
    std::vector<std::string> s_Updates;

    // Stands in for a real component: it logs its name when updated, takes its enabled state from
    // a plain flag and can run a callback in the middle of the manager's update loop.
    class TestGroup : public SortingGroup
    {
    public:
        TestGroup(GameObject& gameObject, const char* name) : SortingGroup(gameObject), m_Name(name) {}
        void UpdateGroup() override
        {
            s_Updates.push_back(m_Name);
            // Calling an empty std::function throws, and most groups here leave it unset.
            if (onUpdate)
                onUpdate();
        }
        bool IsEnabledAndActive() const override { return enabled; }

        bool enabled = true;
        std::function<void()> onUpdate;

    private:
        std::string m_Name;
    };

    class SortingGroupManagerTests : public testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE(nullptr, SortingGroupManager::Get()) << "made by the start-up pair";
            s_Updates.clear();
        }
        void TearDown() override
        {
            for (TestGroup* group : m_Groups)
            {
                // The registry holds raw pointers, so a group leaves it before being deleted. A
                // group the test never added, or already removed, is fine here because RemoveGroup
                // returns early on kNoGroup.
                Manager().RemoveGroup(*group);
                delete group;
            }
            for (GameObject* gameObject : m_Objects)
                GameObjectUtility::DestroyObjectFully(gameObject);
            // With the groups gone, this leaves the shared manager with no records and an empty
            // dirty list for the next test.
            Manager().Update();
        }
        static SortingGroupManager& Manager() { return *SortingGroupManager::Get(); }
        GameObject& Make(const char* name, GameObject* parent = nullptr, bool withRenderer = false)
        {
            // The trailing nullptr ends the list of component names.
            GameObject& gameObject = withRenderer ? GameObjectUtility::CreateGameObjectWithComponents(name, "Transform", "SpriteRenderer", nullptr)
                                                  : GameObjectUtility::CreateGameObjectWithComponents(name, "Transform", nullptr);
            if (parent != nullptr)
                gameObject.GetTransformPtr()->SetParent(parent->GetTransformPtr());
            else
                m_Objects.push_back(&gameObject);
            return gameObject;
        }
        TestGroup& Group(GameObject& gameObject, const char* name)
        {
            // Owned by the fixture but not registered: a test calls AddGroup itself, so it decides
            // which index each group gets.
            m_Groups.push_back(new TestGroup(gameObject, name));
            return *m_Groups.back();
        }
        static SpriteRenderer& RendererOf(GameObject& gameObject)
        {
            for (int c = 0; c < gameObject.GetComponentCount(); ++c)
                if (gameObject.GetComponentPtrAtIndex(c)->IsDerivedFrom(SpriteRenderer::GetTypeStatic()))
                    return *static_cast<SpriteRenderer*>(gameObject.GetComponentPtrAtIndex(c));
            // The test fails on the exception; no reference to nothing is made.
            throw std::logic_error("the game object has no sprite renderer");
        }

        std::vector<GameObject*> m_Objects;
        std::vector<TestGroup*> m_Groups;
    };
}

TEST_F(SortingGroupManagerTests, WithoutGroupsTheFramesUpdateLeavesNoRecordsForCulling)
{
    dynamic_array<SortingGroupData> copied(kMemTempAlloc);
    // Put there so that the empty result below shows the copy replaces the old content rather than
    // appending to it.
    copied.push_back(SortingGroupData{});
    // Goes through the callback that Create registered, so the hook is covered as well as Update
    // itself.
    GlobalCallbacks::Get().SortingGroupsUpdate().Invoke();
    Manager().CopyGroupData(copied);
    EXPECT_TRUE(copied.empty());
    EXPECT_EQ(0u, Manager().GetGroupCount());
}

TEST_F(SortingGroupManagerTests, RootGroupsGetRecordsAfterTheirDirtyUpdates)
{
    GameObject& rootObject = Make("Root");
    rootObject.GetTransformPtr()->SetPosition(Vector3f(1, 2, 3));
    GameObject& nestedObject = Make("Nested", &rootObject);
    TestGroup& root = Group(rootObject, "root");
    TestGroup& nested = Group(nestedObject, "nested");
    root.sortingLayer = -2;
    root.sortingOrder = 7;
    // Root is added first and so takes index 0, which makes it the parent named here.
    nested.parentGroupIndex = 0;
    Manager().AddGroup(root);
    Manager().AddGroup(nested);
    // Marked twice, updated once, in the order first marked.
    Manager().MarkDirty(root);
    Manager().Update();
    // Adding the groups queued root, then nested; the second mark moved root's node behind nested,
    // hence this order and one entry for each.
    EXPECT_EQ((std::vector<std::string>{ "nested", "root" }), s_Updates);
    EXPECT_EQ(0, root.dirty);

    dynamic_array<SortingGroupData> records(kMemTempAlloc);
    Manager().CopyGroupData(records);
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ(Vector3f(1, 2, 3), records[0].position);
    EXPECT_EQ(Vector3f::zero, records[0].secondVector);
    EXPECT_EQ(SortingGroupManager::ComputeSortKey(-2, 7), records[0].sortKey);
    // A nested group's record is not written.
    EXPECT_EQ(SortingGroupManager::ComputeSortKey(0, 0), records[1].sortKey);

    // An update that removes a group still waiting in the list.
    s_Updates.clear();
    Manager().MarkDirty(root);
    Manager().MarkDirty(nested);
    // Root runs first and unlinks nested from the dirty list, so the loop finds the list empty and
    // nested is never updated.
    root.onUpdate = [&] { Manager().RemoveGroup(nested); };
    Manager().Update();
    EXPECT_EQ((std::vector<std::string>{ "root" }), s_Updates);
    Manager().CopyGroupData(records);
    // One group remains, so the second record has gone with the removed group.
    EXPECT_EQ(1u, records.size());
}

TEST_F(SortingGroupManagerTests, ARendererMarksItsGroupOrTheNearestEnabledOneAbove)
{
    GameObject& top = Make("Top");
    GameObject& middle = Make("Middle", &top);
    GameObject& child = Make("Child", &middle, true);
    TestGroup& topGroup = Group(top, "top");
    TestGroup& middleGroup = Group(middle, "middle");
    Manager().AddGroup(topGroup);
    Manager().AddGroup(middleGroup);
    Manager().Update();
    SpriteRenderer& renderer = RendererOf(child);
    ASSERT_EQ(BaseRenderer::kNoSortingGroup, renderer.GetSortingGroupID());

    // The nearest group, then past a disabled one, then none at all.
    s_Updates.clear();
    // The renderer has no group index, so the sorting hook searches upward from Child, which has
    // no group, and stops at Middle.
    renderer.SetSortingOrder(3);
    EXPECT_EQ(1, middleGroup.dirty);
    middleGroup.enabled = false;
    renderer.SetSortingLayer(1);
    EXPECT_EQ(1, topGroup.dirty);
    // Middle was queued while it was enabled. The update does not look at the enabled state, so
    // Middle still runs, ahead of Top which was marked later.
    Manager().Update();
    EXPECT_EQ((std::vector<std::string>{ "middle", "top" }), s_Updates);
    topGroup.enabled = false;
    // States the starting point for the next change: without an index the hook has to search, and
    // with both groups disabled it finds none.
    renderer.SetSortingGroupID(BaseRenderer::kNoSortingGroup);
    renderer.SetSortingOrder(4);
    EXPECT_EQ(BaseRenderer::kNoSortingGroup, renderer.GetSortingGroupID());
    EXPECT_EQ(0, topGroup.dirty);

    // A group index names its group; one past the groups marks nothing and stays.
    renderer.SetSortingGroupID(0);
    renderer.SetSortingOrder(5);
    // Top is still disabled here, but a renderer that carries an index marks that group directly;
    // only the parent search checks for enabled groups.
    EXPECT_EQ(1, topGroup.dirty);
    Manager().Update();
    // Two groups are registered, so valid indices are 0 and 1.
    renderer.SetSortingGroupID(7);
    renderer.SetSortingOrder(6);
    EXPECT_EQ(0, topGroup.dirty);
    EXPECT_EQ(0, middleGroup.dirty);
    EXPECT_EQ(7u, renderer.GetSortingGroupID());
    // The renderer's own key moved on all the same.
    EXPECT_EQ(SortingGroupManager::ComputeSortKey(1, 6), renderer.GetSortKey());
}

TEST_F(SortingGroupManagerTests, AParentChangeClearsTheRenderersGroupIndex)
{
    GameObject& parent = Make("Parent");
    GameObject& other = Make("Other");
    GameObject& child = Make("Child", &parent, true);
    SpriteRenderer& renderer = RendererOf(child);
    // No group is registered; the number only has to differ from kNoSortingGroup so that the reset
    // shows.
    renderer.SetSortingGroupID(3);
    renderer.SetSortingGroupOrder(9);
    // Moving the child fires the parent-change hook, which clears the index without looking for a
    // group above the new parent.
    child.GetTransformPtr()->SetParent(other.GetTransformPtr());
    EXPECT_EQ(BaseRenderer::kNoSortingGroup, renderer.GetSortingGroupID());
    // The reset covers the group index alone; the order within the group survives.
    EXPECT_EQ(9u, renderer.GetSortingGroupOrder());
}

TEST(SortingGroupKeyTests, LayersOrderBeforeOrdersBothFromTheLowest)
{
    // Zero sits in the middle of the unsigned range and the lowest 16-bit values map to 0, so
    // negative layers and orders compare below positive ones without a signed comparison.
    EXPECT_EQ(0x80008000u, SortingGroupManager::ComputeSortKey(0, 0));
    EXPECT_EQ(0u, SortingGroupManager::ComputeSortKey(-32768, -32768));
    const int16_t orders[] = { -32768, -1, 0, 1, 32767 };
    for (int16_t lowerOrder : orders)
        for (int16_t higherOrder : orders)
        {
            // Tries every pairing of the five orders; the tightest is 32767 on the lower layer
            // against -32768 on the higher, where the order must not spill into the layer.
            EXPECT_LT(SortingGroupManager::ComputeSortKey(-1, lowerOrder), SortingGroupManager::ComputeSortKey(0, higherOrder));
            EXPECT_LT(SortingGroupManager::ComputeSortKey(5, lowerOrder), SortingGroupManager::ComputeSortKey(6, higherOrder));
        }
    // Within one layer the order decides, across the sign change too.
    EXPECT_LT(SortingGroupManager::ComputeSortKey(2, -5), SortingGroupManager::ComputeSortKey(2, 4));
}
