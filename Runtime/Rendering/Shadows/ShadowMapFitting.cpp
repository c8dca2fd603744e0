/*
 * Computes the views and projections from which a light's shadow maps are drawn, and for
 * directional and spot lights the matrices that take world positions to shadow map coordinates.
 * For a directional light, CalculateShadowSplits divides the shadow distance into fractions, and
 * FitDirectionalCascades uses fractions of that layout to cut the camera frustum into slices,
 * bound each slice by a sphere or a clipped box, and place the result in an atlas cell. Point and
 * spot lights need no fitting, as their position and range fix the view. Nothing is kept between
 * calls: results go into the caller's arrays.
 */
#include "Runtime/Rendering/Shadows/ShadowMapFitting.h"

#include "Runtime/Rendering/Probes/CubemapFaceTable.h"
#include "Runtime/Rendering/Shadows/ShadowCasterCulling.h"
#include "Runtime/Geometry/FrustumGeometry.h"
#include "Runtime/Geometry/Plane.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ShadowMapFittingDetail
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // The slice's faces (corner indices) and edges.
    const int kSliceFaces[6][4] = { { 0, 1, 2, 3 }, { 4, 5, 6, 7 }, { 0, 3, 7, 4 }, { 1, 2, 6, 5 }, { 0, 1, 5, 4 }, { 3, 2, 6, 7 } };
    // Corners 0 to 3 go round one end, 4 to 7 round the other, and corner i is joined to i + 4.
    // Both tables serve the slice and the box alike, so BoxCorners has to keep this order.
    const int kEdges[12][2] = { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 0 }, { 4, 5 }, { 5, 6 }, { 6, 7 }, { 7, 4 }, { 0, 4 }, { 1, 5 }, { 2, 6 }, { 3, 7 } };

    // Written as a negation so that a NaN bound counts as empty too. A box that is flat along an
    // axis is not empty.
    bool IsEmpty(const MinMaxAABB& box) { return !(box.m_Min.x <= box.m_Max.x && box.m_Min.y <= box.m_Max.y && box.m_Min.z <= box.m_Max.z); }

    // A view at origin looking down -z along forward.
    Matrix4x4f LightView(const Vector3f& origin, const Vector3f& x, const Vector3f& y, const Vector3f& forward)
    {
        Matrix4x4f view;
        view.SetBasisTransposed(x, y, -forward);
        // The translation is the rotated origin negated, which sends origin to zero. A point 5
        // units ahead along forward ends up at z = -5. The axes must be unit length and
        // perpendicular, or the view would scale or skew.
        const Vector3f t = view.MultiplyVector3x3(origin);
        view.Get(0, 3) = -t.x;
        view.Get(1, 3) = -t.y;
        view.Get(2, 3) = -t.z;
        return view;
    }

    // Box corners in the order of the slice's corners (bottom face, then top face).
    void BoxCorners(const MinMaxAABB& box, Vector3f out[8])
    {
        const Vector3f& a = box.m_Min;
        const Vector3f& b = box.m_Max;
        const Vector3f corners[8] = { Vector3f(a.x, a.y, a.z), Vector3f(b.x, a.y, a.z), Vector3f(b.x, b.y, a.z), Vector3f(a.x, b.y, a.z),
                                      Vector3f(a.x, a.y, b.z), Vector3f(b.x, a.y, b.z), Vector3f(b.x, b.y, b.z), Vector3f(a.x, b.y, b.z) };
        std::copy(corners, corners + 8, out);
    }

    // The convex solid of eight corners as inward planes; degenerate faces give none.
    int SolidPlanes(const Vector3f corners[8], Plane* planes)
    {
        // The centroid lies inside the convex solid and decides below which way each plane faces,
        // so the winding of the face table does not matter. planes needs room for six.
        Vector3f centroid = Vector3f::zero;
        for (int i = 0; i < 8; ++i)
            centroid += corners[i];
        centroid *= 0.125f;
        int count = 0;
        for (const auto& face : kSliceFaces)
        {
            // The largest of the face's two diagonal cross products, for faces that shrink to a
            // triangle.
            const Vector3f& p0 = corners[face[0]];
            // If corners 0 and 1 of a face coincide, this product is zero, while the one over
            // corners 0, 2 and 3 still gives the normal.
            Vector3f normal = Cross(corners[face[1]] - p0, corners[face[2]] - p0);
            const Vector3f other = Cross(corners[face[2]] - p0, corners[face[3]] - p0);
            if (SqrMagnitude(other) > SqrMagnitude(normal))
                normal = other;
            const float length = Magnitude(normal);
            // A face without area has no direction to normalize, and dividing by its length would
            // spread NaN. The negated test catches a NaN length as well.
            if (!(length > 1e-12f))
                continue;
            normal /= length;
            float distance = -Dot(normal, p0);
            // For a face at z = 1 with normal +z, the distance is -1. A centroid at z = 0.5 gives
            // -0.5, so both signs flip and the plane reads 1 - z >= 0. Normal and distance must
            // flip together to describe the same plane.
            if (Dot(normal, centroid) + distance < 0.0f)
            {
                normal = -normal;
                distance = -distance;
            }
            planes[count++] = Plane(normal, distance);
        }
        return count;
    }

    // Points up to epsilon outside a plane still count as inside, which works as a length because
    // the normals have unit length. With no planes every point is inside.
    bool InsidePlanes(const Vector3f& p, const Plane* planes, int count, float epsilon)
    {
        for (int i = 0; i < count; ++i)
            if (Dot(planes[i].normal, p) + planes[i].distance < -epsilon)
                return false;
        return true;
    }

    // Where the segment a..b crosses the plane, if it does.
    bool SegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& out)
    {
        const float da = Dot(plane.normal, a) + plane.distance;
        const float db = Dot(plane.normal, b) + plane.distance;
        // An end exactly on the plane counts as a crossing. Equal distances mean a segment
        // parallel to the plane or lying in it, and would divide by zero below.
        if ((da > 0.0f && db > 0.0f) || (da < 0.0f && db < 0.0f) || da == db)
            return false;
        // With da = 3 and db = -1, t is 3 / 4: the crossing lies three quarters of the way from a
        // to b.
        const float t = da / (da - db);
        out = a + (b - a) * t;
        return true;
    }

    // Sends every position with w = 1 to the same texture point, at depth 1 with reversed Z and 0
    // otherwise. Both are the near end of their depth range, so no stored caster depth lies in
    // front and a cascade left with this matrix gives no shadow.
    Matrix4x4f ConstantShadowMatrix(bool reversedZ)
    {
        Matrix4x4f matrix;
        std::fill(matrix.m_Data, matrix.m_Data + 16, 0.0f);
        matrix.m_Data[15] = 1.0f;
        if (reversedZ)
            matrix.m_Data[14] = 1.0f;
        return matrix;
    }

    // One percent of the range, at most 0.1, unless nearPlane is larger. Range 5 gives 0.05, range
    // 100 gives 0.1, and a nearPlane of 0.2 wins over both.
    float NearPlaneOf(float range, float nearPlane) { return std::max(nearPlane, std::min(0.1f, range * 0.01f)); }
}

