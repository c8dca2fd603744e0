/*
 * Sets, saves and restores a graphics device's transform matrices, and turns matrices into
 * viewport rectangles, screen or world points and frustum planes. The guards read the device when
 * constructed and write it back when destroyed, the eyes after the shared matrices, since a shared
 * write in stereo reaches both eyes. Clip planes are derived from the device projection and the
 * view; the Load functions do not refresh them, so a caller that needs them current calls
 * RecalculateDeviceClipPlanes afterwards. Point conversions take the camera's own matrix beside
 * the clip matrix because depth is measured along the camera's axis, not read from clip z.
 */
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"

#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/StereoMatrixKind.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Math/SaturatedFloor.h"
#include "Runtime/Math/Vector4.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
    // Row i times (x, y, z, 1) is clip component i of a point, so sums and differences of rows are
    // plane equations.
    Vector4f Row(const Matrix4x4f& m, int row)
    {
        return Vector4f(m.Get(row, 0), m.Get(row, 1), m.Get(row, 2), m.Get(row, 3));
    }

    // A normal of length 0 gives a plane of zeros instead of a division by zero. A length that
    // overflows to infinity ends the same way, as 1 / infinity is 0.
    Plane NormalizedPlane(const Vector4f& v)
    {
        const Vector3f normal(v.x, v.y, v.z);
        const float length = Magnitude(normal);
        const float inverse = length > 0.0f ? 1.0f / length : 0.0f;
        return Plane(normal * inverse, v.w * inverse);
    }

    // Dividing by the largest component first keeps the squares in Magnitude within float's range,
    // whatever the size of the input.
    Plane RobustNormalizedPlane(const Vector4f& v)
    {
        float n[3] = { v.x, v.y, v.z };
        float largest = 0.0f;
        for (float& c : n)
        {
            if (std::fabs(c) <= 1e-16f)
                c = 0.0f;
            largest = std::max(largest, std::fabs(c));
        }
        if (!(largest > 0.0f))
            return Plane(Vector3f(0.0f, 1.0f, 0.0f), v.w < 0.0f ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity());
        const Vector3f scaled(n[0] / largest, n[1] / largest, n[2] / largest);
        const float length = Magnitude(scaled);
        // Two divisions in a row, since the product of largest and length could itself overflow.
        return Plane(scaled / length, v.w / largest / length);
    }

    // The difference of two 32-bit values needs up to 33 bits, so it arrives in 64 and is clamped
    // here.
    int32_t SaturateToInt32(int64_t v)
    {
        return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    }

    // The camera's forward axis is minus column 2 of camera-to-world.
    float DistanceInFront(const Vector3f& point, const Matrix4x4f& cameraToWorld)
    {
        return -Dot(point - cameraToWorld.GetPosition(), cameraToWorld.GetAxisZ());
    }
}

ScopedStereoEyeMatrices::ScopedStereoEyeMatrices(GfxDevice& device)
    : m_Device(device)
    , m_Stereo(device.GetStereoMode() != 0)
{
    // The mode is read once, at construction. The destructor goes by the stored flag, so it never
    // writes back matrices that were not saved.
    if (!m_Stereo)
        return;
    for (int eye = 0; eye < 2; ++eye)
    {
        m_Projection[eye] = device.GetStereoMatrix(eye, kStereoMatrixProjection);
        m_View[eye] = device.GetStereoMatrix(eye, kStereoMatrixView);
    }
}

ScopedStereoEyeMatrices::~ScopedStereoEyeMatrices()
{
    if (!m_Stereo)
        return;
    for (int eye = 0; eye < 2; ++eye)
    {
        m_Device.SetStereoMatrix(eye, kStereoMatrixProjection, m_Projection[eye]);
        m_Device.SetStereoMatrix(eye, kStereoMatrixView, m_View[eye]);
    }
}

