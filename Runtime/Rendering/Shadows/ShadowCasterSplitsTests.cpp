// Casters assigned to cascades and cube faces: the extrusion length, the split masks (a capsule
// held by split 0's sphere, the planes of each split), a single split that computes nothing,
// the cube faces' side planes, the per-split lists, and the casters grouped by renderer type
// for the per-type callbacks (one of which destroys a caster).
#include "Runtime/Rendering/Shadows/ShadowCasterSplits.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Culling/CameraCullingTestTypes.h"
#include "Runtime/Rendering/Cameras/CameraTestFixture.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Rendering/Culling/SceneCullingParameters.h"
#include "Runtime/Rendering/Shadows/ShadowCasterCulling.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Renderer/RendererScene.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
    // A camera at the origin looking down -z: fov 60, near 0.5, far 200.
    void MakeRecord(ShadowCullData& record)
    {
        SceneCullingParameters p;
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.0f, 0.5f, 200.0f);
        // The camera sits at the origin with unrotated axes, so its view matrix is the identity
        // and the projection alone takes world space to clip space. The inverse of the projection
        // is clipToWorld for the same reason.
        p.camera.worldToClip = projection;
        Matrix4x4f::Invert_Full(projection, p.camera.clipToWorld);
        p.camera.viewDirection = Vector3f(0, 0, -1);
        p.camera.nearClip = 0.5f;
        p.camera.farClip = 200.0f;
        p.lodParameters.fieldOfView = 60.0f;
        ExtractProjectionPlanes(projection, p.cullingPlanes);
        // 120 is also the far distance of the last split in the tests below, well short of the
        // camera's far plane at 200.
        SetupShadowCullData(p, nullptr, nullptr, true, record, 120.0f);
    }

    // Normals may differ by a length of 1e-4 (compared squared) and distances by 1e-3, which
    // absorbs rounding. The sign counts: the same plane facing the other way does not match.
    // Entries past planeCount are not read, since they may hold leftovers.
    bool HasPlane(const ShadowSplitCullingPlanes& entry, const Plane& plane)
    {
        for (int i = 0; i < entry.planeCount; ++i)
        {
            const Plane& p = entry.planes[i];
            if (SqrMagnitude(p.normal - plane.normal) < 1e-8f && std::fabs(p.distance - plane.distance) < 1e-3f)
                return true;
        }
        return false;
    }
}

TEST(ShadowCasterSplitsTests, TheExtrusionLengthFollowsTheNearestExit)
{
    // Planes face inwards: a point is inside where Dot(normal, p) + distance >= 0. The first reads
    // 10 - z >= 0, so z <= 10, and the second z >= -10. From the box centre at z = 4 the exit
    // along +z is 10 - 4 = 6 away.
    const Plane planes[2] = { Plane(Vector3f(0, 0, -1), 10), Plane(Vector3f(0, 0, 1), 10) };
    const AABB caster(Vector3f(0, 0, 4), Vector3f(1, 1, 1));
    // Along +z the ray leaves through z <= 10 after 6: a straight exit adds almost nothing.
    EXPECT_NEAR(6.0f, CalculateShadowExtrusionLength(Vector3f(0, 0, 1), caster, planes, 2, 1.7f), 1e-2f);
    // No plane it leaves through: 0.
    const Plane behind[1] = { Plane(Vector3f(0, 0, 1), 10) };
    // This plane is z >= -10, and moving along +z only goes deeper inside it, so the ray has no
    // exit.
    EXPECT_EQ(0.0f, CalculateShadowExtrusionLength(Vector3f(0, 0, 1), caster, behind, 1, 1.7f));
    const Plane parallel[1] = { Plane(Vector3f(1, 0, 0), 10) };
    // The ray runs parallel to x >= -10. The dot product of normal and direction is 0, and the
    // result must be 0 too, not infinity or NaN from a division by it.
    EXPECT_EQ(0.0f, CalculateShadowExtrusionLength(Vector3f(0, 0, 1), caster, parallel, 1, 1.7f));
    // A slanted exit: longer than the straight distance.
    const Vector3f slant = Normalize(Vector3f(1, 0, 1));
    // Along the diagonal, z = 10 is 6 * sqrt(2), about 8.49, from the centre. The strict
    // comparison demands the extra length for the radius, because a wide caster's edge leaves a
    // slanted plane later than its centre does.
    EXPECT_GT(CalculateShadowExtrusionLength(slant, caster, planes, 2, 1.7f), 6.0f * std::sqrt(2.0f));
}

