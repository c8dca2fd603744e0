/*
 * Tests the rect transform on real game objects: rect maths, pending moves, notifications,
 * re-parenting, awake modes, object destruction and the animation binding. The fixture gives its
 * objects a recorder component that appends to one static message list. Tests drain that list
 * before a step and compare what the step added. The recorder's hook, the re-apply handler and the
 * script manager slot are shared static state too, so TearDown resets them before it destroys the
 * objects.
 */
#include "Runtime/Transform/RectTransform.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/NonObjectTypes.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/RectTransformAnimationBinding.h"
#include "Runtime/Transform/TransformTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using UI::RectTransform;
using Strings = std::vector<std::string>;

namespace
{
    const char* const kDimensions = "OnRectTransformDimensionsChange";

    class RectTransformTests : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            // The hook comes off before anything is destroyed, so messages sent during clean-up
            // cannot run a test's callback.
            TransformMessageRecorder::s_OnMessage = nullptr;
            RectTransform::SetReapplyDrivenPropertiesHandler(nullptr);
            // Some tests put one of their own rect transforms in this slot; it must be empty
            // before the loop destroys that object.
            SetManagerBySlot(ManagerContext::kMonoManager, nullptr);
            // Newest first, so children made after their parent go before it. The test happens
            // before the decrement, which keeps the unsigned index valid: with two entries the
            // body sees 1, then 0, and with none it does not run.
            for (size_t i = m_Made.size(); i-- > 0;)
                GameObjectUtility::DestroyObjectFully(Object::IDToPointer(m_Made[i]));
            // ReceiversThatDestroySurvive calls TearDown once per row, so the ids must not be left
            // over for the next call.
            m_Made.clear();
            // Cleared last, so that messages recorded during the destruction are dropped as well.
            TransformMessageRecorder::s_Messages.clear();
        }

        // An active game object with a rect transform (or a plain one) and a message recorder.
        Transform& MakeAny(const char* name, const TypeRecord* type, Transform* parent)
        {
            GameObject* gameObject = CreateObjectFromCode<GameObject>();
            gameObject->SetName(name);
            GameObjectUtility::AddComponent(*gameObject, type);
            GameObjectUtility::AddComponent(*gameObject, TransformMessageRecorder::GetTypeStatic());
            m_Made.push_back(gameObject->GetInstanceID());
            gameObject->Activate();
            // Read after the components were added, so this is the transform of the requested
            // type.
            Transform& transform = *gameObject->GetTransformPtr();
            if (parent != nullptr)
            {
                EXPECT_TRUE(transform.SetParent(parent, Transform::kLocalPositionStays));
            }
            // Drops what activation and parenting recorded; a test starts with an empty list.
            TransformMessageRecorder::s_Messages.clear();
            return transform;
        }

        RectTransform& Make(const char* name, Transform* parent = nullptr)
        {
            // The cast holds because MakeAny was given the rect transform type.
            return static_cast<RectTransform&>(MakeAny(name, RectTransform::GetTypeStatic(), parent));
        }

        // A root rect of 200 x 100 at (-100, -50).
        RectTransform& MakeParent(const char* name = "P")
        {
            RectTransform& parent = Make(name);
            // A root has no anchor span, so the size delta is the size itself. With the default
            // pivot of 0.5 the rect starts at -0.5 * 200 = -100 and -0.5 * 100 = -50.
            parent.SetSizeDelta(Vector2f(200, 100));
            TransformMessageRecorder::s_Messages.clear();
            return parent;
        }

        // Reading empties the list: a second call straight after the first returns nothing.
        static Strings Messages()
        {
            Strings messages = TransformMessageRecorder::s_Messages;
            TransformMessageRecorder::s_Messages.clear();
            return messages;
        }

        // Keeps only the dimension messages but drains the whole list, so other messages of the
        // same step are lost to a later Messages call.
        static Strings DimensionMessages()
        {
            Strings out;
            for (const std::string& message : Messages())
            {
                if (message.find(kDimensions) != std::string::npos)
                    out.push_back(message);
            }
            return out;
        }

        // Instance ids instead of pointers, because a test may destroy some of these game objects
        // before TearDown does.
        std::vector<int32_t> m_Made;
    };

    void ExpectRect(const Rectf& actual, const Rectf& expected, const char* label)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-4f) << label;
        EXPECT_NEAR(actual.y, expected.y, 1e-4f) << label;
        EXPECT_NEAR(actual.width, expected.width, 1e-4f) << label;
        EXPECT_NEAR(actual.height, expected.height, 1e-4f) << label;
    }

    void ExpectNearVector(const Vector3f& actual, const Vector3f& expected, const char* label = "")
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-3f) << label;
        EXPECT_NEAR(actual.y, expected.y, 1e-3f) << label;
        EXPECT_NEAR(actual.z, expected.z, 1e-3f) << label;
    }

    // Steps through neighbouring floats by adding to the bit pattern. The pattern of a negative
    // float grows away from zero, so UlpsAbove(-2, 3) lies slightly below -2. Copying with memcpy
    // avoids reading a float through an integer pointer.
    float UlpsAbove(float value, int ulps)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        bits += uint32_t(ulps);
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }

    // Shared by several tests, so each of them sets it to 0 before it counts.
    int s_ReapplyCount = 0;
    void CountReapply(RectTransform&) { ++s_ReapplyCount; }
}

