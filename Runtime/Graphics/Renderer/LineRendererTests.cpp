// The line renderer component: its vertex counts, its copy-on-write points, its bounds in both
// spaces and its stored form with the older names.
#include "Runtime/Graphics/Renderer/LineRenderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Renderer/LineParameters.h"
#include "Runtime/Graphics/Renderer/LineTransformFrame.h"
#include "Runtime/Graphics/Renderer/RendererScene.h"
#include "Runtime/Graphics/Renderer/SharedLinePositions.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace LineRendererTestsDetail
{
    // The transform is added before the position is set, since the position lives on it, and the
    // object is already active when a test adds its line.
    GameObject& MakeLineObject(const Vector3f& position)
    {
        GameObject& gameObject = *CreateObjectFromCode<GameObject>();
        GameObjectUtility::AddComponent(gameObject, Transform::GetTypeStatic());
        gameObject.GetTransformPtr()->SetPosition(position);
        gameObject.SetActive(true);
        return gameObject;
    }

    LineRenderer& AddLine(GameObject& gameObject)
    {
        return *static_cast<LineRenderer*>(GameObjectUtility::AddComponent(gameObject, LineRenderer::GetTypeStatic()));
    }

    // Compares axis by axis by indexing from x, which relies on x, y and z being stored in a row.
    // The tolerance absorbs rounding from rotations and inverses.
    void ExpectLineBox(const AABB& box, const Vector3f& center, const Vector3f& extent, const char* what)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR((&center.x)[axis], (&box.m_Center.x)[axis], 1e-5f) << what << " centre axis " << axis;
            EXPECT_NEAR((&extent.x)[axis], (&box.m_Extent.x)[axis], 1e-5f) << what << " extent axis " << axis;
        }
    }

    // The first stored form: the world-space flag under its old name.
    struct OldLineRenderer
    {
        // Both values are the opposite of a fresh line's (world space on, loop off), so a flag
        // lost on the way would show.
        bool m_WorldSpace = false;
        bool m_Loop = true;

        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_WorldSpace, "m_WorldSpace");
            transfer.Transfer(m_Loop, "m_Loop");
            transfer.Align();
        }
    };
}
using namespace LineRendererTestsDetail;

TEST(LineRendererTests, VertexCountsFollowPointsLoopCornersAndCaps)
{
    // Five open points give 10 ribbon vertices, 3 joints x 2 x 3 corners = 18, and 4 x 2 + 8 = 16
    // for the caps: 44. Looped, the builder gets six points: 12 + 5 joints x 2 x 3 = 42, with no
    // ends to cap.
    const struct Case
    {
        const char* what;
        int32_t points;
        bool loop;
        int32_t corners, caps;
        int32_t builderPoints;
        int64_t vertices;
    } cases[] = {
        {"one point draws nothing", 1, false, 3, 2, 0, 0},
        {"no point", 0, true, 0, 0, 0, 0},
        {"two points looped: three builder points, two joints", 2, true, 1, 0, 3, 6 + 2 * 2 * 1},
        {"5 points, 3 corners, 2 caps", 5, false, 3, 2, 5, 44},
        {"the same looped has no caps", 5, true, 3, 2, 6, 42},
        {"negative corners count as none", 4, false, -1, 0, 4, 8},
        {"two open points: no joints", 2, false, 5, 1, 2, 4 + 4 + 8},
    };
    GameObject& gameObject = MakeLineObject(Vector3f::zero);
    LineRenderer& line = AddLine(gameObject);
    // One line serves all the cases: each sets points, loop, corners and caps anew, so nothing
    // carries over from the case before.
    for (const Case& c : cases)
    {
        std::vector<Vector3f> points;
        for (int32_t i = 0; i < c.points; ++i)
            points.emplace_back(float(i), float(i % 2), 0.0f);
        line.SetPositions(points.data(), c.points);
        line.SetLoop(c.loop);
        // Written straight into the record without validation, so the negative corner count really
        // reaches the vertex rule.
        line.GetWritableParameters().numCornerVertices = c.corners;
        line.GetWritableParameters().numCapVertices = c.caps;
        EXPECT_EQ(c.builderPoints, line.GetBuilderPointCount()) << c.what;
        EXPECT_EQ(c.vertices, line.GetBuilderVertexCount()) << c.what;
    }
    // Validation clamps what the count reads: 200 corners become 90.
    line.GetWritableParameters().numCornerVertices = 200;
    line.CheckConsistency();
    EXPECT_EQ(90, line.GetParameters().numCornerVertices);
    EXPECT_EQ(kRendererLine, line.GetRendererType());
    EXPECT_EQ(0u, line.GetMotionVectors());
    EXPECT_EQ(0u, line.GetLightProbeUsage());
    EXPECT_EQ(0u, line.GetReflectionProbeUsage());
    GameObjectUtility::DestroyObjectFully(&gameObject);
}

