// Camera matrices: the projection (implicit perspective or orthographic, physical with gate fit,
// or explicit), world-to-camera from the transform, world-to-clip, the culling matrix, the
// skybox projection and the field-of-view rules.
#include "Runtime/Rendering/Cameras/Camera.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>

namespace
{
    // 360 / pi: a half-angle in radians to a full angle in degrees.
    constexpr float kHalfAngleToDegrees = 114.59156f;
    constexpr float kDegreesToRadians = 0.017453292f;

    // Elements 2 and 6 are the x and y terms of the depth row. A plain perspective or orthographic
    // matrix leaves them at zero, so a nonzero one means a tilted near plane. A lens shift sits in
    // elements 8 and 9 and does not count as oblique.
    bool IsObliqueProjection(const Matrix4x4f& m)
    {
        return m.m_Data[2] != 0.0f || m.m_Data[6] != 0.0f;
    }

    // Horizontal fit: gate fit 2, 3 with g > 1, 4 with g < 1 (g = 1 counts as no fit).
    bool FitsHorizontally(int mode, float g)
    {
        return mode == Camera::kGateFitHorizontal || (mode == Camera::kGateFitFill && g > 1.0f) ||
               (mode == Camera::kGateFitOverscan && g < 1.0f);
    }
}

// Only the perspective case uses fieldOfView and aspect. The orthographic one reads the members,
// with the size as half the height: size 5 at aspect 2 spans -10 to 10 across and -5 to 5 up.
void Camera::CalculateProjectionMatrix(Matrix4x4f& out, float zNear, float zFar, float fieldOfView, float aspect) const
{
    if (m_Orthographic)
        out.SetOrtho(-m_OrthographicSize * m_Aspect, m_OrthographicSize * m_Aspect, -m_OrthographicSize, m_OrthographicSize, zNear, zFar);
    else
        out.SetPerspective(fieldOfView, aspect, zNear, zFar);
}

void Camera::BuildPhysicalProjection(Matrix4x4f& out) const
{
    const float sx = m_SensorSize.x, sy = m_SensorSize.y, a = m_Aspect;
    float lx = m_LensShift.x, ly = m_LensShift.y;
    // How much wider the view is than the sensor: a 36 x 24 sensor at aspect 16:9 gives 24 * 1.778
    // / 36 = 1.185. Above 1 the view is wider, below 1 it is narrower.
    const float g = sy * a / sx;
    const int mode = g == 1.0f ? int(kGateFitNone) : m_GateFitMode;
    float fieldOfView;
    float aspect = a;
    if (FitsHorizontally(mode, g))
    {
        // The full sensor width is kept and the visible height follows from the aspect: 36 / 1.778
        // = 20.25 mm, which at a focal length of 50 gives about 22.9 degrees.
        fieldOfView = std::atan((sx / a) * 0.5f / m_FocalLength) * kHalfAngleToDegrees;
        // The shift is a fraction of the sensor's height but the matrix needs one of the visible
        // height, which is sy / g, hence the factor g.
        ly *= g;
    }
    else if (mode == kGateFitVertical || (mode == kGateFitFill && g < 1.0f) || (mode == kGateFitOverscan && g > 1.0f))
    {
        // The full sensor height is kept: 24 mm at a focal length of 50 gives about 27 degrees.
        // The visible width becomes sx * g, so the horizontal shift is divided by g.
        fieldOfView = std::atan(sy * 0.5f / m_FocalLength) * kHalfAngleToDegrees;
        lx /= g;
    }
    else
    {
        fieldOfView = std::atan(sy * 0.5f / m_FocalLength) * kHalfAngleToDegrees;
        // Without a fit the sensor's own aspect is used, 1.5 for 36 x 24, so the picture stretches
        // when the camera's aspect differs.
        aspect = sx / sy;
    }
    out.SetPerspective(fieldOfView, aspect, m_NearClip, m_FarClip);
    // Written after SetPerspective, which fills the matrix these terms are added to. Clip space is
    // 2 units wide, so a shift of half a picture becomes 1.
    out.m_Data[8] = 2.0f * lx;
    out.m_Data[9] = 2.0f * ly;
}