int32_t CalculateShadowSplits(int32_t cascadeCount, float split2, const Vector3f& split4, float shadowNear, float shadowFar, float distances[5],
                              float fractions[5])
{
    // Any count other than 2 or 4 becomes 1, so callers must go on with the returned count rather
    // than the one they passed.
    const int32_t count = cascadeCount == 2 || cascadeCount == 4 ? cascadeCount : 1;
    fractions[0] = 0.0f;
    fractions[count] = 1.0f;
    if (count == 2)
        fractions[1] = split2;
    else if (count == 4)
    {
        fractions[1] = split4.x;
        fractions[2] = split4.y;
        fractions[3] = split4.z;
    }
    for (int k = 0; k <= count; ++k)
        distances[k] = shadowNear + (shadowFar - shadowNear) * fractions[k];
    // Past the last cascade each split lies 1 % further, so no two far distances are equal.
    for (int k = count; k < 4; ++k)
    {
        // With two cascades, split2 = 0.25 and depths from 0 to 100, the distances are 0, 25, 100,
        // 101 and 102.01. All five entries of both arrays are thus filled whatever the count.
        distances[k + 1] = distances[k] * 1.01f;
        fractions[k + 1] = fractions[k] * 1.01f;
    }
    return count;
}

float CalculateStableFitCorrection(const Matrix4x4f& inverseProjection, float cameraFar, bool orthographic, float fieldOfView)
{
    const float* m = inverseProjection.m_Data;
    // The inverse projection applied to clip point (1, 1, 1, 1), which is a far corner of the
    // frustum in camera space. The elements are stored column by column, so every fourth one
    // belongs to w.
    const float w = m[3] + m[7] + m[11] + m[15];
    if (std::fabs(w) <= 1e-7f || !(cameraFar > 0.0f))
        return 1.0f;
    const Vector3f c((m[0] + m[4] + m[8] + m[12]) / w, (m[1] + m[5] + m[9] + m[13]) / w, (m[2] + m[6] + m[10] + m[14]) / w);
    const float ratio = Magnitude(c) / cameraFar;
    const float g = ratio * ratio;
    if (!(g > 0.0f))
        return 1.0f;
    const float f = GetShadowSphereOffsetFactor(orthographic, fieldOfView);
    // The larger root x of g * x * x - 2 * f * x - (1 - 2 * f) = 0. With the shadow distance as
    // unit, a frustum cut at depth x has its far corners on the sphere centred at depth f with
    // radius 1 - f, which ends exactly at the shadow distance. For f = 0.5 and g = 1.667 the
    // result is 0.6.
    return (f + std::sqrt(f * f + g * (1.0f - 2.0f * f))) / g;
}