TEST(LineRendererTests, ResetGivesTwoPointsAndEditsLeaveAHeldSnapshotAlone)
{
    GameObject& gameObject = MakeLineObject(Vector3f::zero);
    LineRenderer& line = AddLine(gameObject);
    // The test never calls Reset itself, so these two points come with creating the component.
    ASSERT_EQ(2, line.GetPositionCount());
    EXPECT_EQ(Vector3f::zero, line.GetPositions().positions[0]);
    EXPECT_EQ(Vector3f(0, 0, 1), line.GetPositions().positions[1]);
    EXPECT_TRUE(line.GetUseWorldSpace());
    EXPECT_FALSE(line.GetLoop());

    // A geometry job of the previous pass holds both blocks.
    SharedLinePositions* heldPositions = const_cast<SharedLinePositions*>(&line.GetPositions());
    LineParameters* heldParameters = const_cast<LineParameters*>(&line.GetParameters());
    // With a second reference on each block, the edits below can no longer work in place and have
    // to copy.
    heldPositions->AddRef();
    heldParameters->AddRef();
    const Vector3f moved[3] = {Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9)};
    line.SetPositions(moved, 3);
    line.GetWritableParameters().widthMultiplier = 5.0f;
    EXPECT_NE(heldPositions, &line.GetPositions());
    ASSERT_EQ(2u, heldPositions->positions.size());
    EXPECT_EQ(Vector3f(0, 0, 1), heldPositions->positions[1]) << "the job reads what it was handed";
    // Still the default multiplier of 1: the write of 5 went into the line's private copy.
    EXPECT_EQ(1.0f, heldParameters->widthMultiplier);
    EXPECT_EQ(3, line.GetPositionCount());
    EXPECT_EQ(5.0f, line.GetParameters().widthMultiplier);
    // The renderer goes first; the job's references keep the old blocks alive until it ends.
    GameObjectUtility::DestroyObjectFully(&gameObject);
    // The line let go of this block when SetPositions made its copy, so destroying the line takes
    // nothing more from it and the reference taken above is the last.
    EXPECT_EQ(1, heldPositions->GetRefCount());
    SharedObject::Release(heldPositions);
    SharedObject::Release(heldParameters);
}

