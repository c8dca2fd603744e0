// Culling-group events: the visible changes in one call and the rest in a second, empty calls
// for a group without changes, groups destroyed from inside a call, the swap-remove and the
// reference point.
#include "Runtime/Rendering/Culling/CullingGroupManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/CameraTestFixture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

namespace
{
    // One sink call, with its events copied out so a test can check them after the send has
    // returned.
    struct Call
    {
        CullingGroup* group;
        std::vector<CullingGroupEvent> events;
    };
    std::vector<Call> s_Calls;
    // Optional hook, run inside the sink call, which lets a test destroy groups while the manager
    // is still walking its list.
    std::function<void(CullingGroup&)> s_OnCall;

    // The call is recorded before the hook runs, so a call whose hook destroys its own group still
    // counts. A count of 0 gives an entry with no events.
    void RecordCall(CullingGroup& group, const CullingGroupEvent* events, int32_t count)
    {
        s_Calls.push_back(Call { &group, std::vector<CullingGroupEvent>(events, events + count) });
        if (s_OnCall)
            s_OnCall(group);
    }

    class CullingGroupManagerTests : public CameraTestFixture
    {
    protected:
        // The call list and the hook are static and outlive each fixture, so both are reset here
        // before a test sends anything.
        CullingGroupManagerTests()
        {
            m_Manager.SetEventSink(&RecordCall);
            s_Calls.clear();
            s_OnCall = nullptr;
        }
        // A hook may capture a test's locals by reference; dropping it here keeps it from
        // outliving them.
        ~CullingGroupManagerTests() override { s_OnCall = nullptr; }

        // Registers a group with hand-written state bytes and no spheres, so these lists take the
        // place of a culling pass. Give both the same length, since entry i of each describes
        // sphere i. The order of the calls sets the list order: the first group added gets index
        // 0.
        CullingGroup& Add(int32_t camera, std::vector<uint8_t> previous, std::vector<uint8_t> current)
        {
            CullingGroup& group = m_Groups.emplace_back();
            group.cameraInstanceID = camera;
            for (uint8_t state : previous)
                group.previousStates.push_back(state);
            for (uint8_t state : current)
                group.currentStates.push_back(state);
            m_Manager.AddCullingGroup(group);
            return group;
        }

        CullingGroupManager m_Manager;
        // A deque because the manager keeps pointers to the groups: emplace_back at its end leaves
        // references to earlier elements valid, which a vector would not.
        std::deque<CullingGroup> m_Groups;
    };

    void ExpectEvent(const CullingGroupEvent& event, int32_t index, uint8_t previous, uint8_t current)
    {
        EXPECT_EQ(index, event.index);
        EXPECT_EQ(previous, event.previousState);
        EXPECT_EQ(current, event.currentState);
    }
}

TEST_F(CullingGroupManagerTests, VisibleChangesArriveFirstAndTheRestInASecondCall)
{
    // Sphere 0 becomes visible, 1 becomes invisible, 2 stays visible in another band, 3 is
    // unchanged, 4 changes band while invisible.
    CullingGroup& group = Add(7, { 0x01, 0x81, 0x81, 0x82, 0x01 }, { 0x81, 0x01, 0x83, 0x82, 0x02 });
    m_Manager.SendEventsAfterCull(7);
    ASSERT_EQ(2u, s_Calls.size());
    // Bit 7 of the current byte puts a change in this first call: 0x81 and 0x83 have it. Sphere 1
    // changed too, but its 0x01 lacks the bit, so it waits for the second call.
    ASSERT_EQ(2u, s_Calls[0].events.size());
    ExpectEvent(s_Calls[0].events[0], 0, 0x01, 0x81);
    ExpectEvent(s_Calls[0].events[1], 2, 0x81, 0x83);
    ASSERT_EQ(2u, s_Calls[1].events.size());
    ExpectEvent(s_Calls[1].events[0], 1, 0x81, 0x01);
    ExpectEvent(s_Calls[1].events[1], 4, 0x01, 0x02);
    // The first call catches up only the visible changes and the second the others, so the arrays
    // match only after both. The empty calls below depend on this.
    for (size_t i = 0; i < group.currentStates.size(); ++i)
        EXPECT_EQ(group.currentStates[i], group.previousStates[i]) << i;

    // Nothing changed since: two empty calls. Another camera's cull: none.
    s_Calls.clear();
    m_Manager.SendEventsAfterCull(7);
    ASSERT_EQ(2u, s_Calls.size());
    EXPECT_TRUE(s_Calls[0].events.empty());
    EXPECT_TRUE(s_Calls[1].events.empty());
    s_Calls.clear();
    m_Manager.SendEventsAfterCull(8);
    EXPECT_TRUE(s_Calls.empty());
}