TEST_F(RectTransformTests, RectAndLocalPositionFollowAnchorsPivotAndSize)
{
    // Worked for the last row: in the parent rect both x anchors lie at 100 and the y anchors at
    // -50 and 50. The size is (0 + 20, 100 - 10) = (20, 90), and the pivot (1, 0.5) puts the rect
    // at (-20, -45). The anchor reference point is (100, 0), so the anchored position (-10, 0)
    // gives the local position (90, 0).
    const struct Case
    {
        const char* label;
        Vector2f anchorMin, anchorMax, anchored, sizeDelta, pivot;
        Rectf rect;
        Vector2f position;
    } cases[] = {
        { "defaults", { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0, 0 }, { 100, 100 }, { 0.5f, 0.5f }, { -50, -50, 100, 100 }, { 0, 0 } },
        { "stretched", { 0, 0 }, { 1, 1 }, { 0, 0 }, { 0, 0 }, { 0.5f, 0.5f }, { -100, -50, 200, 100 }, { 0, 0 } },
        { "stretched, 20 smaller", { 0, 0 }, { 1, 1 }, { 0, 0 }, { -20, -20 }, { 0.5f, 0.5f }, { -90, -40, 180, 80 }, { 0, 0 } },
        { "lower-left corner", { 0, 0 }, { 0, 0 }, { 10, 5 }, { 30, 40 }, { 0, 0 }, { 0, 0, 30, 40 }, { -90, -45 } },
        { "right edge, stretched up", { 1, 0 }, { 1, 1 }, { -10, 0 }, { 20, -10 }, { 1, 0.5f }, { -20, -45, 20, 90 }, { 90, 0 } },
    };
    RectTransform& parent = MakeParent();
    ExpectRect(parent.GetRect(), Rectf(-100, -50, 200, 100), "parent");
    for (const Case& row : cases)
    {
        RectTransform& child = Make(row.label, &parent);
        // The z of 7 must come through the updates below unchanged, since anchors decide only x
        // and y.
        child.SetLocalPosition(Vector3f(0, 0, 7));
        child.SetAnchorMin(row.anchorMin);
        child.SetAnchorMax(row.anchorMax);
        child.SetSizeDelta(row.sizeDelta);
        child.SetPivot(row.pivot);
        // Set last, so that the row's value replaces whatever the pending local-position write
        // left as the anchored position.
        child.SetAnchoredPosition(row.anchored);
        ExpectRect(child.GetRect(), row.rect, row.label);
        ExpectNearVector(child.GetLocalPosition(), Vector3f(row.position.x, row.position.y, 7), row.label);
    }
}

