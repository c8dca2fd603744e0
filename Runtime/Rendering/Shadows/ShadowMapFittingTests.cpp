// Shadow-map views: cascade splits, the stable-fit correction against the formula computed
// here, texel snapping across two frames, the atlas cells of 2 and 4 cascades, close fit's
// clipped slice, point faces and the spot view; the shadow keywords and cascade globals.
#include "Runtime/Rendering/Shadows/ShadowMapFitting.h"

#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Rendering/Shadows/ShadowCasterCulling.h"
#include "Runtime/Rendering/Shadows/ShadowMapKeywords.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Geometry/FrustumGeometry.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
    constexpr float kPi = 3.14159265f;

    // A camera at the origin looking down +z (fov 60, aspect 1.5, near 0.3, far 100) with a
    // shadow distance of 40.
    ShadowCullData MakeCamera(const Vector3f& position = Vector3f::zero, float fov = 60.0f)
    {
        // The matrices and the loose values filled in below describe one and the same camera. The
        // tests feed parts of both to the fitting code, so a change to one has to be made in the
        // other.
        ShadowCullData camera;
        Matrix4x4f projection, view, flip;
        projection.SetPerspective(fov, 1.5f, 0.3f, 100.0f);
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        Matrix4x4f translate;
        translate.SetTranslate(-position);
        // Moves the camera to the origin, then mirrors z, because the perspective matrix looks
        // down -z while this camera looks along +z. With the camera at (0, 0, 2), the world point
        // (0, 0, 10) becomes z 8, then -8, which is in front of the view.
        MultiplyMatrices4x4(flip, translate, view);
        camera.worldToCamera = view;
        Matrix4x4f::Invert_Affine(view, camera.cameraToWorld);
        MultiplyMatrices4x4(projection, view, camera.worldToClip);
        // The perspective part makes this matrix's bottom row depend on z, so it needs the full
        // inverse; the affine one used for the view would give wrong corners here.
        Matrix4x4f::Invert_Full(camera.worldToClip, camera.clipToWorld);
        camera.cullingMatrix = camera.worldToClip;
        camera.position = position;
        camera.viewDirection = Vector3f(0, 0, 1);
        camera.nearPlane = 0.3f;
        camera.farPlane = 100.0f;
        camera.fieldOfView = fov;
        camera.shadowDistance = 40.0f;
        return camera;
    }

    // Light straight down: x and z of the world are the light's x and y.
    DirectionalShadowFit MakeFit(const ShadowCullData& camera, int cascades, const float* fractions)
    {
        DirectionalShadowFit fit;
        // The fit stores this address, as it does that of the fractions, so both objects have to
        // outlive it. That is why the tests keep them in named locals even where the fit itself is
        // a temporary.
        fit.camera = &camera;
        // The three axes are orthonormal and x cross y gives forward: (1, 0, 0) x (0, 0, 1) = (0,
        // -1, 0). Turning one of them means turning the others with it.
        fit.lightX = Vector3f(1, 0, 0);
        fit.lightY = Vector3f(0, 0, 1);
        fit.lightForward = Vector3f(0, -1, 0);
        // The casters reach z 60, past the shadow distance of 40. The receivers' box goes one unit
        // lower, to y -1, so that there is something beneath the casters to receive.
        fit.casterBounds = MinMaxAABB(Vector3f(-50, 0, 0), Vector3f(50, 5, 60));
        fit.shadowBounds = MinMaxAABB(Vector3f(-50, -1, 0), Vector3f(50, 5, 60));
        fit.projection = 1;
        fit.cascadeCount = cascades;
        fit.fractions = fractions;
        fit.width = 1024;
        // Two cascades sit side by side in a 2 x 1 grid, so half the height keeps their cells
        // square: 512 x 512, the same cell that four cascades get from 1024 x 1024.
        fit.height = cascades == 2 ? 512 : 1024;
        fit.nearPlaneOffset = 3.0f;
        return fit;
    }

    // Applies the full matrix and divides by w. Nothing guards a w of 0, which would give
    // infinities or NaN, so callers pass points whose w is not 0.
    Vector3f Project(const Matrix4x4f& m, const Vector3f& p)
    {
        // Storage is column by column: elements 3, 7, 11 and 15 form the bottom row that yields w,
        // and 12 to 14 hold the translation.
        const float* d = m.m_Data;
        const float w = d[3] * p.x + d[7] * p.y + d[11] * p.z + d[15];
        return Vector3f((d[0] * p.x + d[4] * p.y + d[8] * p.z + d[12]) / w, (d[1] * p.x + d[5] * p.y + d[9] * p.z + d[13]) / w,
                        (d[2] * p.x + d[6] * p.y + d[10] * p.z + d[14]) / w);
    }
}