ScopedDeviceMatrices::ScopedDeviceMatrices(GfxDevice& device)
    : m_Eyes(device)
    , m_Device(device)
    , m_World(device.GetWorldMatrix())
    , m_View(device.GetViewMatrix())
    , m_Projection(device.GetProjectionMatrix())
{
}

ScopedDeviceMatrices::~ScopedDeviceMatrices()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    m_Device.SetWorldMatrix(m_World);
    // Comes after projection and view are back, as the planes are computed from both. The eyes'
    // guard is a member, so it runs after this body.
    RecalculateDeviceClipPlanes(m_Device);
}

void SetCameraViewKeepingEyes(GfxDevice& device, const Matrix4x4f& view)
{
    // Lives until the function returns, so the eyes are put back after the view is set.
    ScopedStereoEyeMatrices eyes(device);
    device.SetViewMatrix(view);
}

void RecalculateDeviceClipPlanes(GfxDevice& device)
{
    Matrix4x4f viewProjection;
    // The view maps from world space, so the planes come out in world space; the device's world
    // matrix plays no part.
    MultiplyMatrices4x4(device.GetDeviceProjectionMatrix(), device.GetViewMatrix(), viewProjection);
    Plane planes[6];
    ExtractProjectionPlanes(viewProjection, planes);
    Vector4f values[6];
    for (int i = 0; i < 6; ++i)
        values[i] = Vector4f(planes[i].normal.x, planes[i].normal.y, planes[i].normal.z, planes[i].distance);
    device.SetCameraWorldClipPlanes(values);
}

void LoadFullScreenOrthoMatrix(GfxDevice& device, float zNear, float zFar)
{
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, zNear, zFar);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity);
}

void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setView)
{
    Matrix4x4f projection;
    // The rectangle's offset counts: with x = 50 and width 100, pixel 50 maps to clip -1 and pixel
    // 150 to +1.
    projection.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
    device.SetProjectionMatrix(projection);
    if (setView)
        device.SetViewMatrix(Matrix4x4f::identity);
}

RectInt RoundRectToRectInt(const Rectf& rect)
{
    // Stored viewports may hold any float; the sizes are taken in 64 bits before saturating.
    const int64_t x0 = FloorToInt32Saturated(rect.x + 0.5f);
    const int64_t y0 = FloorToInt32Saturated(rect.y + 0.5f);
    // The far edge is rounded as a position, not the width as a size, so rectangles that share an
    // edge still meet. For x = 10.4 and width 20.2, x0 = 10 and x1 = floor(31.1) = 31, which gives
    // width 21.
    const int64_t x1 = FloorToInt32Saturated(rect.x + rect.width + 0.5f);
    const int64_t y1 = FloorToInt32Saturated(rect.y + rect.height + 0.5f);
    return RectInt{ int32_t(x0), int32_t(y0), SaturateToInt32(x1 - x0), SaturateToInt32(y1 - y0) };
}