TEST_F(RectTransformTests, WithoutRectParentTheAnchorsSitAtZero)
{
    // A plain parent offers no rect, so anchors 0 and 1 both land on 0 and add no span. The size
    // stays at the default delta of 100, and the local position equals the anchored position (3,
    // 4).
    Transform& plain = MakeAny("Plain", Transform::GetTypeStatic(), nullptr);
    RectTransform& child = Make("Child", &plain);
    child.SetAnchorMin(Vector2f(0, 0));
    child.SetAnchorMax(Vector2f(1, 1));
    child.SetAnchoredPosition(Vector2f(3, 4));
    ExpectRect(child.GetRect(), Rectf(-50, -50, 100, 100), "under a plain transform");
    ExpectNearVector(child.GetLocalPosition(), Vector3f(3, 4, 0));
}

TEST_F(RectTransformTests, LocalPositionWritesBecomeAnchoredPositions)
{
    RectTransform& parent = MakeParent();
    RectTransform& child = Make("Child", &parent);
    child.SetAnchorMin(Vector2f(0, 0));
    child.SetAnchorMax(Vector2f(0, 0));
    const Rectf before = child.GetRect();

    // Through the guarded read: reference point (-100, -50).
    child.SetLocalPosition(Vector3f(30, 40, 5));
    // The write is only pending at this point, so the raw getter still shows the old value.
    EXPECT_EQ(Vector2f(0, 0), child.GetAnchoredPositionRaw());
    const Vector2f anchored = child.GetAnchoredPositionGuarded();
    // The anchored position is the local position minus the reference point: 30 - (-100) = 130 and
    // 40 - (-50) = 90.
    EXPECT_FLOAT_EQ(130, anchored.x);
    EXPECT_FLOAT_EQ(90, anchored.y);
    ExpectRect(child.GetRect(), before, "the write leaves the rect");
    ExpectNearVector(child.GetLocalPosition(), Vector3f(30, 40, 5));

    // Through the engine-wide pass, and a move of the parent leaves the child's anchored position.
    child.SetLocalPosition(Vector3f(-10, 0, 5));
    parent.SetLocalPosition(Vector3f(500, 0, 0));
    // Handles both pending moves. The child becomes (-10 + 100, 0 + 50) = (90, 50); the parent's
    // 500 does not enter into it, because the parent rect is in the parent's own local space. The
    // parent is a root with reference point 0, so its own x stays 500.
    RectTransform::UpdateChangedRectTransforms();
    EXPECT_FLOAT_EQ(90, child.GetAnchoredPositionRaw().x);
    EXPECT_FLOAT_EQ(50, child.GetAnchoredPositionRaw().y);
    EXPECT_FLOAT_EQ(500, parent.GetAnchoredPositionRaw().x);
}

TEST_F(RectTransformTests, SizeChangeNotifiesChangedRectsDeepestFirst)
{
    // P { A (stretched) { A1 (stretched), A2 (point anchors) { A2a (stretched) } }, B (point) }
    RectTransform& p = MakeParent();
    RectTransform& a = Make("A", &p);
    RectTransform& a1 = Make("A1", &a);
    RectTransform& a2 = Make("A2", &a);
    RectTransform& a2a = Make("A2a", &a2);
    Make("B", &p);
    // A2 and B keep the default anchors, both at 0.5, so their sizes do not depend on a parent.
    for (RectTransform* stretched : { &a, &a1, &a2a })
    {
        stretched->SetAnchorMin(Vector2f(0, 0));
        stretched->SetAnchorMax(Vector2f(1, 1));
        stretched->SetSizeDelta(Vector2f(0, 0));
    }
    Messages();

    EXPECT_TRUE(p.SetSizeDelta(Vector2f(300, 120)));
    // The order is part of the check: a child reports before its parent. A2 keeps its 100 x 100
    // rect, so neither it nor A2a, which is stretched over it, reports anything.
    EXPECT_EQ(DimensionMessages(), (Strings{ "A1:OnRectTransformDimensionsChange", "A:OnRectTransformDimensionsChange", "P:OnRectTransformDimensionsChange" }));
    ExpectRect(a1.GetRect(), Rectf(-150, -60, 300, 120), "A1 followed");

    // Moving the parent changes no rect.
    p.SetAnchoredPosition(Vector2f(10, 10));
    // The position of P is not part of its rect, which is measured from its own pivot.
    EXPECT_EQ(DimensionMessages(), Strings{});
}