TEST(ShadowMapFittingTests, SplitsPastTheCascadeCountAreEachOnePercentFurther)
{
    float distances[5], fractions[5];
    EXPECT_EQ(1, CalculateShadowSplits(1, 0.33f, Vector3f(0.1f, 0.2f, 0.5f), 0.3f, 40.0f, distances, fractions));
    EXPECT_FLOAT_EQ(0.3f, distances[0]);
    EXPECT_FLOAT_EQ(40.0f, distances[1]);
    // The first entry past the single cascade is 40 x 1.01 = 40.4, and the next one grows from
    // that value, not from 40, giving 40.804.
    EXPECT_FLOAT_EQ(40.4f, distances[2]);
    EXPECT_FLOAT_EQ(40.4f * 1.01f, distances[3]);
    // The fraction at index 1 is 1, so index 4 lies three steps of 1 % further: 1.01 cubed, or
    // 1.030301.
    EXPECT_FLOAT_EQ(1.01f * 1.01f * 1.01f, fractions[4]);
    for (int k = 1; k < 4; ++k)
        EXPECT_LT(distances[k], distances[k + 1]) << "\"_LightSplitsFar\" never repeats";

    // With the near distance at 0 an inner split is just its fraction of the far distance: 0.25 x
    // 40 = 10 here, and 4, 8 and 20 for the four cascades below.
    EXPECT_EQ(2, CalculateShadowSplits(2, 0.25f, Vector3f(0.1f, 0.2f, 0.5f), 0.0f, 40.0f, distances, fractions));
    EXPECT_FLOAT_EQ(10.0f, distances[1]);
    EXPECT_FLOAT_EQ(40.0f, distances[2]);
    EXPECT_FLOAT_EQ(40.4f, distances[3]);

    EXPECT_EQ(4, CalculateShadowSplits(4, 0.25f, Vector3f(0.1f, 0.2f, 0.5f), 0.0f, 40.0f, distances, fractions));
    EXPECT_FLOAT_EQ(4.0f, distances[1]);
    EXPECT_FLOAT_EQ(8.0f, distances[2]);
    EXPECT_FLOAT_EQ(20.0f, distances[3]);
    EXPECT_FLOAT_EQ(40.0f, distances[4]);
    // The return value matters to callers, which must go on with it and not with the count they
    // asked for.
    EXPECT_EQ(1, CalculateShadowSplits(3, 0.25f, Vector3f(0.1f, 0.2f, 0.5f), 0.0f, 40.0f, distances, fractions)) << "3 is not a cascade count";
}

TEST(ShadowMapFittingTests, StableFitCorrectionAgainstItsFormulaAndDegenerateProjection)
{
    for (const float fov : { 30.0f, 60.0f, 90.0f })
    {
        const ShadowCullData camera = MakeCamera(Vector3f::zero, fov);
        Matrix4x4f inverseProjection;
        // clipToWorld is the inverse of projection x view, so multiplying the view back on from
        // the left cancels the view's inverse and leaves the inverse projection alone.
        MultiplyMatrices4x4(camera.worldToCamera, camera.clipToWorld, inverseProjection);
        // The far corner by hand: (far tan(fov/2) aspect, far tan(fov/2), far).
        const double far = 100.0, t = std::tan(double(fov) * 0.5 * double(kPi) / 180.0);
        // For a field of view of 90, t is 1 and c is 100 x sqrt(2.25 + 1 + 1) = 206.2. Then g is
        // 4.25, f is 0.4 x 0.5 = 0.2, and the expected factor is (0.2 + sqrt(0.04 + 4.25 x 0.6)) /
        // 4.25, about 0.426.
        const double c = std::sqrt(far * far * t * t * 1.5 * 1.5 + far * far * t * t + far * far);
        const double g = (c / far) * (c / far);
        const double f = 0.4 * (1.0 - double(fov) / 180.0);
        const double expected = (f + std::sqrt(f * f + g * (1.0 - 2.0 * f))) / g;
        EXPECT_NEAR(expected, CalculateStableFitCorrection(inverseProjection, 100.0f, false, fov), 1e-4) << fov;
    }
    // A zero matrix gives the far corner a w of 0. Dividing by it would yield NaN, so the neutral
    // factor 1 has to come back, and exactly, hence EXPECT_EQ.
    Matrix4x4f zero;
    std::fill(zero.m_Data, zero.m_Data + 16, 0.0f);
    EXPECT_EQ(1.0f, CalculateStableFitCorrection(zero, 100.0f, false, 60.0f));
}

