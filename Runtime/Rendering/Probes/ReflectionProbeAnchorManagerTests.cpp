// Probe anchors: references shared by two renderers, an anchor that appears after its first
// reference, positions that follow the transform, and sample boxes with and without an anchor.
#include "Runtime/Rendering/Probes/ReflectionProbeAnchorManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/CameraTestFixture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

namespace
{
    // Works on the global manager instance, so each test removes the references it added; the
    // pending counts expected below rely on that.
    class ReflectionProbeAnchorManagerTests : public CameraTestFixture
    {
    protected:
        ReflectionProbeAnchorManager& Anchors() { return *GetReflectionProbeAnchorManagerPtr(); }

        Transform& MakeAnchor(const Vector3f& position)
        {
            GameObject& gameObject = GameObjectUtility::CreateGameObject("Anchor", true, "Transform", nullptr);
            // Recorded as an ID rather than a pointer, which stays valid as a value even when a
            // test destroys the object.
            m_MadeIDs.push_back(gameObject.GetInstanceID());
            gameObject.GetTransformPtr()->SetPosition(position);
            return *gameObject.GetTransformPtr();
        }
    };
}

TEST_F(ReflectionProbeAnchorManagerTests, SharedReferencesKeepTheAnchorUntilTheLastGoes)
{
    ASSERT_NE(nullptr, GetReflectionProbeAnchorManagerPtr());
    Transform& anchor = MakeAnchor(Vector3f(1, 2, 3));
    const int32_t id = anchor.GetInstanceID();
    Anchors().AddAnchorReference(id);
    Anchors().AddAnchorReference(id);
    EXPECT_TRUE(Anchors().IsAnchor(id));
    // No Update has run yet: the first reference already cached the position.
    EXPECT_EQ(Vector3f(1, 2, 3), Anchors().GetAnchorPosition(id));
    // The count goes from 2 to 1, so the anchor must stay.
    Anchors().RemoveAnchorReference(id);
    EXPECT_TRUE(Anchors().IsAnchor(id));
    Anchors().RemoveAnchorReference(id);
    EXPECT_FALSE(Anchors().IsAnchor(id));
    Anchors().AddAnchorReference(0);
    EXPECT_FALSE(Anchors().IsAnchor(0));
}

TEST_F(ReflectionProbeAnchorManagerTests, PositionsFollowTheTransformAtTheNextUpdate)
{
    Transform& anchor = MakeAnchor(Vector3f(1, 0, 0));
    const int32_t id = anchor.GetInstanceID();
    Anchors().AddAnchorReference(id);
    // Takes in the changes made while the anchor was set up, leaving the move below for the second
    // Update.
    Anchors().Update();
    anchor.SetPosition(Vector3f(4, 5, 6));
    Anchors().Update();
    EXPECT_EQ(Vector3f(4, 5, 6), Anchors().GetAnchorPosition(id));

    AABB out;
    // Both start at 0, so the -1 expected below shows that the call wrote them.
    int16_t index = 0;
    int16_t importance = 0;
    Anchors().GetProbeSampleBounds(id, AABB(Vector3f(9, 9, 9), Vector3f(1, 2, 3)), out, index, importance);
    EXPECT_EQ(Vector3f(4, 5, 6), out.m_Center);
    EXPECT_EQ(Vector3f(1, 2, 3), out.m_Extent);
    // The anchor's game object has a Transform but no probe, hence -1 for both while the box still
    // moves to the anchor.
    EXPECT_EQ(-1, index);
    EXPECT_EQ(-1, importance);
    // ID 0 means no anchor, so the box keeps its own centre.
    Anchors().GetProbeSampleBounds(0, AABB(Vector3f(9, 9, 9), Vector3f(1, 2, 3)), out, index, importance);
    EXPECT_EQ(Vector3f(9, 9, 9), out.m_Center);
    Anchors().RemoveAnchorReference(id);
}

TEST_F(ReflectionProbeAnchorManagerTests, AnAnchorThatDoesNotExistYetIsPendingUntilItAppears)
{
    // An instance ID no object holds yet.
    const int32_t missing = 0x3FFFFFF0;
    Anchors().AddAnchorReference(missing);
    EXPECT_EQ(1u, Anchors().GetPendingCount());
    // A retry that finds nothing must leave the ID waiting, without dropping it or counting it
    // twice.
    Anchors().Update();
    EXPECT_EQ(1u, Anchors().GetPendingCount());
    EXPECT_EQ(Vector3f::zero, Anchors().GetAnchorPosition(missing));
    // Removing the last reference has to clear the waiting list as well as the anchor table.
    Anchors().RemoveAnchorReference(missing);
    EXPECT_EQ(0u, Anchors().GetPendingCount());
    EXPECT_FALSE(Anchors().IsAnchor(missing));
}

TEST_F(ReflectionProbeAnchorManagerTests, ADestroyedAnchorBecomesPending)
{
    Transform& anchor = MakeAnchor(Vector3f(7, 0, 0));
    // Read before the destruction, after which the anchor reference must not be used.
    const int32_t id = anchor.GetInstanceID();
    Anchors().AddAnchorReference(id);
    GameObjectUtility::DestroyObjectFully(&anchor.GetGameObject());
    // The ID has no object any more, so this retry fails and the anchor stays pending with its
    // reference intact.
    Anchors().Update();
    EXPECT_TRUE(Anchors().IsAnchor(id));
    EXPECT_EQ(1u, Anchors().GetPendingCount());
    Anchors().RemoveAnchorReference(id);
    EXPECT_EQ(0u, Anchors().GetPendingCount());
}