TEST_F(RectTransformTests, SettersIgnoreChangesWithinTenUlps)
{
    // The limit is inclusive: 10 steps apart still counts as equal, 11 does not.
    EXPECT_TRUE(UI::RectPropertyComponentsEqual(1.0f, UlpsAbove(1.0f, 10)));
    EXPECT_FALSE(UI::RectPropertyComponentsEqual(1.0f, UlpsAbove(1.0f, 11)));
    EXPECT_TRUE(UI::RectPropertyComponentsEqual(0.0f, -0.0f));
    // These are the smallest floats on either side of zero, only two steps apart, yet different
    // signs are equal only when the floats compare equal, as 0 and -0 do.
    EXPECT_FALSE(UI::RectPropertyComponentsEqual(1e-45f, -1e-45f));
    EXPECT_TRUE(UI::RectPropertyComponentsEqual(-2.0f, UlpsAbove(-2.0f, 3)));

    RectTransform& p = MakeParent();
    // The rows share one rect transform, so their order matters. The 10-ulp row must leave 200
    // stored; had it been taken over, the next row would be just 1 ulp away and count as
    // unchanged. Near 200 one ulp is 2^-16, so 11 of them are about 0.00017.
    const struct Case
    {
        const char* label;
        bool (RectTransform::*setter)(const Vector2f&);
        Vector2f value;
        bool changed;
    } cases[] = {
        { "pivot 0.5000001", &RectTransform::SetPivot, { 0.5f, 0.5000001f }, false },
        { "-0 over +0", &RectTransform::SetAnchoredPosition, { -0.0f, 0.0f }, false },
        { "size 10 ulps up", &RectTransform::SetSizeDelta, { UlpsAbove(200, 10), 100 }, false },
        { "size 11 ulps up", &RectTransform::SetSizeDelta, { UlpsAbove(200, 11), 100 }, true },
        { "anchor min", &RectTransform::SetAnchorMin, { 0.25f, 0.5f }, true },
        { "anchor max", &RectTransform::SetAnchorMax, { 0.75f, 0.5f }, true },
    };
    for (const Case& row : cases)
    {
        EXPECT_EQ(row.changed, (p.*row.setter)(row.value)) << row.label;
        if (!row.changed)
        {
            // A rejected value must send no message of any kind, not just no dimension message.
            EXPECT_EQ(Messages(), Strings{}) << row.label;
        }
        // Drains what an accepted value sent, so that the next row starts empty.
        Messages();
    }
    EXPECT_EQ(0.25f, p.GetAnchorMin().x);
}

namespace
{
    // The rect transform to move, and at the same time a one-shot switch: null means the callback
    // has nothing to do, or has already run.
    RectTransform* s_Moved = nullptr;
    Vector2f s_AnchoredSeenInside(0, 0);
    // Acts on P's dimension message only: moves the child, calls a setter on it and notes the
    // anchored position seen before P's update has returned.
    void MoveAndSetInside(TransformMessageRecorder& receiver, const char* message)
    {
        if (s_Moved == nullptr || std::string(message) != kDimensions || std::string(receiver.GetName()) != "P")
            return;
        RectTransform* moved = s_Moved;
        // Cleared before the setter, whose own messages come back into this function and then
        // return at the check above.
        s_Moved = nullptr;
        moved->SetLocalPosition(Vector3f(77, 0, 0));
        moved->SetSizeDelta(Vector2f(11, 11));
        // The raw getter is needed here, because it does not try to apply the pending move itself.
        s_AnchoredSeenInside = moved->GetAnchoredPositionRaw();
    }
}