TEST(ShadowMapFittingTests, CascadesFillTheirAtlasCellsRowByRow)
{
    const ShadowCullData camera = MakeCamera();
    struct Case
    {
        int cascades;
        float fractions[5];
        int columns, rows;
    };
    // The entries past the cascade count follow the 1 % rule, and the grids repeat what
    // GetCascadeGrid gives for 2 and 4 cascades. The fits point into these arrays.
    const Case cases[] = {
        { 2, { 0.0f, 0.3f, 1.0f, 1.01f, 1.0201f }, 2, 1 },
        { 4, { 0.0f, 0.1f, 0.25f, 0.5f, 1.0f }, 2, 2 },
    };
    for (const Case& c : cases)
    {
        const DirectionalShadowFit fit = MakeFit(camera, c.cascades, c.fractions);
        ShadowMapSplit splits[4];
        Vector4f spheres[4];
        Matrix4x4f worldToShadow[4];
        FitDirectionalCascades(fit, splits, spheres, worldToShadow);
        for (int k = 0; k < c.cascades; ++k)
        {
            // An assert, because a disabled cascade has no usable sphere or matrix and the checks
            // after it would only add noise.
            ASSERT_TRUE(splits[k].enabled) << c.cascades << " cascade " << k;
            // The sphere's centre lands in the middle of its cell.
            const Vector3f centre = Project(worldToShadow[k], Vector3f(spheres[k].x, spheres[k].y, spheres[k].z));
            // Column first, then row: cascade 3 of four is column 1, row 1 with its middle at
            // (0.75, 0.75), while cascade 1 of two is column 1, row 0 with its middle at (0.75,
            // 0.5).
            const float column = float(k % c.columns), row = float(k / c.columns);
            // The tolerance is about 20 texels of a 1024 wide atlas. That leaves room for the
            // shift from texel snapping, yet is far below the quarter of the atlas from a cell's
            // middle to its edge.
            EXPECT_NEAR((column + 0.5f) / float(c.columns), centre.x, 0.02f) << c.cascades << " cascade " << k;
            EXPECT_NEAR((row + 0.5f) / float(c.rows), centre.y, 0.02f) << c.cascades << " cascade " << k;
            EXPECT_GT(centre.z, 0.0f);
            EXPECT_LT(centre.z, 1.0f);
            // Each cascade's slice lies further out than the one before.
            if (k > 0)
                EXPECT_LT(splits[k - 1].nearDepth, splits[k].nearDepth);
        }
    }
    // No casters: every cascade off.
    const float fractions[5] = { 0.0f, 1.0f, 1.01f, 1.0201f, 1.030301f };
    DirectionalShadowFit fit = MakeFit(camera, 1, fractions);
    // Minimum at +infinity and maximum at -infinity is the empty box: growing it by a first caster
    // would replace both corners.
    fit.casterBounds = MinMaxAABB(Vector3f(INFINITY, INFINITY, INFINITY), Vector3f(-INFINITY, -INFINITY, -INFINITY));
    ShadowMapSplit splits[4];
    Vector4f spheres[4];
    Matrix4x4f worldToShadow[4];
    FitDirectionalCascades(fit, splits, spheres, worldToShadow);
    EXPECT_FALSE(splits[0].enabled);
    EXPECT_EQ(-1e9f, spheres[0].w);
    // An exact zero also shows that the matrix leaves w nonzero, since 0 / 0 would be NaN and
    // compare unequal.
    EXPECT_EQ(Vector3f(0, 0, 0), Project(worldToShadow[0], Vector3f(3, 4, 5)));
}