TEST_F(CullingGroupManagerTests, DestroyingTheFirstOfThreeMovesTheLastIntoItsPlace)
{
    CullingGroup& first = Add(1, {}, {});
    CullingGroup& second = Add(1, {}, {});
    CullingGroup& third = Add(1, {}, {});
    // One state byte gives the destroy something to free, so the empty check below means
    // something.
    first.currentStates.push_back(1);
    m_Manager.DestroyCullingGroup(first);
    ASSERT_EQ(2u, m_Manager.GetGroups().size());
    // The list goes from first, second, third to third, second: only the last group moves, and its
    // managerIndex must be rewritten to 0 with it.
    EXPECT_EQ(&third, m_Manager.GetGroups()[0]);
    EXPECT_EQ(&second, m_Manager.GetGroups()[1]);
    EXPECT_EQ(0, third.managerIndex);
    EXPECT_EQ(1, second.managerIndex);
    EXPECT_EQ(-1, first.managerIndex);
    EXPECT_TRUE(first.currentStates.empty());
    // A second destroy only releases.
    m_Manager.DestroyCullingGroup(first);
    // With managerIndex already -1 the list must stay untouched; using the old index 0 would
    // remove the third group.
    EXPECT_EQ(2u, m_Manager.GetGroups().size());
}

TEST_F(CullingGroupManagerTests, GroupsDestroyedFromInsideACallAreNotCalledAgain)
{
    CullingGroup& first = Add(1, { 0 }, { 0x80 });
    CullingGroup& second = Add(1, { 0 }, { 0x80 });
    CullingGroup& third = Add(1, { 0 }, { 0x80 });
    // The first group's visible call destroys itself and the third.
    s_OnCall = [&](CullingGroup& group) {
        if (&group == &first)
        {
            // Destroying the first group moves the third into slot 0; destroying the third then
            // moves the second there. The group still to be called thus changes from index 1 to 0
            // in the middle of the walk.
            m_Manager.DestroyCullingGroup(first);
            m_Manager.DestroyCullingGroup(third);
        }
    };
    m_Manager.SendEventsAfterCull(1);
    // One call for the first group, whose second call is dropped, none for the third, and two for
    // the second, the last of them empty.
    ASSERT_EQ(3u, s_Calls.size());
    EXPECT_EQ(&first, s_Calls[0].group);
    EXPECT_EQ(&second, s_Calls[1].group);
    EXPECT_EQ(&second, s_Calls[2].group);
    ASSERT_EQ(1u, m_Manager.GetGroups().size());
    EXPECT_EQ(0, second.managerIndex);
}

TEST_F(CullingGroupManagerTests, TheReferencePointFollowsTheTargetWhenOneIsSet)
{
    CullingGroup& group = Add(1, {}, {});
    group.referencePoint = Vector3f(1, 2, 3);
    EXPECT_EQ(Vector3f(1, 2, 3), GetReferencePoint(group));
    GameObject& holder = GameObjectUtility::CreateGameObject("Target", true, "Transform", nullptr);
    m_MadeIDs.push_back(holder.GetInstanceID());
    holder.GetTransformPtr()->SetPosition(Vector3f(4, 5, 6));
    group.target = holder.GetTransformPtr();
    // The stored point is still (1, 2, 3) here, so this shows that the target takes precedence.
    EXPECT_EQ(Vector3f(4, 5, 6), GetReferencePoint(group));
}