TEST(ShadowCasterSplitsTests, ACapsuleHeldBySplitZerosSphereKeepsOnlyItsBit)
{
    // The default frame is the world axes with the light along +z, so light space and world space
    // coincide here.
    ShadowLightFrame frame;
    ShadowSplitRecord splits[2];
    splits[0].bit = 1;
    splits[0].sphereCenter = Vector3f(0, 0, 0);
    splits[0].sphereRadius = 10.0f;
    splits[1].bit = 2;
    splits[1].sphereCenter = Vector3f(0, 0, 12);
    splits[1].sphereRadius = 10.0f;
    // The mask function is called directly, without PrepareSplitCasterCulling, so the light-space
    // centres must be filled in by hand. With the default frame they equal the world centres.
    for (ShadowSplitRecord& split : splits)
        split.lightSpaceCenter = split.sphereCenter;
    // The light along +z; the frustum's far side at z = 4 ends the shadow after 1.
    Plane frustum[6];
    // Filler planes at y >= -1000. The light runs parallel to them, so none of them can shorten or
    // end the extrusion.
    for (Plane& plane : frustum)
        plane = Plane(Vector3f(0, 1, 0), 1000);
    frustum[kFrustumFar] = Plane(Vector3f(0, 0, -1), 4);
    const AABB caster(Vector3f(0, 0, 3), Vector3f(0.5f, 0.5f, 0.5f));
    // The shadow runs from z = 3 to z = 4. With the box's half diagonal of about 0.87 as radius,
    // the capsule reaches z = 4.87, inside the sphere of radius 10. Split 1's sphere starts at z =
    // 2 and meets the capsule as well, so a result of 1 shows that the search stopped after split
    // 0.
    EXPECT_EQ(1, CalculateCasterSplitMask(0, caster, splits, 2, frame, frustum, true)) << "held whole: split 1 is not looked at";
    // The sphere now ends at z = 3.8, between the capsule's two ends at about 2.13 and 4.87. It
    // meets the capsule without holding it, so the search goes on to split 1.
    splits[0].sphereRadius = 3.8f;
    splits[0].lightSpaceCenter = splits[0].sphereCenter;
    EXPECT_EQ(3, CalculateCasterSplitMask(0, caster, splits, 2, frame, frustum, true)) << "met but not held: split 1 too";
    // Without spheres: the default mask, then the splits' planes.
    splits[1].planeCount = 1;
    // The plane reads z >= 10, while the box spans z = 2.5 to 3.5. Split 0 still has no planes and
    // therefore cannot lose its bit: mask 3 becomes 1.
    splits[1].planes[0] = Plane(Vector3f(0, 0, 1), -10);
    EXPECT_EQ(1, CalculateCasterSplitMask(3, caster, splits, 2, frame, frustum, false)) << "wholly outside split 1's plane";
    // The default mask comes back unchanged, including bit 1, although the count passed covers
    // split 0 alone.
    EXPECT_EQ(3, CalculateCasterSplitMask(3, caster, splits, 1, frame, frustum, false)) << "one split: no plane test";
}

TEST(ShadowCasterSplitsTests, OneSplitWithoutSpheresComputesNothing)
{
    ShadowCullData record;
    MakeRecord(record);
    // 77 is more planes than a split record can hold, and 0xAA below has bits beyond the four
    // splits. If either value survives, the call wrote nothing there. A caller must therefore not
    // expect masks from a single split without spheres.
    for (ShadowSplitCullingPlanes& entry : record.splitCullingPlanes)
        entry.planeCount = 77;
    ShadowSplitDescription split;
    split.enabled = 1;
    split.farDistance = 120.0f;
    const AABB casters[2] = { AABB(Vector3f(0, 0, -5), Vector3f(1, 1, 1)), AABB(Vector3f(0, 0, -50), Vector3f(1, 1, 1)) };
    uint8_t masks[2] = { 0xAA, 0xAA };
    PrepareSplitCasterCulling(masks, casters, 2, &split, 1, ShadowLightFrame(), record, false);
    EXPECT_EQ(0xAA, masks[0]);
    EXPECT_EQ(0xAA, masks[1]);
    for (const ShadowSplitCullingPlanes& entry : record.splitCullingPlanes)
        EXPECT_EQ(77, entry.planeCount);
}