bool ClipFrustumSliceToBox(const Vector3f slice[8], const MinMaxAABB& box, Vector3f* out, int& count)
{
    using namespace ShadowMapFittingDetail;
    // The loops can add at most 16 corners and 12 * 12 crossings, so 160 points bound what out may
    // receive. A point may appear more than once, and the order has no meaning;
    // FitDirectionalCascades takes just the extremes.
    count = 0;
    if (IsEmpty(box))
        return false;
    // The vertices of two convex solids' meet: each solid's corners inside the other, and
    // where each one's edges cross the other's faces, when the crossing lies inside both.
    Plane slicePlanes[6];
    const int slicePlaneCount = SolidPlanes(slice, slicePlanes);
    Vector3f boxCorners[8];
    BoxCorners(box, boxCorners);
    Plane boxPlanes[6];
    const int boxPlaneCount = SolidPlanes(boxCorners, boxPlanes);
    float scale = Magnitude(box.m_Max - box.m_Min);
    for (int i = 0; i < 8; ++i)
        scale = std::max(scale, Magnitude(slice[i] - slice[0]));
    // A crossing lies on a plane by construction, so rounding could put it just outside. The
    // tolerance grows with the solids: a box diagonal of 1000 allows about 0.01.
    const float epsilon = 1e-5f * std::max(scale, 1.0f);
    // Both solids are tested because the crossings are found against unbounded planes and may lie
    // beyond the face itself.
    auto inBoth = [&](const Vector3f& p) {
        return InsidePlanes(p, boxPlanes, boxPlaneCount, epsilon) && InsidePlanes(p, slicePlanes, slicePlaneCount, epsilon);
    };
    for (int i = 0; i < 8; ++i)
    {
        if (inBoth(slice[i]))
            out[count++] = slice[i];
        if (inBoth(boxCorners[i]))
            out[count++] = boxCorners[i];
    }
    Vector3f crossing;
    for (const auto& edge : kEdges)
    {
        for (int p = 0; p < boxPlaneCount; ++p)
            if (SegmentPlane(slice[edge[0]], slice[edge[1]], boxPlanes[p], crossing) && inBoth(crossing))
                out[count++] = crossing;
        for (int p = 0; p < slicePlaneCount; ++p)
            if (SegmentPlane(boxCorners[edge[0]], boxCorners[edge[1]], slicePlanes[p], crossing) && inBoth(crossing))
                out[count++] = crossing;
    }
    return count > 0;
}

