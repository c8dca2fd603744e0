// Camera viewport: the render target's rectangle, the pixel rectangle of the normalised
// viewport, the validity test that gates rendering and the conversions between world, viewport
// and screen points.
#include "Runtime/Rendering/Cameras/Camera.h"

#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Rendering/Cameras/ScreenManager.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>
#include <cmath>

#define TRELM_LOG_SOURCE "./Runtime/Camera/Camera"

namespace
{
    // The rectangle cut to the target: x and y raised to its origin, the size kept inside it
    // and never negative.
    Rectf IntersectWithTarget(const Rectf& rect, const Rectf& target)
    {
        // A rectangle at x -100 with width 400 on a target 1136 wide runs from 0 to 300, so the
        // part left of the target is cut off, not shifted in.
        const float x0 = std::max(rect.x, target.x);
        const float y0 = std::max(rect.y, target.y);
        const float x1 = std::min(rect.GetXMax(), target.GetXMax());
        const float y1 = std::min(rect.GetYMax(), target.GetYMax());
        // With no overlap the far edge lies before the near one and the size becomes 0. The origin
        // is not pulled back: a rectangle starting at x 1200 on a target 1136 wide keeps x 1200
        // with width 0.
        return Rectf(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
    }

    Rectf ToRectf(const RectInt& rect)
    {
        return Rectf(float(rect.x), float(rect.y), float(rect.width), float(rect.height));
    }

    // Multiplies the column-major matrix by (x, y, z, 1) and divides by w. When w is almost zero
    // the result is the zero vector, which CalculateFrustumCorners passes on unscaled.
    Vector3f Unproject(const Matrix4x4f& inverseProjection, float x, float y, float z)
    {
        const float* m = inverseProjection.m_Data;
        const float w = m[3] * x + m[7] * y + m[11] * z + m[15];
        const Vector3f v(m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                         m[2] * x + m[6] * y + m[10] * z + m[14]);
        return std::fabs(w) > 1e-7f ? v / w : Vector3f(0.0f, 0.0f, 0.0f);
    }
}

// A target texture wins over the eye textures, and those over the screen. useScaledSize matters
// for a target texture alone. Every rectangle returned starts at 0, 0, which GetPixelRect and
// SetPixelRect rely on when they scale without adding an origin.
Rectf Camera::GetRenderTargetRect(bool useStereo, bool useScaledSize) const
{
    if (RenderTexture* texture = GetTargetTexture())
    {
        if (useScaledSize)
            return Rectf(0.0f, 0.0f, float(texture->GetScaledWidth()), float(texture->GetScaledHeight()));
        return Rectf(0.0f, 0.0f, float(texture->GetDataWidth()), float(texture->GetDataHeight()));
    }
    // A stereo camera without a target of its own renders into the device's eye textures (a
    // device that has none leaves it the screen).
    if (const IVRDevice* vr = useStereo ? GetIVRDevice() : nullptr; vr != nullptr && vr->IsActive())
    {
        const int32_t width = vr->GetEyeTextureWidth(), height = vr->GetEyeTextureHeight();
        // An active device that reports an empty eye texture falls through to the screen size.
        if (width > 0 && height > 0)
            return Rectf(0.0f, 0.0f, float(width), float(height));
    }
    const ScreenManager& screen = GetScreenManager();
    return Rectf(0.0f, 0.0f, float(screen.GetWidth()), float(screen.GetHeight()));
}

Rectf Camera::GetPixelRect(bool useScaledSize) const
{
    const Rectf target = GetRenderTargetRect(GetStereoEnabled(), useScaledSize);
    const Rectf& v = m_NormalizedViewPortRect;
    // A viewport of (0.25, 0, 0.5, 1) on a target of 1136 x 640 gives (284, 0, 568, 640).
    const Rectf rect(v.x * target.width, v.y * target.height, v.width * target.width, v.height * target.height);
    return IntersectWithTarget(rect, target);
}

RectInt Camera::GetPixelRectRounded(bool useScaledSize) const
{
    return RoundRectToRectInt(GetPixelRect(useScaledSize));
}

void Camera::SetPixelRect(const Rectf& rect)
{
    const Rectf target = GetRenderTargetRect(GetStereoEnabled(), m_AllowDynamicResolution);
    // An empty target would make the divisions yield infinities or NaN, so the viewport becomes
    // empty instead, and IsValidToRender then refuses it.
    if (target.width > 0.0f && target.height > 0.0f)
        SetNormalizedViewportRect(Rectf(rect.x / target.width, rect.y / target.height, rect.width / target.width, rect.height / target.height));
    else
        SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.0f, 0.0f));
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    // Stored first because ResetAspect reads it back through GetPixelRect. An aspect that was set
    // explicitly stays as it is.
    m_NormalizedViewPortRect = rect;
    if (m_ImplicitAspect)
        ResetAspect();
    if (m_ProjectionMatrixMode == kProjectionMatrixModePhysical)
        ComputeFieldOfViewFromFocalLength();
}