TEST_F(RectTransformTests, SetterInsideRectHandlingDoesNotApplyPendingMoves)
{
    RectTransform& p = MakeParent();
    RectTransform& child = Make("Child", &p);

    // Outside: the setter turns the move into an anchored position first.
    child.SetLocalPosition(Vector3f(33, 0, 0));
    child.SetSizeDelta(Vector2f(20, 20));
    // The anchors sit at the centre of P, where the reference point is 0, so the local x of 33
    // carries over as it is.
    EXPECT_FLOAT_EQ(33, child.GetAnchoredPositionRaw().x);

    // Inside P's own notification: the move stays pending.
    s_Moved = &child;
    TransformMessageRecorder::s_OnMessage = &MoveAndSetInside;
    EXPECT_TRUE(p.SetSizeDelta(Vector2f(50, 50)));
    // Shows that the callback ran; without this the next check could pass on a value that was
    // never taken.
    EXPECT_EQ(nullptr, s_Moved);
    // Still 33 and not 77: the setter ran inside P's rect operation, so it left the new move
    // pending.
    EXPECT_FLOAT_EQ(33, s_AnchoredSeenInside.x);
}

TEST_F(RectTransformTests, SetParentKeepingWorldKeepsPivotAndSize)
{
    RectTransform& from = MakeParent("From");
    from.SetLocalPosition(Vector3f(5, 5, 0));
    RectTransform& to = Make("To");
    to.SetSizeDelta(Vector2f(400, 300));
    to.SetLocalPosition(Vector3f(100, -20, 3));
    // A half-angle of 0.25 makes this a turn of 0.5 radians about z.
    to.SetLocalRotation(Quaternionf(0, 0, std::sin(0.25f), std::cos(0.25f)));
    to.SetLocalScale(Vector3f(2, 2, 2));
    RectTransform& child = Make("Child", &from);
    child.SetAnchorMin(Vector2f(0, 0));
    child.SetAnchorMax(Vector2f(1, 1));
    // Stretched over the 200 x 100 parent, this gives a rect of 160 x 80.
    child.SetSizeDelta(Vector2f(-40, -20));
    child.SetAnchoredPosition(Vector2f(7, 3));
    // Its own rotation and scale must not turn the correction when it becomes a root.
    child.SetLocalRotation(Quaternionf(0, 0, std::sin(-0.4f), std::cos(-0.4f)));
    child.SetLocalScale(Vector3f(1.5f, 1.5f, 1.5f));

    // Three moves in a row: to a turned and scaled parent, to the root, and back. To keep 160 x 80
    // under the 400 x 300 rect, the size delta has to become (160 - 400, 80 - 300) = (-240, -220);
    // as a root there is no span, so it has to be (160, 80).
    for (Transform* target : { static_cast<Transform*>(&to), static_cast<Transform*>(nullptr), static_cast<Transform*>(&from) })
    {
        const Vector3f world = child.GetPosition();
        const Rectf rect = child.GetRect();
        Messages();
        ASSERT_TRUE(child.SetParent(target, true));
        ExpectNearVector(child.GetPosition(), world, "pivot stays");
        const Rectf after = child.GetRect();
        // The rect size is compared in the child's own units, so the scale of 2 on the new parent
        // does not enter into it.
        EXPECT_NEAR(rect.width, after.width, 1e-3f);
        EXPECT_NEAR(rect.height, after.height, 1e-3f);
        // A second look finds nothing pending that would move it.
        RectTransform::UpdateChangedRectTransforms();
        ExpectNearVector(child.GetPosition(), world, "nothing pending");
    }
}

TEST_F(RectTransformTests, SetParentKeepingLocalValuesFollowsTheNewParentRect)
{
    RectTransform& from = MakeParent("From");
    RectTransform& to = Make("To");
    to.SetSizeDelta(Vector2f(400, 300));
    RectTransform& child = Make("Child", &from);
    child.SetAnchorMin(Vector2f(0, 0));
    child.SetAnchorMax(Vector2f(1, 1));
    child.SetSizeDelta(Vector2f(0, 0));
    Messages();

    // False keeps the local values: the size delta stays 0, so the rect takes the full 400 x 300
    // span of the new parent and starts at -200, -150.
    ASSERT_TRUE(child.SetParent(&to, false));
    ExpectRect(child.GetRect(), Rectf(-200, -150, 400, 300), "stretched over the new parent");
    const Strings messages = DimensionMessages();
    // Exactly one message is expected, since neither parent's rect changes.
    EXPECT_EQ(messages, Strings{ "Child:OnRectTransformDimensionsChange" });
}