TEST(ShadowCasterSplitsTests, WithFourSplitsTheNearPlaneEntersSplitsOneToThreeAndTheFarPlaneZeroToTwo)
{
    // Each split ends where the next begins. Split 1 covers depths 10 to 30, which gives a centre
    // at z = -20 and a radius of 20 * 0.9 = 18.
    const float distances[5] = { 0.5f, 10.0f, 30.0f, 60.0f, 120.0f };
    ShadowSplitDescription splits[4];
    for (int j = 0; j < 4; ++j)
    {
        splits[j].enabled = 1;
        splits[j].nearDistance = distances[j];
        splits[j].farDistance = distances[j + 1];
        splits[j].sphereCenter = Vector3f(0, 0, -(distances[j] + distances[j + 1]) * 0.5f);
        splits[j].sphereRadius = (distances[j + 1] - distances[j]) * 0.9f;
    }
    // first and last bound the splits expected to hold the moved plane. Split 0 has no split in
    // front of it and split 3 none behind it, so the near plane is not expected in the former nor
    // the far plane in the latter.
    struct Case { const char* what; Vector3f direction; int planeIndex; int first, last; };
    const Case cases[] = {
        { "light towards the camera: the near plane faces it", Normalize(Vector3f(0.3f, -0.4f, 1.0f)), kFrustumNear, 1, 3 },
        { "light away from the camera: the far plane faces it", Normalize(Vector3f(0.3f, -0.4f, -1.0f)), kFrustumFar, 0, 2 },
    };
    for (const Case& c : cases)
    {
        ShadowCullData record;
        MakeRecord(record);
        ShadowLightFrame frame;
        frame.z = c.direction;
        // The directions are not parallel to the world's y axis, so the cross product is not zero.
        // y needs no normalizing, being the cross product of two perpendicular unit vectors.
        frame.x = Normalize(Cross(Vector3f(0, 1, 0), frame.z));
        frame.y = Cross(frame.z, frame.x);
        const AABB caster(Vector3f(0, 0, -20), Vector3f(1, 1, 1));
        uint8_t mask = 0;
        PrepareSplitCasterCulling(&mask, &caster, 1, splits, 4, frame, record, true);
        for (int j = 0; j < 4; ++j)
        {
            const ShadowSplitCullingPlanes& entry = record.splitCullingPlanes[j];
            const Plane& plane = record.frustumPlanes[c.planeIndex];
            const float depth = c.planeIndex == kFrustumNear ? distances[j] : distances[j + 1];
            // The frustum plane keeps its normal and is slid along the view to the split's border.
            // For split 1's near side the point is (0, 0, -10); with the normal (0, 0, -1) the
            // distance becomes -10, so inside means z <= -10.
            const Plane moved(plane.normal, -Dot(plane.normal, record.position + record.viewDirection * depth));
            EXPECT_EQ(j >= c.first && j <= c.last, HasPlane(entry, moved)) << c.what << " split " << j;
            // The loop relies on the side planes being numbered consecutively from kFrustumLeft to
            // kFrustumTop.
            for (int side = kFrustumLeft; side <= kFrustumTop; ++side)
                EXPECT_FALSE(HasPlane(entry, record.frustumPlanes[side])) << c.what << " split " << j << " side " << side;
        }
        // A caster at depth 20 lies in split 1's range: it keeps that split's bit.
        EXPECT_TRUE(mask & 2) << c.what;
    }
}