TEST(ShadowMapFittingTests, SnappedCentresMoveInWholeTexelsAsTheCameraMoves)
{
    // One cascade over the whole range, so the inner splits play no part in the comparison.
    const float fractions[5] = { 0.0f, 1.0f, 1.01f, 1.0201f, 1.030301f };
    ShadowMapSplit first[4], second[4];
    Vector4f spheres[4];
    Matrix4x4f worldToShadow[4];
    const ShadowCullData before = MakeCamera(Vector3f(0.0f, 0.0f, 0.0f));
    FitDirectionalCascades(MakeFit(before, 1, fractions), first, spheres, worldToShadow);
    const float texel = first[0].texelSize.x;
    // A split that was never fitted keeps its default texel size of 0, and the size is a divisor
    // from here on.
    ASSERT_GT(texel, 0.0f);
    // A third of a texel sideways.
    const ShadowCullData after = MakeCamera(Vector3f(texel / 3.0f, 0.0f, 0.0f));
    FitDirectionalCascades(MakeFit(after, 1, fractions), second, spheres, worldToShadow);
    // The two frames can share a grid only if a texel has the same size in both. Stable fit gives
    // that, as its bounding sphere does not change size when the camera merely moves.
    ASSERT_FLOAT_EQ(texel, second[0].texelSize.x);
    for (const ShadowMapSplit* split : { &first[0], &second[0] })
    {
        // The light's x axis is the world's x axis in this fit, so the origin's world x can be
        // divided by the texel size directly.
        const float along = split->viewOrigin.x / texel;
        EXPECT_NEAR(std::round(along), along, 1e-3f) << "on the texel grid";
    }
    // The camera moved 0.33 texels, but the view may only move by a whole number of them, such as
    // 0 or 1. A fraction here would make shadow edges shimmer during camera motion.
    const float moved = (second[0].viewOrigin.x - first[0].viewOrigin.x) / texel;
    EXPECT_NEAR(std::round(moved), moved, 1e-3f) << "same matrices modulo the texel";
}

TEST(ShadowMapFittingTests, CloseFitClipsTheSliceToTheReceivers)
{
    const ShadowCullData camera = MakeCamera();
    Vector3f corners[8], slice[8];
    FrustumCornersFromInverse(camera.clipToWorld, corners);
    FrustumSlice(corners, 0.0f, 0.2f, slice);
    Vector3f points[kMaxClippedSlicePoints];
    int count = 0;
    // A box holding the whole slice gives its corners; one that misses gives nothing.
    ASSERT_TRUE(ClipFrustumSliceToBox(slice, MinMaxAABB(Vector3f(-100, -100, -1), Vector3f(100, 100, 100)), points, count));
    EXPECT_EQ(8, count);
    EXPECT_FALSE(ClipFrustumSliceToBox(slice, MinMaxAABB(Vector3f(500, 500, 500), Vector3f(501, 501, 501)), points, count));
    // The count was 8 from the call before, so this also shows that a miss resets it and leaves no
    // stale points for a caller to read.
    EXPECT_EQ(0, count);
    // A thin receiver slab: every point lies inside both, and the slab's depth range is reached.
    const MinMaxAABB slab(Vector3f(-100, -1, 5), Vector3f(100, 0, 10));
    ASSERT_TRUE(ClipFrustumSliceToBox(slice, slab, points, count));
    float minZ = 1e9f, maxZ = -1e9f;
    for (int i = 0; i < count; ++i)
    {
        EXPECT_GE(points[i].y, -1.0f - 1e-3f);
        EXPECT_LE(points[i].y, 0.0f + 1e-3f);
        minZ = std::min(minZ, points[i].z);
        maxZ = std::max(maxZ, points[i].z);
    }
    EXPECT_NEAR(5.0f, minZ, 1e-3f);
    EXPECT_NEAR(10.0f, maxZ, 1e-3f);

    const float fractions[5] = { 0.0f, 1.0f, 1.01f, 1.0201f, 1.030301f };
    DirectionalShadowFit fit = MakeFit(camera, 1, fractions);
    fit.projection = 0;
    // The casters keep their valid box, so it is the receivers' box alone that turns the cascade
    // off here.
    fit.shadowBounds = MinMaxAABB(Vector3f(500, 500, 500), Vector3f(501, 501, 501));
    ShadowMapSplit splits[4];
    Vector4f spheres[4];
    Matrix4x4f worldToShadow[4];
    FitDirectionalCascades(fit, splits, spheres, worldToShadow);
    EXPECT_FALSE(splits[0].enabled) << "a slice that misses the receivers casts nothing";
}