void Camera::ResetAspect()
{
    const Rectf rect = GetPixelRect(true);
    // Taken from the clipped rectangle, so parts of the viewport outside the target do not count:
    // 568 x 640 gives 0.8875. An empty height gives 1 instead of a division by zero.
    m_Aspect = rect.height != 0.0f ? rect.width / rect.height : 1.0f;
    MarkProjectionDirty();
    // Makes the aspect follow the viewport again on later calls of SetNormalizedViewportRect.
    m_ImplicitAspect = true;
    if (m_ProjectionMatrixMode == kProjectionMatrixModePhysical)
        ComputePhysicalParameters();
}

bool Camera::IsValidToRender() const
{
    // Each test is written so that a NaN (stored data may hold one) fails it.
    const Rectf& v = m_NormalizedViewPortRect;
    if (!(v.width > 1e-5f) || !(v.height > 1e-5f))
        return false;
    // The viewport must overlap the unit square. With x -0.5 and width 0.4 it ends at -0.1 and is
    // refused.
    if (!(v.x < 1.0f) || !(v.GetXMax() > 0.0f) || !(v.y < 1.0f) || !(v.GetYMax() > 0.0f))
        return false;
    if (!(m_FarClip > m_NearClip))
        return false;
    // An orthographic camera may have a near plane at or behind zero, and a negative size passes;
    // a size near zero does not. A perspective camera needs a near plane in front of it.
    if (m_Orthographic)
        return std::fabs(m_OrthographicSize) >= 1e-6f;
    return m_NearClip > 0.0f && std::fabs(m_FieldOfView) >= 1e-6f;
}

void Camera::GetConversionMatrices(int eye, Matrix4x4f& cameraToWorld, Matrix4x4f& worldToClip)
{
    // An eye index beyond kRightEye selects the camera's own matrices instead of those of one eye.
    if (eye > kRightEye)
    {
        cameraToWorld = GetCameraToWorldMatrix();
        worldToClip = GetWorldToClipMatrix();
        return;
    }
    // The view matrix goes from world to camera, so its inverse is the camera's placement in the
    // world.
    Matrix4x4f::Invert_Full(GetStereoViewMatrix(eye), cameraToWorld);
    worldToClip = GetStereoWorldToClipMatrix(eye);
}

Vector3f Camera::WorldToScreenPoint(const Vector3f& point, int eye, bool* ok)
{
    Matrix4x4f cameraToWorld, worldToClip;
    GetConversionMatrices(eye, cameraToWorld, worldToClip);
    Vector3f out;
    const bool projected = ProjectWorldToScreen(point, cameraToWorld, worldToClip, ToRectf(GetPixelRectRounded()), out);
    // The point is returned in either case, so a caller that must know whether the projection
    // worked has to pass ok.
    if (ok != nullptr)
        *ok = projected;
    return out;
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& point, int eye)
{
    return ScreenToViewportPoint(WorldToScreenPoint(point, eye));
}

// Turns pixels into fractions of the viewport and keeps z: in the rectangle (284, 0, 568, 640),
// pixel (568, 320) becomes (0.5, 0.5). The pixel rectangle must not be empty, since its size is
// the divisor.
Vector3f Camera::ScreenToViewportPoint(const Vector3f& point) const
{
    const Rectf rect = GetPixelRect();
    return Vector3f((point.x - rect.x) / rect.width, (point.y - rect.y) / rect.height, point.z);
}

Vector3f Camera::ViewportToScreenPoint(const Vector3f& point) const
{
    const Rectf rect = GetPixelRect();
    return Vector3f(rect.x + point.x * rect.width, rect.y + point.y * rect.height, point.z);
}