TEST_F(RectTransformTests, RectTransformReplacingATransformTakesItsPosition)
{
    Transform& plain = MakeAny("Go", Transform::GetTypeStatic(), nullptr);
    Transform& child = MakeAny("Kid", Transform::GetTypeStatic(), &plain);
    plain.SetLocalPosition(Vector3f(3, 4, 5));
    // Taken before the replacement, because afterwards the transform must be fetched through the
    // game object and no longer through plain.
    GameObject& gameObject = plain.GetGameObject();
    ASSERT_NE(nullptr, GameObjectUtility::AddComponent(gameObject, RectTransform::GetTypeStatic()));
    RectTransform* rect = static_cast<RectTransform*>(gameObject.GetTransformPtr());
    ASSERT_TRUE(rect->IsDerivedFrom(RectTransform::GetTypeStatic()));
    // For a root the reference point is 0, so the local x and y become the anchored position
    // unchanged, while z stays in the local position.
    EXPECT_EQ(Vector2f(3, 4), rect->GetAnchoredPositionRaw());
    ExpectNearVector(rect->GetLocalPosition(), Vector3f(3, 4, 5));
    // The children must point to the new component, not to the one it replaced.
    EXPECT_EQ(rect, child.GetParent());
}

TEST_F(RectTransformTests, AwakeModesDecideNotificationAndReapply)
{
    const struct Case
    {
        int mode;
        bool notified;
        bool reapplied;
    } cases[] = {
        { 0, true, true }, { 3, false, false }, { 4, false, false }, { 8, false, true }, { 16, true, true },
    };
    RectTransform::SetReapplyDrivenPropertiesHandler(&CountReapply);
    RectTransform& p = MakeParent();
    // Grows by 10 per row, so that the rect really changes each time; an unchanged rect would send
    // no message whatever the mode.
    float size = 10;
    for (const Case& row : cases)
    {
        // A filled slot counts as a running script runtime, which the re-apply call requires; here
        // p merely fills it.
        SetManagerBySlot(ManagerContext::kMonoManager, &p);
        s_ReapplyCount = 0;
        // Stores the values without an update or a message, leaving the work to the awake below.
        p.SetSerializedRectValues(p.GetAnchorMin(), p.GetAnchorMax(), p.GetAnchoredPositionRaw(), Vector2f(size, size), p.GetPivot());
        size += 10;
        Messages();
        p.AwakeFromLoad(row.mode);
        EXPECT_EQ(row.notified, DimensionMessages().size() == 1) << row.mode;
        EXPECT_EQ(row.reapplied ? 1 : 0, s_ReapplyCount) << row.mode;
        // The silent modes bring the rect up to date as well; they only leave out the message.
        EXPECT_FALSE(p.IsRectDirty());
    }
    // Without the script runtime nothing is re-applied.
    SetManagerBySlot(ManagerContext::kMonoManager, nullptr);
    s_ReapplyCount = 0;
    // The same mode 0 that re-applied in the first row, now with the slot empty.
    p.AwakeFromLoad(0);
    EXPECT_EQ(0, s_ReapplyCount);
}

TEST_F(RectTransformTests, LocalZAndRemovalMessages)
{
    RectTransform::SetReapplyDrivenPropertiesHandler(&CountReapply);
    RectTransform& p = MakeParent();
    RectTransform& child = Make("Child", &p);
    SetManagerBySlot(ManagerContext::kMonoManager, &p);
    s_ReapplyCount = 0;
    child.SetLocalPositionZ(child.GetLocalPositionZ());
    // Writing the stored z back is no change, so nothing is re-applied.
    EXPECT_EQ(0, s_ReapplyCount);
    child.SetLocalPositionZ(4);
    EXPECT_EQ(4.0f, child.GetLocalPositionZ());
    EXPECT_EQ(1, s_ReapplyCount);

    Messages();
    p.Deactivate(1);
    // Here the parent comes first, the reverse of the dimension messages.
    EXPECT_EQ(Messages(), (Strings{ "P:OnRectTransformRemoved", "Child:OnRectTransformRemoved" }));
    p.Deactivate(0);
    EXPECT_EQ(Messages(), Strings{});
}