TEST(ShadowMapFittingTests, PointFacesAndTheSpotView)
{
    ShadowMapSplit faces[kShadowCubeFaces];
    SetupPointLightFaces(Vector3f(1, 2, 3), 5.0f, 0.01f, faces);
    for (int face = 0; face < kShadowCubeFaces; ++face)
    {
        // Near and far from the projection: n = P23 / (P22 - 1), f = P23 / (P22 + 1).
        const Matrix4x4f& p = faces[face].projection;
        // With P22 = -(f + n) / (f - n) and P23 = -2fn / (f - n), n 0.05 and f 5.05 give -1.02 and
        // -0.101. So -0.101 / -2.02 is 0.05 and -0.101 / -0.02 is 5.05. The near plane is 5 x
        // 0.01, which wins over the 0.01 passed in.
        EXPECT_NEAR(0.05f, p.Get(2, 3) / (p.Get(2, 2) - 1.0f), 1e-5f) << face;
        EXPECT_NEAR(5.05f, p.Get(2, 3) / (p.Get(2, 2) + 1.0f), 1e-4f) << face;
        // The light sits at the view's origin.
        EXPECT_NEAR(0.0f, Magnitude(faces[face].worldToLight.MultiplyPoint3x4(Vector3f(1, 2, 3))), 1e-5f) << face;
    }
    // A point straight ahead of the spot (its +z) lands in the middle of the map.
    Matrix4x4f localToWorld, worldToLocal;
    localToWorld.SetTranslate(Vector3f(0, 5, 0));
    Matrix4x4f::Invert_Affine(localToWorld, worldToLocal);
    ShadowMapSplit spot;
    Matrix4x4f worldToShadow;
    // A cotangent of 1 is a half angle of 45 degrees. The near plane passed in, 0.2, exceeds
    // min(0.1, 10 x 0.01) and is therefore kept.
    SetupSpotLightView(worldToLocal, 1.0f, 10.0f, 0.2f, ShadowDepthConvention(), spot, worldToShadow);
    const Vector3f centre = Project(worldToShadow, Vector3f(0, 5, 4));
    EXPECT_NEAR(0.5f, centre.x, 1e-5f);
    EXPECT_NEAR(0.5f, centre.y, 1e-5f);
    EXPECT_GT(centre.z, 0.0f);
    EXPECT_LT(centre.z, 1.0f);
    EXPECT_FLOAT_EQ(0.2f, spot.nearDepth);
    // The spot ends at its range exactly, without the extra 1 % that the point faces get.
    EXPECT_FLOAT_EQ(10.0f, spot.farDepth);
}

TEST(ShadowMapKeywordTests, SoftSplitSpheresAndKindTable)
{
    struct Case
    {
        int type, shadowType, projection;
        bool screenSpace, soft;
        const char* expected;  // set bits among 5..10 as letters: D S C O P
    };
    // Screen space replaces the depth letter for directional and spot lights. Soft filtering needs
    // both shadow type 2 and the soft flag. Split spheres need a directional light with shadows
    // and projection 1, so the row with type 0 shows D alone.
    const Case cases[] = {
        { kLightDirectional, 1, 1, false, true, "DP" },
        { kLightDirectional, 2, 1, true, true, "SOP" },
        { kLightDirectional, 2, 0, true, false, "S" },
        { kLightDirectional, 0, 1, false, true, "D" },
        { kLightPoint, 2, 1, false, true, "CO" },
        { kLightPoint, 1, 1, false, true, "C" },
        { kLightSpot, 2, 1, false, false, "D" },
        { kLightSpot, 2, 1, false, true, "DO" },
        { kLightSpot, 1, 1, true, true, "S" },
    };
    for (const Case& c : cases)
    {
        ShaderKeywordSet keywords;
        // Every shadow bit set first: the call decides each of its bits.
        for (int bit = kShadowKeywordDepth; bit <= kShadowKeywordSingleCascade; ++bit)
            keywords.Enable(bit);
        ShadowMaps::SetShadowKeywords(keywords, c.type, c.shadowType, c.projection, c.screenSpace, c.soft);
        // Letters are appended in the fixed order D, S, C, O, P, and the table has to spell its
        // strings in that order for the comparison to hold.
        std::string got;
        if (keywords.IsEnabled(kShadowKeywordDepth)) got += "D";
        if (keywords.IsEnabled(kShadowKeywordScreen)) got += "S";
        if (keywords.IsEnabled(kShadowKeywordCube)) got += "C";
        if (keywords.IsEnabled(kShadowKeywordSoft)) got += "O";
        if (keywords.IsEnabled(kShadowKeywordSplitSpheres)) got += "P";
        EXPECT_EQ(c.expected, got) << c.type << " " << c.shadowType << " " << c.projection << " " << c.screenSpace << " " << c.soft;
        EXPECT_TRUE(keywords.IsEnabled(kShadowKeywordSingleCascade)) << "not one of this call's bits";
        ShadowMaps::ClearShadowKeywords(keywords);
        for (int bit = kShadowKeywordDepth; bit <= kShadowKeywordSingleCascade; ++bit)
            EXPECT_FALSE(keywords.IsEnabled(bit));
    }
}