TEST(LineRendererTests, BoundsCoverThePointsPlusHalfTheWidthInEitherSpace)
{
    GameObject& gameObject = MakeLineObject(Vector3f(10, 0, 0));
    LineRenderer& line = AddLine(gameObject);
    // Gives a margin of 2 x 0.5 = 1 on every axis. It is set before SetPositions, which marks the
    // bounds for the update that reads it.
    line.GetWritableParameters().widthMultiplier = 2.0f;

    // An empty line: a zero box at the transform's position, in world and in local space.
    line.SetPositions(nullptr, 0);
    ExpectLineBox(line.GetWorldBoundsCopy(), Vector3f(10, 0, 0), Vector3f::zero, "empty, world space");
    // The world box sits at (10, 0, 0); the inverse of a move by 10 along x brings it back to the
    // origin.
    ExpectLineBox(line.GetLocalBoundsCopy(), Vector3f::zero, Vector3f::zero, "empty, world space, local box");
    line.SetUseWorldSpace(false);
    ExpectLineBox(line.GetWorldBoundsCopy(), Vector3f(10, 0, 0), Vector3f::zero, "empty, local space");

    // World points: the box is theirs plus 1 on every axis; the local box is it carried back.
    const Vector3f points[3] = {Vector3f(0, 0, 0), Vector3f(4, 2, 0), Vector3f(2, -2, 6)};
    line.SetPositions(points, 3);
    line.SetUseWorldSpace(true);
    // x runs 0..4, so centre 2 and extent 2 + 1; y runs -2..2, so centre 0 and extent 2 + 1; z
    // runs 0..6, so centre 3 and extent 3 + 1.
    ExpectLineBox(line.GetWorldBoundsCopy(), Vector3f(2, 0, 3), Vector3f(3, 3, 4), "world points");
    // The transform only moves by 10 along x, so the centre goes from 2 to -8 and the extents stay
    // as they are.
    ExpectLineBox(line.GetLocalBoundsCopy(), Vector3f(-8, 0, 3), Vector3f(3, 3, 4), "world points, local box");
    // The bounds update also writes the world box into the scene's array at the line's handle, so
    // both have to agree.
    ExpectLineBox(GetRendererScene().GetBoundingBoxes()[line.GetSceneHandle()], Vector3f(2, 0, 3), Vector3f(3, 3, 4), "the scene's box");

    // Local points under a transform turned 90 degrees about z and scaled by 2.
    Transform& transform = *gameObject.GetTransformPtr();
    transform.SetRotation(Quaternionf(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)));
    transform.SetLocalScale(Vector3f(2, 2, 2));
    line.SetUseWorldSpace(false);
    // The same numbers as the earlier world box: switching space keeps the points, and the margin
    // is added in local space before the transform applies.
    ExpectLineBox(line.GetLocalBoundsCopy(), Vector3f(2, 0, 3), Vector3f(3, 3, 4), "local points");
    // The local centre (2, 0, 3) scales to (4, 0, 6), turns to (0, 4, 6) and moves to (10, 4, 6).
    // The margin scales along with the box: extents (3, 3, 4) become (6, 6, 8), and the turn swaps
    // the equal x and y.
    ExpectLineBox(line.GetWorldBoundsCopy(), Vector3f(10, 4, 6), Vector3f(6, 6, 8), "local points, world box");
    GameObjectUtility::DestroyObjectFully(&gameObject);
}

TEST(LineRendererTests, TheAffineInverseSurvivesFlattenedAndZeroScales)
{
    // A regular matrix inverts exactly; a flattened one inverts on its plane; a zero one is zero.
    Matrix4x4f regular = Matrix4x4f::identity;
    regular.Get(0, 0) = 2.0f;
    regular.Get(1, 2) = 1.0f;
    regular.Get(0, 3) = 5.0f;
    Matrix4x4f inverse;
    InvertAffineForLines(regular, inverse);
    const Vector3f p(1, 2, 3);
    // Forward, (1, 2, 3) becomes (2 x 1 + 5, 2 + 3, 3) = (7, 5, 3); the inverse has to undo the
    // scale, the shear and the move together.
    const Vector3f back = inverse.MultiplyPoint3x4(regular.MultiplyPoint3x4(p));
    EXPECT_NEAR(1.0f, back.x, 1e-5f);
    EXPECT_NEAR(2.0f, back.y, 1e-5f);
    EXPECT_NEAR(3.0f, back.z, 1e-5f);

    Matrix4x4f flat = Matrix4x4f::identity;
    flat.Get(2, 2) = 0.0f;
    flat.Get(0, 3) = 1.0f;
    InvertAffineForLines(flat, inverse);
    // With z flattened the determinant is 0 and an ordinary inverse would divide by it. On the
    // plane the move by 1 along x is still undone: (3, 4, 0) goes to (2, 4, 0).
    const Vector3f onPlane = inverse.MultiplyPoint3x4(Vector3f(3, 4, 0));
    EXPECT_NEAR(2.0f, onPlane.x, 1e-5f);
    EXPECT_NEAR(4.0f, onPlane.y, 1e-5f);
    EXPECT_NEAR(0.0f, onPlane.z, 1e-5f);
    // Every element is checked, because one infinity or NaN would spread into any box carried
    // through this matrix.
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(inverse[i]));

    Matrix4x4f zero = Matrix4x4f::identity;
    zero.Get(0, 0) = zero.Get(1, 1) = zero.Get(2, 2) = 0.0f;
    zero.Get(1, 3) = 7.0f;
    InvertAffineForLines(zero, inverse);
    // The move by 7 along y has to vanish as well, so that every point lands exactly on the
    // origin.
    EXPECT_EQ(Vector3f::zero, inverse.MultiplyPoint3x4(Vector3f(5, 6, 7)));
}