void GetCascadeGrid(int32_t cascadeCount, int32_t& columns, int32_t& rows)
{
    static const int32_t kColumns[4] = { 1, 2, 1, 2 };
    static const int32_t kRows[4] = { 1, 1, 1, 2 };
    // A count of 3 gets a single cell, like any count out of range; CalculateShadowSplits does not
    // return 3.
    const int index = cascadeCount >= 1 && cascadeCount <= 4 ? cascadeCount - 1 : 0;
    columns = kColumns[index];
    rows = kRows[index];
}

Matrix4x4f ShadowTextureMatrix(const Matrix4x4f& projection, const Matrix4x4f& worldToLight, const ShadowDepthConvention& depth)
{
    Matrix4x4f adjusted = projection;
    // The sign change has to come before the move to 0..1. With both flags, a near depth of -1
    // becomes 1 and stays 1, and a far depth of 1 becomes -1 and then 0.
    if (depth.reversedZ)
        for (int column = 0; column < 4; ++column)
            adjusted.Get(2, column) = -adjusted.Get(2, column);
    // The offset is half the w row rather than a constant, because the matrix acts before the
    // division by w: 0.5 * z + 0.5 * w is 0.5 * z / w + 0.5 afterwards.
    if (depth.zeroToOneClip)
        for (int column = 0; column < 4; ++column)
            adjusted.Get(2, column) = 0.5f * adjusted.Get(2, column) + 0.5f * adjusted.Get(3, column);
    Matrix4x4f bias;
    // Takes x and y from -1..1 to 0..1, and z likewise where halfWindowDepth is set.
    bias.SetScale(Vector3f(0.5f, 0.5f, depth.halfWindowDepth ? 0.5f : 1.0f));
    bias.Get(0, 3) = 0.5f;
    bias.Get(1, 3) = 0.5f;
    bias.Get(2, 3) = depth.halfWindowDepth ? 0.5f : 0.0f;
    Matrix4x4f biased, result;
    MultiplyMatrices4x4(bias, adjusted, biased);
    MultiplyMatrices4x4(biased, worldToLight, result);
    return result;
}