TEST_F(RectTransformTests, ResetAndRectDefaults)
{
    RectTransform& p = MakeParent();
    p.SetAnchoredPosition(Vector2f(9, 9));
    p.SetPivot(Vector2f(0, 1));
    p.ResetRectDefaults();
    EXPECT_EQ(Vector2f(100, 100), p.GetSizeDelta());
    EXPECT_EQ(Vector2f(0.5f, 0.5f), p.GetPivot());
    // ResetRectDefaults restores size and pivot but leaves the anchored position alone; Reset
    // below clears that too.
    EXPECT_EQ(Vector2f(9, 9), p.GetAnchoredPositionRaw());
    // Resetting the defaults only marks the rect; it is recomputed when next read.
    EXPECT_TRUE(p.IsRectDirty());
    p.Reset();
    EXPECT_EQ(Vector2f(0, 0), p.GetAnchoredPositionRaw());
}

namespace
{
    std::string s_DestroyOn;   // receiver:message that destroys
    int32_t s_DestroyID = 0;   // game object to destroy
    // Destroys the armed game object when the chosen receiver gets the chosen message; an id of 0
    // means not armed.
    void DestroyOnMessage(TransformMessageRecorder& receiver, const char* message)
    {
        if (s_DestroyID == 0 || std::string(receiver.GetName()) + ":" + message != s_DestroyOn)
            return;
        const int32_t victim = s_DestroyID;
        // Disarmed before the destruction, so that messages arising from it cannot start a second
        // one.
        s_DestroyID = 0;
        GameObjectUtility::DestroyObjectFully(Object::IDToPointer(victim));
    }
}

TEST_F(RectTransformTests, ReceiversThatDestroySurvive)
{
    const struct Case
    {
        const char* label;
        const char* destroyOn;
        const char* victim;
    } cases[] = {
        { "child destroys the parent during a size change", "A:OnRectTransformDimensionsChange", "P" },
        { "child destroys its sibling", "A:OnRectTransformDimensionsChange", "B" },
        { "child destroys itself", "A:OnRectTransformDimensionsChange", "A" },
        { "moved child destroys itself while re-parented", "A:OnRectTransformDimensionsChange", "A" },
        { "moved child destroys the new parent", "A:OnRectTransformDimensionsChange", "Q" },
    };
    for (const Case& row : cases)
    {
        RectTransform& p = MakeParent();
        RectTransform& q = Make("Q");
        q.SetSizeDelta(Vector2f(10, 10));
        RectTransform& a = Make("A", &p);
        RectTransform& b = Make("B", &p);
        // Stretched children change with P, so resizing P is sure to send A the message that
        // triggers the destruction.
        for (RectTransform* stretched : { &a, &b })
        {
            stretched->SetAnchorMin(Vector2f(0, 0));
            stretched->SetAnchorMax(Vector2f(1, 1));
        }
        RectTransform* victims[] = { &p, &q, &a, &b };
        const char* names[] = { "P", "Q", "A", "B" };
        for (int i = 0; i < 4; ++i)
        {
            if (std::string(names[i]) == row.victim)
                s_DestroyID = victims[i]->GetGameObject().GetInstanceID();
        }
        // A copy is needed, because the callback sets s_DestroyID back to 0 when it fires.
        const int32_t victimID = s_DestroyID;
        s_DestroyOn = row.destroyOn;
        // Installed only after the hierarchy is complete, so that set-up messages destroy nothing.
        TransformMessageRecorder::s_OnMessage = &DestroyOnMessage;
        // Read while A surely exists; afterwards the reference a may refer to a destroyed object.
        const int32_t aID = a.GetInstanceID();
        if (std::string(row.label).find("re-parented") != std::string::npos)
        {
            EXPECT_TRUE(a.SetParent(&q, false)) << row.label;
        }
        else
        {
            // The setter must return true even in the row where P itself is destroyed during its
            // notification.
            EXPECT_TRUE(p.SetSizeDelta(Vector2f(300, 300))) << row.label;
        }
        // Shows that the callback fired and the destruction took effect.
        EXPECT_EQ(nullptr, Object::IDToPointer(victimID)) << row.label;
        // Only a surviving A may be touched; GetRect then checks that its rect can still be
        // brought up to date.
        if (Object::IDToPointer(aID) != nullptr)
            a.GetRect();
        TransformMessageRecorder::s_OnMessage = nullptr;
        s_DestroyID = 0;
        // Called by hand so that the next row can build its objects afresh; the framework's own
        // call at the end then finds an empty list.
        TearDown();
    }
}