// point.z is a distance in front of the camera, not a depth-buffer value; ScreenPointToRay passes
// the near plane distance in the same place.
Vector3f Camera::ScreenToWorldPoint(const Vector3f& point, int eye)
{
    Matrix4x4f cameraToWorld, worldToClip, clipToWorld;
    GetConversionMatrices(eye, cameraToWorld, worldToClip);
    Matrix4x4f::Invert_Full(worldToClip, clipToWorld);
    const RectInt rect = GetPixelRectRounded();
    Vector3f out;
    if (!UnprojectScreenToWorld(point, cameraToWorld, clipToWorld, rect, out))
    {
        TRELM_ERROR_OBJECT(GetInstanceID(),
                                "Screen position out of view frustum (screen pos %f, %f, %f) (Camera rect %d %d %d %d)", point.x, point.y,
                                point.z, rect.x, rect.y, rect.width, rect.height);
    }
    return out;
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& point, int eye)
{
    return ScreenToWorldPoint(ViewportToScreenPoint(point), eye);
}

Ray Camera::ScreenPointToRay(const Vector2f& point, int eye)
{
    Matrix4x4f cameraToWorld, worldToClip, clipToWorld;
    GetConversionMatrices(eye, cameraToWorld, worldToClip);
    Matrix4x4f::Invert_Full(worldToClip, clipToWorld);
    const RectInt rect = GetPixelRectRounded();
    Vector3f from, to;
    // The ray starts on the near plane, not at the camera's position.
    bool ok = UnprojectScreenToWorld(Vector3f(point.x, point.y, m_NearClip), cameraToWorld, clipToWorld, rect, from);
    // Orthographic rays are parallel, so one point is enough; the camera looks along its negative
    // z axis.
    if (ok && m_Orthographic)
        return Ray(from, Normalize(-cameraToWorld.GetAxisZ()));
    // A second point under the same pixel, 1000 units deeper, gives the direction of a perspective
    // ray. It does not depend on the far plane.
    ok = ok && UnprojectScreenToWorld(Vector3f(point.x, point.y, m_NearClip + 1000.0f), cameraToWorld, clipToWorld, rect, to);
    if (ok)
        return Ray(from, Normalize(to - from));
    // An empty rectangle at the origin skips the message; any other failure is logged.
    if (rect.x > 0 || rect.y > 0 || rect.width > 0 || rect.height > 0)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(),
                                "Screen position out of view frustum (screen pos %f, %f) (Camera rect %d %d %d %d)", point.x, point.y, rect.x,
                                rect.y, rect.width, rect.height);
    }
    // The fallback ray points along the world's z axis, whatever the camera's rotation.
    return Ray(GetPosition(), Vector3f(0.0f, 0.0f, 1.0f));
}

Ray Camera::ViewportPointToRay(const Vector2f& point, int eye)
{
    // The depth of 0 is a filler; just x and y are used for the ray.
    const Vector3f screen = ViewportToScreenPoint(Vector3f(point.x, point.y, 0.0f));
    return ScreenPointToRay(Vector2f(screen.x, screen.y), eye);
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& point, int eye)
{
    // Depth is treated as linear and divided by far, not far - near: the game's callers expect
    // exactly these values.
    const Matrix4x4f& projection = eye > kRightEye ? GetProjectionMatrix() : GetStereoProjectionMatrix(eye);
    Matrix4x4f inverse;
    Matrix4x4f::Invert_Full(projection, inverse);
    // With near 0.3 and far 1000, depth 0.3 maps to -1 and depth 1000 to 0.9994, not quite 1.
    const float nx = 2.0f * point.x - 1.0f, ny = 2.0f * point.y - 1.0f, nz = 2.0f * (point.z - m_NearClip) / m_FarClip - 1.0f;
    const float* m = inverse.m_Data;
    const float w = m[3] * nx + m[7] * ny + m[11] * nz + m[15];
    // Written as a negated test so that a NaN also takes this exit. Both exits return the caller's
    // depth as z, not the unprojected one.
    if (!(std::fabs(w) > 1e-7f))
        return Vector3f(0.0f, 0.0f, point.z);
    return Vector3f((m[0] * nx + m[4] * ny + m[8] * nz + m[12]) / w, (m[1] * nx + m[5] * ny + m[9] * nz + m[13]) / w, point.z);
}