const Matrix4x4f& Camera::GetProjectionMatrix()
{
    if (m_ProjectionDirty)
    {
        // Explicit mode matches neither branch: the matrix given to SetProjectionMatrix stays as
        // it is and only the flag is cleared.
        if (m_ProjectionMatrixMode == kProjectionMatrixModePhysical)
            BuildPhysicalProjection(m_ProjectionMatrix);
        else if (m_ProjectionMatrixMode == kProjectionMatrixModeImplicit)
            CalculateProjectionMatrix(m_ProjectionMatrix, m_NearClip, m_FarClip, m_FieldOfView, m_Aspect);
        m_ProjectionDirty = false;
    }
    return m_ProjectionMatrix;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ProjectionMatrixMode = kProjectionMatrixModeExplicit;
    // An oblique matrix is kept away from the skybox, which goes on using whatever projection it
    // had, implicit or set earlier.
    if (!IsObliqueProjection(matrix))
    {
        m_SkyboxProjectionMatrix = matrix;
        m_ImplicitSkyboxProjection = false;
    }
}

void Camera::ResetProjectionMatrix()
{
    // This also leaves physical mode; the sensor, focal length and lens shift members keep their
    // values.
    m_ProjectionMatrixMode = kProjectionMatrixModeImplicit;
    MarkProjectionDirty();
    m_ImplicitSkyboxProjection = true;
}

const Matrix4x4f& Camera::GetWorldToCameraMatrix()
{
    // There is no dirty flag here: while implicit, the matrix is rebuilt from the transform on
    // each call, so the returned reference changes with later calls.
    if (m_ImplicitWorldToCameraMatrix)
    {
        // Camera space looks down -z while the transform looks down +z; its scale plays no part.
        Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().GetTransformPtr() : nullptr;
        // Stays the identity when there is no game object or transform, leaving only the z flip.
        Matrix4x4f inverse = Matrix4x4f::identity;
        if (transform != nullptr)
        {
            Vector3f position;
            Quaternionf rotation;
            transform->GetPositionAndRotation(position, rotation);
            inverse.SetTRInverse(position, rotation);
        }
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        // The flip is applied after the inverse: a point 5 units ahead of the transform has z = 5
        // there and -5 in camera space.
        MultiplyMatrices4x4(flip, inverse, m_WorldToCameraMatrix);
    }
    return m_WorldToCameraMatrix;
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCameraMatrix = matrix;
    m_ImplicitWorldToCameraMatrix = false;
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ImplicitWorldToCameraMatrix = true;
}