TEST(LineRendererTests, TheStoredLineReadsBackAndTheOldWorldSpaceNameConverts)
{
    GameObject& gameObject = MakeLineObject(Vector3f::zero);
    LineRenderer& source = AddLine(gameObject);
    const Vector3f points[4] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(2, 2, 2)};
    source.SetPositions(points, 4);
    // Loop, space and texture mode all differ from their defaults, so a field that failed to
    // travel would be noticed in the target.
    source.SetLoop(true);
    source.SetUseWorldSpace(false);
    source.GetWritableParameters().textureMode = 2;
    Stored stored = StoreObject(source);
    std::vector<std::string> names;
    // Only the last four names are compared, since the base renderer's own fields come before them
    // in the stored form.
    for (TypeTreeIterator it = stored.tree.Root().Children(); !it.IsNull(); it = it.Next())
        names.push_back(it.Name());
    const std::vector<std::string> tail = {"m_Positions", "m_Parameters", "m_UseWorldSpace", "m_Loop"};
    // Stops the test before the subtraction below could step in front of the first name.
    ASSERT_GE(names.size(), tail.size());
    EXPECT_EQ(tail, std::vector<std::string>(names.end() - tail.size(), names.end()));

    LineRenderer& target = *CreateObjectFromCode<LineRenderer>();
    SharedLinePositions* held = const_cast<SharedLinePositions*>(&target.GetPositions());
    // Makes the target's block shared, so the read has to go into a copy and leave the two default
    // points here.
    held->AddRef();
    CheckedReadInto(target, stored);
    ASSERT_EQ(4, target.GetPositionCount());
    EXPECT_EQ(Vector3f(2, 2, 2), target.GetPositions().positions[3]);
    EXPECT_TRUE(target.GetLoop());
    EXPECT_FALSE(target.GetUseWorldSpace());
    EXPECT_EQ(2, target.GetParameters().textureMode);
    EXPECT_EQ(2u, held->positions.size()) << "a held block is not read into";
    SharedObject::Release(held);

    OldLineRenderer old;
    // Stored under the current class name, because the renamed flag is registered for that name.
    Stored oldStored = Store(old, "LineRenderer");
    LineRenderer& converted = *CreateObjectFromCode<LineRenderer>();
    // Makes sure the flag starts out true; otherwise the false expected after the read would prove
    // nothing.
    ASSERT_TRUE(converted.GetUseWorldSpace());
    CheckedReadInto(converted, oldStored);
    EXPECT_FALSE(converted.GetUseWorldSpace()) << "m_WorldSpace read as m_UseWorldSpace";
    EXPECT_TRUE(converted.GetLoop());
    // This line and the target were created without a game object, so they are destroyed directly.
    Object::DestroyObject(&converted);
    Object::DestroyObject(&target);
    GameObjectUtility::DestroyObjectFully(&gameObject);
}