void FitDirectionalCascades(const DirectionalShadowFit& fit, ShadowMapSplit* splits, Vector4f* spheres, Matrix4x4f* worldToShadow)
{
    using namespace ShadowMapFittingDetail;
    const ShadowCullData& camera = *fit.camera;
    int32_t columns = 1, rows = 1;
    GetCascadeGrid(fit.cascadeCount, columns, rows);
    // At least one texel, since the cell sizes are divisors further down.
    const float cellWidth = float(std::max(fit.width / columns, 1));
    const float cellHeight = float(std::max(fit.height / rows, 1));
    const bool casters = !IsEmpty(fit.casterBounds);
    const Vector3f casterCenter = (fit.casterBounds.m_Min + fit.casterBounds.m_Max) * 0.5f;
    const float casterRadius = casters ? Magnitude(fit.casterBounds.m_Max - fit.casterBounds.m_Min) * 0.5f : 0.0f;

    Matrix4x4f inverseProjection;
    // Clip to world followed by world to camera leaves clip to camera, the inverse of the
    // projection.
    MultiplyMatrices4x4(camera.worldToCamera, camera.clipToWorld, inverseProjection);
    const float correction =
        fit.projection == 1 ? CalculateStableFitCorrection(inverseProjection, camera.farPlane, camera.orthographic != 0, camera.fieldOfView) : 1.0f;
    const float depthRange = camera.farPlane - camera.nearPlane;
    // The part of the camera's depth range that receives shadows. With near 1, far 101, shadow
    // distance 51 and no correction it is 50 / 100 = 0.5, and the cascade fractions then divide
    // this part.
    const float f = depthRange > 0.0f ? (correction * camera.shadowDistance - camera.nearPlane) / depthRange : 0.0f;
    Vector3f corners[8];
    FrustumCornersFromInverse(camera.clipToWorld, corners);

    for (int k = 0; k < fit.cascadeCount; ++k)
    {
        ShadowMapSplit& split = splits[k];
        split = ShadowMapSplit();
        split.projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
        // Defaults are written before any early exit, so a skipped cascade still has defined
        // outputs. The infinite centre and negative squared radius mean no position can fall
        // within this sphere; the box fit leaves it in place as well.
        spheres[k] = Vector4f(kInfinity, kInfinity, kInfinity, -1e9f);
        worldToShadow[k] = ConstantShadowMatrix(fit.depth.reversedZ);
        if (!casters || !(f > 1e-5f))
            continue;
        const float f0 = f * fit.fractions[k], f1 = f * fit.fractions[k + 1];
        split.nearDepth = camera.nearPlane + depthRange * f0;
        split.farDepth = camera.nearPlane + depthRange * f1;
        // A provisional view used just to measure extents along the light's axes. The centre is
        // taken back to world space below, so where this view stands does not affect the result.
        const Matrix4x4f initial = LightView(casterCenter - fit.lightForward * (casterRadius * 1.2f), fit.lightX, fit.lightY, fit.lightForward);
        Vector3f slice[8];
        FrustumSlice(corners, f0, f1, slice);
        Vector3f boxMin(kInfinity, kInfinity, kInfinity), boxMax(-kInfinity, -kInfinity, -kInfinity);
        Vector3f sphereCenter = Vector3f::zero;
        float sphereRadius = 0.0f;
        if (fit.projection == 1)
        {
            // A sphere has the same extent from every direction, so turning the camera leaves the
            // size of the box, and with it the texel size, unchanged.
            FrustumBoundingSphere(slice, sphereCenter, sphereRadius);
            split.farDepth = std::min(camera.shadowDistance, sphereRadius + std::fabs(Dot(sphereCenter - camera.position, camera.viewDirection)));
            const Vector3f center = initial.MultiplyPoint3x4(sphereCenter);
            const Vector3f extent(sphereRadius, sphereRadius, sphereRadius);
            boxMin = center - extent;
            boxMax = center + extent;
        }
        else
        {
            Vector3f clipped[kMaxClippedSlicePoints];
            int clippedCount = 0;
            // A slice that misses the shadow bounds leaves the cascade with its defaults, apart
            // from the two depths already set.
            if (!ClipFrustumSliceToBox(slice, fit.shadowBounds, clipped, clippedCount))
                continue;
            for (int i = 0; i < clippedCount; ++i)
            {
                const Vector3f p = initial.MultiplyPoint3x4(clipped[i]);
                boxMin = Vector3f(std::min(boxMin.x, p.x), std::min(boxMin.y, p.y), std::min(boxMin.z, p.z));
                boxMax = Vector3f(std::max(boxMax.x, p.x), std::max(boxMax.y, p.y), std::max(boxMax.z, p.z));
            }
        }
        float boxWidth = boxMax.x - boxMin.x, boxHeight = boxMax.y - boxMin.y;
        const float halfDepth = (boxMax.z - boxMin.z) * 0.5f;
        // A border of 10 texels keeps filtering inside the cell.
        if (fit.cascadeCount > 1)
        {
            // Ten texels are added to the whole width, five on each side, and the centre stays
            // where it is. A width of 102.4 over 1024 texels grows by 1 to 103.4.
            boxWidth += boxWidth / cellWidth * 10.0f;
            boxHeight += boxHeight / cellHeight * 10.0f;
        }
        // Taken after the widening, because the projection below spans the widened box and the
        // snapping must use the texels actually drawn.
        split.texelSize = Vector2f(boxWidth / cellWidth, boxHeight / cellHeight);
        Matrix4x4f lightToWorld;
        Matrix4x4f::Invert_Affine(initial, lightToWorld);
        Vector3f center = lightToWorld.MultiplyPoint3x4((boxMin + boxMax) * 0.5f);
        // Whole texels only, so a moving camera does not make the shadow edges crawl.
        if (split.texelSize.x > 0.0f)
            center -= fit.lightX * std::fmod(Dot(center, fit.lightX), split.texelSize.x);
        // fmod gives the offset from the last whole texel counted from the world origin: at 10.37
        // with texels of 0.25 it is 0.12, and the centre moves to 10.25. A size of zero would give
        // NaN, hence the check.
        if (split.texelSize.y > 0.0f)
            center -= fit.lightY * std::fmod(Dot(center, fit.lightY), split.texelSize.y);
        // Stepping back 1.2 half depths puts the box at 0.2 to 2.2 half depths in front of the
        // view. The planes at 0.1 and 2.3 leave a margin at both ends, and nearPlaneOffset pulls
        // the near plane further towards the light, even behind the view, which an orthographic
        // projection allows.
        split.viewOrigin = center - fit.lightForward * (halfDepth * 1.2f);
        split.worldToLight = LightView(split.viewOrigin, fit.lightX, fit.lightY, fit.lightForward);
        split.projection.SetOrtho(-boxWidth * 0.5f, boxWidth * 0.5f, -boxHeight * 0.5f, boxHeight * 0.5f,
                                  0.1f * halfDepth - 10.0f * std::max(fit.nearPlaneOffset, 0.0f), 2.3f * halfDepth);
        split.enabled = 1;
        if (fit.projection == 1)
            spheres[k] = Vector4f(sphereCenter.x, sphereCenter.y, sphereCenter.z, sphereRadius * sphereRadius);
        // The cell of cascade k, row by row.
        Matrix4x4f atlas;
        // Applied last, to coordinates already in 0..1. With four cascades, k = 3 is halved and
        // shifted by (0.5, 0.5), and k = 2 by (0, 0.5).
        atlas.SetScale(Vector3f(1.0f / float(columns), 1.0f / float(rows), 1.0f));
        atlas.Get(0, 3) = float(k % columns) / float(columns);
        atlas.Get(1, 3) = float(k / columns) / float(rows);
        MultiplyMatrices4x4(atlas, ShadowTextureMatrix(split.projection, split.worldToLight, fit.depth), worldToShadow[k]);
    }
}