Matrix4x4f Camera::GetCameraToWorldMatrix()
{
    Matrix4x4f out;
    Matrix4x4f::Invert_Full(GetWorldToCameraMatrix(), out);
    return out;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix()
{
    const Matrix4x4f worldToCamera = GetWorldToCameraMatrix();
    MultiplyMatrices4x4(GetProjectionMatrix(), worldToCamera, m_WorldToClipMatrix);
    return m_WorldToClipMatrix;
}

const Matrix4x4f& Camera::GetCullingMatrix()
{
    // While implicit, culling follows the current view and projection on each call; a matrix set
    // by SetCullingMatrix holds until ResetCullingMatrix.
    if (m_ImplicitCullingMatrix)
        m_CullingMatrix = GetWorldToClipMatrix();
    return m_CullingMatrix;
}

void Camera::SetCullingMatrix(const Matrix4x4f& matrix)
{
    m_CullingMatrix = matrix;
    m_ImplicitCullingMatrix = false;
}

void Camera::ResetCullingMatrix()
{
    m_ImplicitCullingMatrix = true;
}

const Matrix4x4f& Camera::GetStereoWorldToClipMatrix(int eye)
{
    // The mask keeps the index at 0 or 1 for whatever eye is passed.
    MultiplyMatrices4x4(m_StereoProjectionMatrices[eye & 1], m_StereoViewMatrices[eye & 1], m_StereoWorldToClipMatrices[eye & 1]);
    return m_StereoWorldToClipMatrices[eye & 1];
}

float Camera::GetProjectionNear()
{
    if (m_ProjectionMatrixMode == kProjectionMatrixModeImplicit)
        return m_NearClip;
    const Matrix4x4f& m = GetProjectionMatrix();
    if (HasOffDiagonal3x3(m))
        return m_NearClip;
    // The near plane is the sum of the w and depth rows, and its distance is the offset over the
    // normal's length. For near 1 and far 3 the depth row ends in -2, -3 and the w row in -1, 0:
    // the normal is -3, the offset -3, the result 1.
    const Vector3f normal(m.Get(3, 0) + m.Get(2, 0), m.Get(3, 1) + m.Get(2, 1), m.Get(3, 2) + m.Get(2, 2));
    return -(m.Get(3, 3) + m.Get(2, 3)) / Magnitude(normal);
}

float Camera::GetProjectionFar()
{
    if (m_ProjectionMatrixMode == kProjectionMatrixModeImplicit)
        return m_FarClip;
    const Matrix4x4f& m = GetProjectionMatrix();
    if (HasOffDiagonal3x3(m))
        return m_FarClip;
    // The far plane is the w row minus the depth row. With the same near 1 and far 3, the normal
    // is -1 + 2 = 1 and the offset 0 + 3 = 3, giving 3.
    const Vector3f normal(m.Get(3, 0) - m.Get(2, 0), m.Get(3, 1) - m.Get(2, 1), m.Get(3, 2) - m.Get(2, 2));
    return (m.Get(3, 3) - m.Get(2, 3)) / Magnitude(normal);
}

void Camera::GetSkyboxProjectionMatrix(float zNear, Matrix4x4f& out)
{
    if (m_ImplicitSkyboxProjection && m_SkyboxProjectionDirty)
    {
        // With an oblique explicit matrix and an implicit skybox, the second branch builds the
        // skybox from the field of view instead of from that matrix.
        if (m_ProjectionMatrixMode == kProjectionMatrixModePhysical)
            BuildPhysicalProjection(m_SkyboxProjectionMatrix);
        else
            CalculateProjectionMatrix(m_SkyboxProjectionMatrix, m_NearClip, m_FarClip, m_FieldOfView, m_Aspect);
        m_SkyboxProjectionDirty = false;
    }
    // The depth range is adjusted on the copy, so the cached matrix serves callers with different
    // zNear values.
    out = m_SkyboxProjectionMatrix;
    out.AdjustDepthRange(zNear, m_FarClip);
}

void Camera::GetStereoSkyboxProjectionMatrix(int eye, Matrix4x4f& out, float zNear) const
{
    out = m_StereoProjectionMatrices[eye & 1];
    out.AdjustDepthRange(zNear, m_FarClip);
}

void Camera::SetFieldOfView(float degrees)
{
    // The bounds keep the half-angle off 0 and 90 degrees, where the focal length below would
    // divide by zero or collapse.
    m_FieldOfView = std::clamp(degrees, 1e-5f, 179.0f);
    MarkProjectionDirty();
    if (m_ProjectionMatrixMode == kProjectionMatrixModePhysical)
    {
        // The focal length follows the angle here, the reverse of SetFocalLength: 90 degrees on a
        // 24 mm high sensor gives 12 / tan(45) = 12.
        m_FocalLength = 0.5f * m_SensorSize.y / std::tan(m_FieldOfView * kDegreesToRadians * 0.5f);
        ComputePhysicalParameters();
    }
}

void Camera::SetFocalLength(float millimetres)
{
    // Stored in any mode, but it changes the field of view only in physical mode; otherwise it
    // waits for SetUsePhysicalProperties(true).
    m_FocalLength = millimetres;
    if (m_ProjectionMatrixMode == kProjectionMatrixModePhysical)
        ComputeFieldOfViewFromFocalLength();
}

void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    MarkProjectionDirty();
    m_ImplicitAspect = false;
    if (m_ProjectionMatrixMode == kProjectionMatrixModePhysical)
        ComputePhysicalParameters();
}