// Writes four corners in camera space, with z positive in front of the camera, so the array must
// have room for four. They go round the viewport from (x, y) by way of (x, yMax).
void Camera::CalculateFrustumCorners(const Rectf& viewport, float distance, int eye, Vector3f* corners)
{
    const Matrix4x4f& projection = eye > kRightEye ? GetProjectionMatrix() : GetStereoProjectionMatrix(eye);
    Matrix4x4f inverse;
    Matrix4x4f::Invert_Full(projection, inverse);
    const Vector2f points[4] = { Vector2f(viewport.x, viewport.y), Vector2f(viewport.x, viewport.GetYMax()),
                                 Vector2f(viewport.GetXMax(), viewport.GetYMax()), Vector2f(viewport.GetXMax(), viewport.y) };
    for (int i = 0; i < 4; ++i)
    {
        Vector3f v = Unproject(inverse, 2.0f * points[i].x - 1.0f, 2.0f * points[i].y - 1.0f, 0.95f);
        v.z = -v.z;
        // Stretches the vector from the camera until its z equals distance: (3, 2, 10) at distance
        // 5 becomes (1.5, 1, 5). A z of zero is left alone to avoid dividing by it.
        corners[i] = v.z != 0.0f ? v * (distance / v.z) : v;
    }
}

Vector2f Camera::CalculateFrustumSizeAtDistance(float distance)
{
    constexpr float kDegreesToRadians = 0.017453292f;
    if (m_ProjectionMatrixMode == kProjectionMatrixModeExplicit)
    {
        const Matrix4x4f& m = GetProjectionMatrix();
        if (!HasOffDiagonal3x3(m))
        {
            // The diagonal terms hold the scale of each axis. With 2 for y and 1 for x, distance
            // 10 gives a height of 10 and a width of 20.
            const float height = 2.0f * distance / m.Get(1, 1);
            return Vector2f(height * m.Get(1, 1) / m.Get(0, 0), height);
        }
        // Only the width is defined here; the height follows the aspect.
        const Rectf rect = GetPixelRect(true);
        // Two corners on the same edge are taken back to the world at this distance; the gap
        // between them is the width.
        const Vector3f left = ScreenToWorldPoint(Vector3f(rect.x, rect.y, distance));
        const Vector3f right = ScreenToWorldPoint(Vector3f(rect.GetXMax(), rect.y, distance));
        const float width = Magnitude(right - left);
        return Vector2f(width, m_Aspect != 0.0f ? width / m_Aspect : 0.0f);
    }
    // The orthographic size is half the height, and distance plays no part.
    if (m_Orthographic)
        return Vector2f(2.0f * m_OrthographicSize * m_Aspect, 2.0f * m_OrthographicSize);
    if (m_ProjectionMatrixMode == kProjectionMatrixModePhysical)
    {
        const float height = 2.0f * distance * std::tan(m_PhysicalFieldOfView * kDegreesToRadians * 0.5f);
        // With a gate fit the width follows the aspect, otherwise the sensor's shape: a sensor of
        // 36 x 24 gives 1.5 times the height.
        return Vector2f(m_GateFitMode != kGateFitNone ? height * m_Aspect : height * m_SensorSize.x / m_SensorSize.y, height);
    }
    // The field of view is the vertical angle: 60 degrees at distance 10 gives a height of about
    // 11.55.
    const float height = 2.0f * distance * std::tan(m_FieldOfView * kDegreesToRadians * 0.5f);
    return Vector2f(height * m_Aspect, height);
}

float Camera::CalculateFarPlaneWidth()
{
    // An explicit matrix is always measured between two unprojected corners here, even when it is
    // diagonal.
    if (m_ProjectionMatrixMode == kProjectionMatrixModeExplicit)
    {
        const Rectf rect = GetPixelRect(true);
        const Vector3f left = ScreenToWorldPoint(Vector3f(rect.x, rect.y, m_FarClip));
        const Vector3f right = ScreenToWorldPoint(Vector3f(rect.GetXMax(), rect.y, m_FarClip));
        return Magnitude(right - left);
    }
    return CalculateFrustumSizeAtDistance(m_FarClip).x;
}