TEST(ShadowCasterSplitsTests, CubeFacesTestOnlyTheirSidePlanes)
{
    // Faces along +x, -x, +y, -y, +z, -z from a point light at the origin, 90 degrees, near 0.1, far 10.
    const Vector3f forwards[6] = { Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1) };
    Matrix4x4f views[6], projections[6];
    for (int j = 0; j < 6; ++j)
    {
        // The faces along y take z as their up vector, since the cross product of two parallel
        // vectors would be zero and leave no right axis.
        const Vector3f up = j == 2 || j == 3 ? Vector3f(0, 0, 1) : Vector3f(0, 1, 0);
        const Vector3f right = Normalize(Cross(forwards[j], up));
        const Vector3f trueUp = Cross(right, forwards[j]);
        views[j].SetIdentity();
        // The third axis is -forward because the view looks down its own -z, as SetPerspective
        // expects.
        views[j].SetBasisTransposed(right, trueUp, -forwards[j]);
        projections[j].SetPerspective(90.0f, 1.0f, 0.1f, 10.0f);
    }
    const AABB casters[3] = {
        AABB(Vector3f(5, 0, 5), Vector3f(0.5f, 0.5f, 0.5f)),   // across the +x and +z faces
        AABB(Vector3f(50, 1, 0), Vector3f(0.5f, 0.5f, 0.5f)),  // beyond +x's far distance
        AABB(Vector3f(0, -3, 0), Vector3f(0.2f, 0.2f, 0.2f)),  // inside -y alone
    };
    uint8_t masks[3] = {};
    ShadowCullData record;
    CalculatePointLightFaceMasks(masks, casters, 3, views, projections, &record);
    // At 90 degrees the border between two faces is the diagonal x = z. The box around (5, 0, 5)
    // straddles it, which gives bits 0 and 4.
    EXPECT_EQ((1 << 0) | (1 << 4), masks[0]);
    // At x = 50 the box lies far past the far plane at 10 but still keeps bit 0: depth does not
    // decide the mask.
    EXPECT_EQ(1 << 0, masks[1]);
    EXPECT_EQ(1 << 3, masks[2]);
    for (const ShadowSplitCullingPlanes& entry : record.splitCullingPlanes)
        EXPECT_EQ(6, entry.planeCount);
    // Without a record the masks are the same.
    uint8_t again[3] = {};
    CalculatePointLightFaceMasks(again, casters, 3, views, projections, nullptr);
    EXPECT_EQ(0, std::memcmp(masks, again, 3));

    dynamic_array<int32_t> lists[6];
    const int32_t indices[3] = { 40, 41, 42 };
    // The lists carry the values of casterIndices, not positions in the mask array, hence 40 to 42
    // rather than 0 to 2. Six lists must exist, one for each face.
    BuildPerSplitCasterLists(lists, masks, indices, 3, 6);
    EXPECT_EQ((std::vector<int32_t>{ 40, 41 }), std::vector<int32_t>(lists[0].begin(), lists[0].end()));
    EXPECT_TRUE(lists[1].empty());
    EXPECT_EQ((std::vector<int32_t>{ 42 }), std::vector<int32_t>(lists[3].begin(), lists[3].end()));
    EXPECT_EQ((std::vector<int32_t>{ 40 }), std::vector<int32_t>(lists[4].begin(), lists[4].end()));
}

namespace
{
    // The callbacks are plain functions without a context argument, so they report through one
    // object at file level. A doomedID of 0 means that nothing is to be destroyed.
    struct GroupingCalls
    {
        std::vector<std::pair<int, std::vector<BaseRenderer*>>> calls;
        int doomedID = 0;
    };
    GroupingCalls s_Grouping;

    void RecordMeshCasters(BaseRenderer* const* renderers, int count, const CullingCameraInfo&)
    {
        // The renderers are copied because the array belongs to the caller and the test compares
        // it after the call has returned.
        s_Grouping.calls.emplace_back(int(kRendererMesh), std::vector<BaseRenderer*>(renderers, renderers + count));
        // Destroys a caster of a later type from inside the call.
        if (s_Grouping.doomedID != 0)
            GameObjectUtility::DestroyObjectFully(Object::IDToPointer(s_Grouping.doomedID));
        // Cleared so that a further call cannot try to destroy the same object again.
        s_Grouping.doomedID = 0;
    }

    void RecordOtherKindCasters(BaseRenderer* const* renderers, int count, const CullingCameraInfo&)
    {
        s_Grouping.calls.emplace_back(int(kRendererVFX), std::vector<BaseRenderer*>(renderers, renderers + count));
    }