void Camera::SetSensorSize(const Vector2f& size)
{
    m_SensorSize = size;
    MarkProjectionDirty();
    // The focal length is held, so a new sensor height changes the field of view; aspect, shift
    // and gate fit only need ComputePhysicalParameters.
    if (m_ProjectionMatrixMode == kProjectionMatrixModePhysical)
        ComputeFieldOfViewFromFocalLength();
}

void Camera::SetLensShift(const Vector2f& shift)
{
    m_LensShift = shift;
    MarkProjectionDirty();
    if (m_ProjectionMatrixMode == kProjectionMatrixModePhysical)
        ComputePhysicalParameters();
}

void Camera::SetGateFit(int mode)
{
    m_GateFitMode = mode;
    MarkProjectionDirty();
    if (m_ProjectionMatrixMode == kProjectionMatrixModePhysical)
        ComputePhysicalParameters();
}

void Camera::SetUsePhysicalProperties(bool physical)
{
    m_ProjectionMatrixMode = physical ? kProjectionMatrixModePhysical : kProjectionMatrixModeImplicit;
    MarkProjectionDirty();
    // Overwrites m_FieldOfView with the angle from the focal length; switching back to implicit
    // keeps that angle.
    if (physical)
        ComputeFieldOfViewFromFocalLength();
}

void Camera::ComputeFieldOfViewFromFocalLength()
{
    // The bounds give 179 and 1e-5 degrees.
    const float sy = m_SensorSize.y;
    // With a 24 mm high sensor, a focal length of 0 is raised to about 0.105, so the division
    // below never sees zero.
    m_FocalLength = std::clamp(m_FocalLength, 0.5f * sy / 114.58831f, 0.5f * sy / 8.7266457e-8f);
    m_FieldOfView = std::atan(0.5f * sy / m_FocalLength) * kHalfAngleToDegrees;
    MarkProjectionDirty();
    ComputePhysicalParameters();
}

// Keeps the gate-fitted angle and shift for GetLensShiftOffsetPerDistance. It reads the focal
// length, so ComputeFieldOfViewFromFocalLength and SetFieldOfView update that first.
void Camera::ComputePhysicalParameters()
{
    const float sx = m_SensorSize.x, sy = m_SensorSize.y, a = m_Aspect;
    const float g = a * sy / sx;
    m_PhysicalLensShift = m_LensShift;
    if ((m_GateFitMode == kGateFitFill && g > 1.0f) || m_GateFitMode == kGateFitHorizontal || (m_GateFitMode == kGateFitOverscan && g < 1.0f))
    {
        m_PhysicalFieldOfView = std::atan((sx / a) * 0.5f / m_FocalLength) * kHalfAngleToDegrees;
        m_PhysicalLensShift.y = g * m_LensShift.y;
    }
    else
    {
        m_PhysicalLensShift.x = m_LensShift.x / g;
        m_PhysicalFieldOfView = std::atan(sy * 0.5f / m_FocalLength) * kHalfAngleToDegrees;
    }
    // The skybox matrix is built from the same sensor, shift and gate-fit values, so its cached
    // copy is stale too.
    m_SkyboxProjectionDirty = true;
}

Vector3f Camera::GetLensShiftOffsetPerDistance() const
{
    if (m_ProjectionMatrixMode != kProjectionMatrixModePhysical)
        return Vector3f(0.0f, 0.0f, 1.0f);
    // The view's height at distance 1: 90 degrees gives 2, so at aspect 2 a shift of (0.1, 0.1)
    // moves the view by 0.4 across and 0.2 up.
    const float height = 2.0f * std::tan(m_PhysicalFieldOfView * kDegreesToRadians * 0.5f);
    return Vector3f(m_PhysicalLensShift.x * height * m_Aspect, m_PhysicalLensShift.y * height, 1.0f);
}
