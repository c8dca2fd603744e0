// Event data and raycast results: a new pointer record, the pressed-object rule, cleared and
// destroyed results, the movement and direction tests.
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/UI/EventData.h"
#include "Scripts/Engine/UI/EventTestFixture.h"
#include "Scripts/Engine/UI/InputModule.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace CanvasUI;
namespace TE = TrelmEngine;
using CanvasUITest::EventTestFixture;

// Adds nothing of its own; the name groups the tests, and the object helpers and the raycaster
// come from the base fixture.
class EventDataTests : public EventTestFixture
{
};

TEST_F(EventDataTests, NewPointerRecordStartsAsTheLeftMouseButtonWithNothingHit)
{
    // A null event system is enough here, since nothing in this test asks the record for it.
    UIPointerEventData* data = UIPointerEventData::New(nullptr);
    EXPECT_EQ(-1, data->pointerKey);
    EXPECT_TRUE(data->applyDragThreshold);
    EXPECT_EQ(PointerButton::Left, data->button);
    ASSERT_NE(nullptr, data->hoverChain);
    EXPECT_EQ(0, data->hoverChain->Count());
    EXPECT_FALSE(data->pointerCurrentRaycast.IsValid());
    EXPECT_EQ(nullptr, data->pointerCurrentRaycast.m_GameObject);
    // Differs from a cleared result, whose normal points up as (0, 1, 0).
    EXPECT_EQ(0.0f, data->pointerCurrentRaycast.worldNormal.y) << "an empty result is all zero";
    EXPECT_FALSE(data->GetUsed());
    data->Use();
    EXPECT_TRUE(data->GetUsed());
    data->Reset();
    EXPECT_FALSE(data->GetUsed());
}

// The first call stores A, the second finds A already held and returns early, and the third moves
// A to the last pressed object before storing B.
TEST_F(EventDataTests, PressingTheSameObjectAgainKeepsTheLastPressedOne)
{
    UIPointerEventData* data = UIPointerEventData::New(nullptr);
    TE::GameObject* a = NewWrapped("A");
    TE::GameObject* b = NewWrapped("B");
    data->SetPressedObject(a);
    data->SetPressedObject(a);
    data->SetPressedObject(b);
    EXPECT_EQ(a, data->lastPressedObject);
    EXPECT_EQ(b, data->GetPressedObject());
}

TEST_F(EventDataTests, EventDataWithoutASystemRaisesOnItsSystemQueries)
{
    UIEventData* data = UIEventData::New(nullptr);
    // Compares the full type and message; the second query only has to raise something, as both go
    // through the same check.
    EXPECT_EQ("System.NullReferenceException: Object reference not set to an instance of an object.",
              ScriptKitTest::Raised([&] { data->GetSelectedTarget(); }));
    EXPECT_NE("", ScriptKitTest::Raised([&] { data->GetActiveModule(); }));
}

TEST_F(EventDataTests, ResultsAreValidWhileObjectAndRaycasterLive)
{
    StartSystem();
    TE::GameObject* hit = NewWrapped("hit");
    RaycastResult result{};
    result.m_GameObject = hit;
    result.module = raycaster;
    result.distance = 2.5f;
    EXPECT_TRUE(result.IsValid());
    EXPECT_NE("", Tarnix::Utf8Of(result.ToString()));

    // A copy by value, so clearing it leaves the original result intact for the destruction check
    // at the end.
    RaycastResult cleared = result;
    cleared.Clear();
    EXPECT_FALSE(cleared.IsValid());
    EXPECT_EQ("", Tarnix::Utf8Of(cleared.ToString()));
    EXPECT_EQ(0.0f, cleared.worldNormal.x);
    EXPECT_EQ(1.0f, cleared.worldNormal.y);
    EXPECT_EQ(0.0f, cleared.worldNormal.z);
    EXPECT_EQ(0.0f, cleared.distance);

    // The result still holds a non-null pointer afterwards, so validity has to depend on the
    // object being alive and not just on the reference being set.
    TE::Object::DestroyImmediate(hit);
    EXPECT_FALSE(result.IsValid()) << "its object is gone though its raycaster lives";
}

TEST_F(EventDataTests, MovementScrollAndDirectionThresholds)
{
    UIPointerEventData* data = UIPointerEventData::New(nullptr);
    struct Moved
    {
        TE::Vector2 delta;
        bool moved;
    };
    // Both tests compare the squared length with zero, so there is no dead zone: 0.001 squares to
    // 0.000001 and counts, and -3 squares to 9, so the sign does not matter.
    for (const Moved& c : {Moved{{0, 0}, false}, Moved{{0, 0.001f}, true}, Moved{{-3, 0}, true}})
    {
        data->delta = c.delta;
        EXPECT_EQ(c.moved, data->PointerHasMoved()) << c.delta.x << ", " << c.delta.y;
        data->scrollAmount = c.delta;
        EXPECT_EQ(c.moved, data->HasScroll());
    }
    struct Direction
    {
        float x, y;
        NavigationDirection expected;
    };
    // Covers the dead zone and the choice of axis. (0.3, 0.5) is about 0.58 long and gives None,
    // while (0, -0.6) is 0.6 long and gives Down. Equal parts go to the vertical axis, as (0.5,
    // 0.5) gives Up and (-0.5, -0.5) gives Down.
    for (const Direction& c : {Direction{0.3f, 0.5f, NavigationDirection::None}, Direction{0.5f, 0.5f, NavigationDirection::Up},
                               Direction{-0.7f, 0.2f, NavigationDirection::Left}, Direction{0.7f, -0.2f, NavigationDirection::Right},
                               Direction{0.0f, -0.6f, NavigationDirection::Down}, Direction{-0.5f, -0.5f, NavigationDirection::Down}})
        EXPECT_EQ(c.expected, InputModule::ToMoveDirection(c.x, c.y)) << c.x << ", " << c.y;
}
} // namespace