TEST_F(RectTransformTests, AnimationBindingDrivesTheElevenProperties)
{
    const RectTransformPropertyBinding& binding = GetRectTransformPropertyBinding();
    RectTransform::SetReapplyDrivenPropertiesHandler(&CountReapply);
    RectTransform& p = MakeParent();
    RectTransform& child = Make("Child", &p);
    SetManagerBySlot(ManagerContext::kMonoManager, &p);
    // In the order of the binding's table: the loop expects names[i] to bind to index i.
    const char* const names[] = { "m_LocalPosition.z", "m_AnchoredPosition.x", "m_AnchoredPosition.y", "m_AnchorMin.x", "m_AnchorMin.y", "m_AnchorMax.x",
        "m_AnchorMax.y", "m_SizeDelta.x", "m_SizeDelta.y", "m_Pivot.x", "m_Pivot.y" };
    for (int i = 0; i < RectTransformPropertyBinding::kPropertyCount; ++i)
    {
        const int property = binding.BindProperty(names[i]);
        EXPECT_EQ(i, property) << names[i];
        EXPECT_EQ(&NonObjectTypes::Float, binding.GetValueType(property));
        // Values from 0.125 to 1.375, different for each property, so that a getter paired with
        // the wrong component would show up.
        const float value = 0.125f * float(i + 1);
        binding.SetFloatValue(property, child, value);
        EXPECT_FLOAT_EQ(value, binding.GetFloatValue(property, child)) << names[i];
    }
    // Only z of the local position is bound; x and y are driven through the anchored position.
    EXPECT_EQ(-1, binding.BindProperty("m_LocalPosition.x"));

    // The same value again sends nothing; a new size updates the rect, tells and re-applies.
    const int sizeX = binding.BindProperty("m_SizeDelta.x");
    const int anchoredX = binding.BindProperty("m_AnchoredPosition.x");
    Messages();
    s_ReapplyCount = 0;
    // Writes back what was just read, which is within the setter's tolerance and so reports no
    // change.
    binding.SetFloatValue(anchoredX, child, binding.GetFloatValue(anchoredX, child));
    binding.SetFloatValue(sizeX, child, binding.GetFloatValue(sizeX, child));
    EXPECT_EQ(Messages(), Strings{});
    EXPECT_EQ(0, s_ReapplyCount);
    binding.SetFloatValue(sizeX, child, 40);
    EXPECT_EQ(DimensionMessages(), Strings{ "Child:OnRectTransformDimensionsChange" });
    EXPECT_EQ(1, s_ReapplyCount);
    // The loop left the x anchors at 0.5 and 0.75, so the span is 200 * 0.25 = 50 and the width 40
    // + 50 = 90.
    EXPECT_FLOAT_EQ(40 + 200 * (child.GetAnchorMax().x - child.GetAnchorMin().x), child.GetRect().width);
    binding.SetFloatValue(anchoredX, child, 9);
    // A new anchored position moves the rect transform without changing its rect: no dimension
    // message, but the driven properties are still re-applied.
    EXPECT_EQ(DimensionMessages(), Strings{});
    EXPECT_EQ(2, s_ReapplyCount);
}