bool ProjectWorldToScreen(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip, const Rectf& viewport,
                          Vector3f& out)
{
    // Stored column by column: a row's entries are 4 apart. Clip z is not needed.
    const float* m = worldToClip.m_Data;
    const float clipX = m[0] * point.x + m[4] * point.y + m[8] * point.z + m[12];
    const float clipY = m[1] * point.x + m[5] * point.y + m[9] * point.z + m[13];
    const float clipW = m[3] * point.x + m[7] * point.y + m[11] * point.z + m[15];
    // Tests the magnitude only. A point behind the camera has a negative w in perspective, still
    // projects and returns true; its negative out.z tells it apart.
    if (std::fabs(clipW) <= 1e-7f)
    {
        out = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    out.x = (clipX / clipW + 1.0f) * viewport.width * 0.5f + viewport.x;
    out.y = (clipY / clipW + 1.0f) * viewport.height * 0.5f + viewport.y;
    out.z = DistanceInFront(point, cameraToWorld);
    return true;
}

bool UnprojectScreenToWorld(const Vector3f& screen, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld, const RectInt& viewport,
                            Vector3f& out)
{
    // Zeroed first, so both early returns leave the promised (0, 0, 0).
    out = Vector3f(0.0f, 0.0f, 0.0f);
    const float nx = 2.0f * (screen.x - float(viewport.x)) / float(viewport.width) - 1.0f;
    const float ny = 2.0f * (screen.y - float(viewport.y)) / float(viewport.height) - 1.0f;
    const float* m = clipToWorld.m_Data;
    const float nz = 0.95f;
    const float w = m[3] * nx + m[7] * ny + m[11] * nz + m[15];
    // Written as a negated comparison so that NaN fails too. A viewport of width 0 makes nx
    // infinite or NaN, and this test or the one on d below stops it.
    if (!(std::fabs(w) > 1e-7f))
        return false;
    const Vector3f q((m[0] * nx + m[4] * ny + m[8] * nz + m[12]) / w, (m[1] * nx + m[5] * ny + m[9] * nz + m[13]) / w,
                     (m[2] * nx + m[6] * ny + m[10] * nz + m[14]) / w);
    // q is just some point on the pixel's ray. Its own depth d is what lets the next step slide it
    // to the depth asked for.
    const float d = DistanceInFront(q, cameraToWorld);
    if (!(std::fabs(d) >= 1e-6f))
        return false;
    const Vector3f position = cameraToWorld.GetPosition();
    // The inverse of an orthographic projection and a rigid view keeps the bottom row (0, 0, 0,
    // 1); a perspective one does not.
    const bool perspective = m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] != 1.0f;
    // Perspective rays meet at the camera, so the offset from it is scaled: d = 4 and depth 2
    // halve it. Orthographic rays are parallel, so q moves along the axis instead: d = 7 and depth
    // 5 move it 2 back. The axis points backwards, hence the minus.
    if (perspective)
        out = position + (q - position) * (screen.z / d);
    else
        out = q - Normalize(cameraToWorld.GetAxisZ()) * (screen.z - d);
    return true;
}

void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane* planes)
{
    const Vector4f r0 = Row(matrix, 0), r1 = Row(matrix, 1), r2 = Row(matrix, 2), r3 = Row(matrix, 3);
    // A point is inside when -w <= x <= w, that is when x + w >= 0 and w - x >= 0, and likewise
    // for y and z. Normals therefore point inwards. The caller provides room for six planes.
    planes[0] = NormalizedPlane(r3 + r0);
    planes[1] = NormalizedPlane(r3 - r0);
    planes[2] = NormalizedPlane(r3 + r1);
    planes[3] = NormalizedPlane(r3 - r1);
    planes[4] = NormalizedPlane(r3 + r2);
    planes[5] = NormalizedPlane(r3 - r2);
}

void ExtractProjectionPlanesRobustFar(const Matrix4x4f& matrix, Plane* planes)
{
    ExtractProjectionPlanes(matrix, planes);
    // Replaces entry 5 only; the other five stay exactly as the plain extraction left them.
    planes[5] = RobustNormalizedPlane(Row(matrix, 3) - Row(matrix, 2));
}

bool HasOffDiagonal3x3(const Matrix4x4f& matrix)
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (row != column && matrix.Get(row, column) != 0.0f)
                return true;
    return false;
}

bool BillboardsFaceCameraPosition()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    // The order matters: the pointer and then the level list are checked before the current level
    // is read.
    return quality != nullptr && !quality->GetLevels().empty() && quality->GetCurrent().billboardsFaceCameraPosition;
}

void SetBillboardParamsFromDevice(GfxDevice& device, ShaderKeywordSet& keywords)
{
    const Matrix4x4f view = device.GetViewMatrix();
    Matrix4x4f cameraToWorld;
    // The view matrix maps world to camera, so the camera's world position is the translation of
    // its inverse.
    Matrix4x4f::Invert_Full(view, cameraToWorld);
    SetBillboardCameraParams(keywords, device, BillboardsFaceCameraPosition(), view, cameraToWorld.GetPosition());
}