TEST(ShadowMapKeywordTests, CascadeGlobalsOnTheDevice)
{
    RecordingGfxDevice device;
    // Installs a local object as the global device, so that the parameters set below can be read
    // back from it.
    SetGfxDevice(&device);
    Matrix4x4f matrices[4];
    // The x axes shrink to 1, 1/2, 1/3 and 1/4, which makes the expected scales, the first length
    // over each cascade's own, come out near 1, 2, 3 and 4.
    for (int k = 0; k < 4; ++k)
        matrices[k].SetScale(Vector3f(1.0f / float(k + 1), 1.0f, 1.0f));
    // Five borders describe four cascades: the near vector takes entries 0 to 3 and the far vector
    // entries 1 to 4.
    const float splits[5] = { 0.3f, 4.0f, 8.0f, 20.0f, 40.0f };
    const Vector4f spheres[4] = { Vector4f(1, 2, 3, 4), Vector4f(5, 6, 7, 9), Vector4f(0, 0, 0, 16), Vector4f(0, 0, 0, 25) };
    ShaderKeywordSet keywords;
    SetupCascadeShaderParams(matrices, 4, splits, spheres, keywords);
    const auto& state = device.GetBuiltinState();
    auto vector = [&](const char* name) { return state.vectors[BuiltinVectorParamIndex(name)]; };
    EXPECT_EQ(Vector4f(0.3f, 4.0f, 8.0f, 20.0f), vector("_LightSplitsNear"));
    EXPECT_EQ(Vector4f(4.0f, 8.0f, 20.0f, 40.0f), vector("_LightSplitsFar"));
    EXPECT_EQ(Vector4f(5, 6, 7, 9), vector("trelm_ShadowSplitSpheres1"));
    EXPECT_EQ(Vector4f(4, 9, 16, 25), vector("trelm_ShadowSplitSqRadii"));
    const Vector4f scales = vector("trelm_ShadowCascadeScales");
    EXPECT_FLOAT_EQ(1.0f, scales.x);
    // Each length carries its 1e-6.
    EXPECT_FLOAT_EQ((1.0f + 1e-6f) / (0.5f + 1e-6f), scales.y);
    EXPECT_FLOAT_EQ((1.0f + 1e-6f) / (0.25f + 1e-6f), scales.w);
    EXPECT_FLOAT_EQ(0.25f, state.matrices[BuiltinMatrixParamIndex("trelm_WorldToShadow3")].m_Data[0]);
    EXPECT_FALSE(keywords.IsEnabled(kShadowKeywordSingleCascade));
    // The same keyword set is used again, so the single-cascade bit has to be switched by the
    // count alone.
    SetupCascadeShaderParams(matrices, 1, splits, spheres, keywords);
    EXPECT_TRUE(keywords.IsEnabled(kShadowKeywordSingleCascade));
    // The device lives on this stack frame and must not stay installed. The checks above are
    // EXPECTs, which carry on after a failure, so this line is still reached.
    SetGfxDevice(nullptr);
}