    class ShadowCasterGroupingTests : public CameraTestFixture
    {
    protected:
        BaseRenderer* MakeRenderer(const char* component, int& gameObjectID)
        {
            GameObject& gameObject = GameObjectUtility::CreateGameObject("Caster", true, "Transform", component, nullptr);
            gameObjectID = gameObject.GetInstanceID();
            // Noted before the search for a renderer, so the object is recorded even when the
            // function returns null.
            m_MadeIDs.push_back(gameObjectID);
            for (int i = 0; i < gameObject.GetComponentCount(); ++i)
                if (Renderer* renderer = dynamic_cast<Renderer*>(gameObject.GetComponentPtrAtIndex(i)))
                    return renderer;
            return nullptr;
        }
    };
}

TEST_F(ShadowCasterGroupingTests, CastersReachTheirTypesCallbacksWithoutTheOnesDestroyedMeanwhile)
{
    int meshID = 0, otherID = 0, doomedID = 0;
    BaseRenderer* mesh = MakeRenderer("MeshRenderer", meshID);
    BaseRenderer* other = MakeRenderer("CullingSceneRenderer", otherID);
    // The returned pointer is dropped on purpose: this renderer dies inside the mesh callback, and
    // from then on the ID alone can be used to ask about it.
    MakeRenderer("CullingSceneRenderer", doomedID);
    ASSERT_NE(nullptr, mesh);
    ASSERT_EQ(kRendererMesh, mesh->GetRendererType());
    ASSERT_EQ(kRendererVFX, other->GetRendererType());
    RendererScene& scene = GetRendererScene();
    // List 0 and the module list 5 both hold every node: the casters come once, from list 0.
    RendererCullList lists[6];
    // The list refers to the scene's own node array instead of copying it. The expected results
    // also need a scene without further mesh or VFX renderers.
    lists[0].nodes = scene.GetAllNodes();
    lists[0].count = size_t(scene.GetNodeCount());
    lists[5] = lists[0];
    std::vector<int32_t> all(lists[0].count);
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = int32_t(i);
    VisibleIndexList visible[6];
    visible[0].indices = all.data();
    visible[0].count = int32_t(all.size());
    visible[5] = visible[0];
    ShadowedLightCullData shadowed;
    shadowed.cullingParameters.renderers = lists;
    shadowed.cullingParameters.rendererCount = 6;
    shadowed.visible = visible;
    shadowed.listCount = 6;

    GlobalCallbacks::Get().RendererTypeVisible(kRendererMesh).Register(&RecordMeshCasters);
    GlobalCallbacks::Get().RendererTypeVisible(kRendererVFX).Register(&RecordOtherKindCasters);
    s_Grouping = GroupingCalls();
    s_Grouping.doomedID = doomedID;
    GroupShadowCastersByRendererType(shadowed, CullingCameraInfo());
    // Both callbacks are removed before the assertions, because a failing ASSERT leaves the test
    // at once and would leave them registered for later tests.
    GlobalCallbacks::Get().RendererTypeVisible(kRendererMesh).Unregister(&RecordMeshCasters);
    GlobalCallbacks::Get().RendererTypeVisible(kRendererVFX).Unregister(&RecordOtherKindCasters);
    // The array is a local of this test, so the pointer is dropped before shadowed is destroyed
    // and cannot be handled there as owned memory.
    shadowed.visible = nullptr;

    ASSERT_EQ(2u, s_Grouping.calls.size());
    EXPECT_EQ(int(kRendererMesh), s_Grouping.calls[0].first);
    // One entry, not two: had list 5 been read as well, the same mesh would appear twice.
    EXPECT_EQ(std::vector<BaseRenderer*>{ mesh }, s_Grouping.calls[0].second);
    EXPECT_EQ(int(kRendererVFX), s_Grouping.calls[1].first);
    EXPECT_EQ(std::vector<BaseRenderer*>{ other }, s_Grouping.calls[1].second) << "the destroyed caster is not handed out";
    // Confirms that the destruction took place during the call, so the missing entry above is not
    // due to a caster that was never destroyed.
    EXPECT_EQ(nullptr, Object::IDToPointer(doomedID));
    EXPECT_FALSE(scene.IsLocked());
    // The removal waits for the render manager's next application, as after any locked call.
    scene.ApplyPendingAddRemove();
    s_Grouping = GroupingCalls();
}
