// Camera culling entry: the culling parameters a camera derives from its matrices and fields
// (planes, masks, LOD values, per-layer distances) and its rendering path.
#include "Runtime/Camera/Camera.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Transform/Transform.h"

#include <cstring>

namespace CameraCullingDetail
{
    constexpr uint64_t kDefaultSceneCullingMask = 0x8000000000000000ull;

    enum RenderingPath
    {
        kRenderingPathForward = 1,
        kRenderingPathPrePass = 2,
        kRenderingPathDeferred = 3,
    };

    // The deferred render loops are not built, so no device offers paths 2 and 3.
    bool DeviceSupportsRenderingPath(int /*path*/)
    {
        return false;
    }
}

void Camera::SetLayerCullDistances(const float distances[32])
{
    // The size is taken from the member array; the parameter is really a pointer, and its sizeof
    // would copy just a few bytes.
    std::memcpy(m_LayerCullDistances, distances, sizeof(m_LayerCullDistances));
}

// An override of zero means there is none, so a camera cannot ask for an empty mask this way.
uint64_t Camera::GetSceneCullingMask() const
{
    // Scenes carry no culling mask of their own here: every scene is the default one.
    return m_SceneCullingMaskOverride != 0 ? m_SceneCullingMaskOverride : CameraCullingDetail::kDefaultSceneCullingMask;
}

int Camera::CalculateRenderingPath()
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    const int path = settings != nullptr ? settings->ResolveRenderingPath(m_RenderingPath) : m_RenderingPath;
    // Only paths 2 and 3 need a check; other values, even ones outside the enum such as 7, are
    // returned as they are.
    if (path != CameraCullingDetail::kRenderingPathPrePass && path != CameraCullingDetail::kRenderingPathDeferred)
        return path;
    const Matrix4x4f& projection = GetProjectionMatrix();
    const bool oblique = projection.m_Data[2] != 0.0f || projection.m_Data[6] != 0.0f;
    if (CameraCullingDetail::DeviceSupportsRenderingPath(path) && !m_Orthographic && !oblique)
        return path;
    return CameraCullingDetail::kRenderingPathForward;
}

// Planes 0 to 3 come from the matrix; near (4) and far (5) are rebuilt from the transform unless
// the world-to-camera matrix was set explicitly and force is off. farBase is the far plane's
// distance without the far clip, so adding a layer's own distance gives that layer's far plane.
void Camera::CalculateFrustumPlanes(Plane planes[6], const Matrix4x4f& cullingMatrix, float& farBase, bool force, float farPlane)
{
    ExtractProjectionPlanes(cullingMatrix, planes);
    if (!m_ImplicitWorldToCameraMatrix && !force)
    {
        farBase = planes[5].distance - farPlane;
        return;
    }
    // Column 2 of camera-to-world points backwards: the near plane faces against it.
    Vector3f f = GetCameraToWorldMatrix().GetAxisZ();
    const float length = Magnitude(f);
    // An axis scaled to almost nothing gives a zero vector instead of a division by a tiny length.
    f = length > 1e-5f ? f / length : Vector3f::zero;
    const Vector3f p = GetPosition();
    const float along = Dot(p, f);
    // For a camera at z = 5 looking down +z, f is (0, 0, -1) and along is -5: the near plane is z
    // - 5 - near = 0, and farBase becomes 5.
    planes[4] = Plane(-f, along - m_NearClip);
    planes[5] = Plane(f, -along + farPlane);
    farBase = -along;
}

void Camera::CalculateCullingParameters(SceneCullingParameters& parameters)
{
    parameters.cullingMatrix = GetCullingMatrix();
    parameters.position = GetPosition();

    Plane planes[6];
    float farBase = 0.0f;
    CalculateFrustumPlanes(planes, parameters.cullingMatrix, farBase, false, m_FarClip);

    LODParameters lod;
    lod.isOrthographic = m_Orthographic ? 1 : 0;
    lod.cameraPosition = parameters.position;
    lod.fieldOfView = GetFieldOfView();
    lod.orthoSize = m_OrthographicSize;
    lod.cameraPixelHeight = int32_t(GetPixelRect(true).height);
    // Has to come before the layer set-up below, because it resets layerCull to none.
    CullResults::SetCullingPlanes(parameters, lod, m_CullingMask, GetSceneCullingMask(), planes, 6);

    if (m_LayerCullSpherical)
    {
        std::memcpy(parameters.layerCullDistances, m_LayerCullDistances, sizeof(parameters.layerCullDistances));
        parameters.layerCull = kLayerCullSpherical;
    }
    else
    {
        // With farBase 5 and a far clip of 1000, a layer distance of 100 is stored as 105 and a
        // zero as 1005.
        for (int layer = 0; layer < 32; ++layer)
            parameters.layerCullDistances[layer] = farBase + (m_LayerCullDistances[layer] != 0.0f ? m_LayerCullDistances[layer] : m_FarClip);
        parameters.layerCull = kLayerCullPlanar;
    }
}