void SetupPointLightFaces(const Vector3f& position, float range, float nearPlane, ShadowMapSplit* faces)
{
    using namespace ShadowMapFittingDetail;
    const float zNear = NearPlaneOf(range, nearPlane);
    for (int face = 0; face < kShadowCubeFaces; ++face)
    {
        const CubemapFaceAxes& axes = kCubemapFaceTable[face];
        ShadowMapSplit& split = faces[face];
        split = ShadowMapSplit();
        split.viewOrigin = position;
        split.worldToLight = LightView(position, axes.right, axes.up, axes.forward);
        // 90 degrees at aspect 1 makes the six views meet edge to edge without overlap. The far
        // plane lies 1 % past the range, so a surface right at the range is not clipped.
        split.projection.SetPerspective(90.0f, 1.0f, zNear, range * 1.01f);
        split.nearDepth = zNear;
        split.farDepth = range * 1.01f;
        split.enabled = 1;
    }
}

void SetupSpotLightView(const Matrix4x4f& worldToLocal, float spotCotangent, float range, float nearPlane, const ShadowDepthConvention& depth,
                        ShadowMapSplit& split, Matrix4x4f& worldToShadow)
{
    using namespace ShadowMapFittingDetail;
    split = ShadowMapSplit();
    Matrix4x4f flip;
    // Turns the light's local +z, its forward direction, into the -z a view looks along: a point
    // at local (0, 0, 5) gets z = -5.
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    MultiplyMatrices4x4(flip, worldToLocal, split.worldToLight);
    Matrix4x4f localToWorld;
    Matrix4x4f::Invert_Affine(worldToLocal, localToWorld);
    // The light's position is the translation of the inverse, which requires worldToLocal to be
    // affine.
    split.viewOrigin = localToWorld.GetPosition();
    const float zNear = NearPlaneOf(range, nearPlane);
    split.projection.SetPerspectiveCotan(spotCotangent, zNear, range);
    split.nearDepth = zNear;
    split.farDepth = range;
    split.enabled = 1;
    // A spot light has its map to itself, so no atlas cell is applied after this matrix.
    worldToShadow = ShadowTextureMatrix(split.projection, split.worldToLight, depth);
}
