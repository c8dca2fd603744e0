/*
 * Fills the camera part of the scene culling parameters from a live camera: its matrices, axes,
 * clip distances, shadow planes and layer distances. The camera's own culling parameters are
 * computed first, because the position and field of view they hold are used further down. The
 * world-to-clip matrix then serves as the culling matrix if its frustum fans out from the camera
 * position; otherwise a projection is rebuilt from the camera's fields. The shadow planes are cut
 * from whichever matrix was chosen, so that choice has to come before them.
 */
#include "Runtime/Rendering/Culling/CameraCullingProperties.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/Culling/SceneCullingParameters.h"
#include "Runtime/Geometry/FrustumGeometry.h"
#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cstring>

namespace CameraCullingPropertiesDetail
{
    constexpr uint32_t kAlwaysSetFlags = 0xC;

    Vector3f NormalizeOrZero(const Vector3f& v)
    {
        const float length = Magnitude(v);
        return length > 1e-5f ? v / length : Vector3f::zero;
    }

    // The same test on the depth row that Camera::CalculateRenderingPath makes on the raw
    // elements.
    bool IsOblique(const Matrix4x4f& projection)
    {
        return projection.Get(2, 0) != 0.0f || projection.Get(2, 1) != 0.0f;
    }

    // Near and far corners must line up through the camera position: the far corner is the
    // near one pushed out by far / near from p.
    bool CornersLineUp(const Matrix4x4f& clipToWorld, const Vector3f& p, float ratio)
    {
        Vector3f corners[8];
        FrustumCornersFromInverse(clipToWorld, corners);
        for (int i = 0; i < 4; ++i)
        {
            const Vector3f& n = corners[i];
            const Vector3f& f = corners[i + 4];
            // Squared lengths, so 0.01 allows a miss of a tenth of the near-to-far edge. With near
            // 1 and far 10 an edge along the axis is 9 long and may miss by 0.9. An orthographic
            // corner 5 to the side would be expected 50 to the side, so it fails.
            if (SqrMagnitude(p + (n - p) * ratio - f) > 0.01f * SqrMagnitude(f - n))
                return false;
        }
        return true;
    }
}

bool ExtractCameraCullingProperties(Camera& camera, SceneCullingParameters& parameters)
{
    using namespace CameraCullingPropertiesDetail;
    // Returns before anything is written, so the parameters keep their earlier contents.
    if (!camera.IsValidToRender())
        return false;
    CameraCullingProperties& out = parameters.camera;
    out.constantMinusOne = -1.0f;
    out.constantSix = 6;
    camera.CalculateCullingParameters(parameters);

    out.farDistance = camera.GetFar();
    out.flags |= kAlwaysSetFlags;
    out.cullingMask = int32_t(camera.GetCullingMask());
    out.cameraInstanceID = camera.GetInstanceID();

    const Rectf rect = camera.GetPixelRect(true);
    out.pixelRect[0] = rect.x;
    out.pixelRect[1] = rect.y;
    out.pixelRect[2] = rect.width;
    out.pixelRect[3] = rect.height;
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    // The camera-to-world z axis points backwards, hence the minus.
    out.viewDirection = -NormalizeOrZero(cameraToWorld.GetAxisZ());
    out.projectionNear = camera.GetProjectionNear();
    out.projectionFar = camera.GetProjectionFar();
    out.nearClip = camera.GetNear();
    out.farClip = camera.GetFar();
    out.aspect = camera.GetAspect();

    out.worldToCamera = camera.GetWorldToCameraMatrix();
    out.worldToClip = camera.GetWorldToClipMatrix();
    Matrix4x4f::Invert_Full(out.worldToCamera, out.cameraToWorld);
    Matrix4x4f::Invert_Full(out.worldToClip, out.clipToWorld);

    Transform* transform = camera.GetGameObjectPtr() != nullptr ? camera.GetGameObject().GetTransformPtr() : nullptr;
    if (transform != nullptr)
    {
        // World up is flattened into the camera's local xy plane, so up is perpendicular to
        // forward and ignores roll. Looking straight up or down leaves nothing after z is dropped,
        // and both up and right become zero.
        Vector3f localUp = transform->InverseTransformDirection(Vector3f(0, 1, 0));
        localUp.z = 0.0f;
        out.up = NormalizeOrZero(transform->TransformDirection(localUp));
        out.forward = transform->TransformDirection(Vector3f(0, 0, 1));
        out.eulerAngles = QuaternionToEuler(transform->GetRotation(), kOrderZXY);
    }
    out.right = NormalizeOrZero(Cross(out.up, out.forward));
    out.velocity = camera.GetVelocity();
    out.farPlaneWidth = camera.CalculateFarPlaneWidth();

    // A near distance of 0 gives ratio 0, which expects every far corner at the camera position;
    // the check then fails and the matrix is rebuilt.
    const float ratio = out.projectionNear != 0.0f ? out.projectionFar / out.projectionNear : 0.0f;
    out.cullingMatrix = out.worldToClip;
    if (!CornersLineUp(out.clipToWorld, parameters.position, ratio))
    {
        Matrix4x4f projection;
        camera.CalculateProjectionMatrix(projection, out.nearClip, out.farClip, parameters.lodParameters.fieldOfView, out.aspect);
        MultiplyMatrices4x4(projection, out.worldToCamera, out.cullingMatrix);
        // From here clipToWorld is the inverse of the culling matrix and no longer of worldToClip.
        Matrix4x4f::Invert_Full(out.cullingMatrix, out.clipToWorld);
    }
    camera.CalculateProjectionMatrix(out.standardProjection, out.projectionNear, out.projectionFar, parameters.lodParameters.fieldOfView, out.aspect);
    out.obliqueProjection = IsOblique(camera.GetProjectionMatrix()) ? 1 : 0;

    const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    const QualitySettings* quality = GetQualitySettingsPtr();
    float shadowDistance = out.farDistance;
    // A live custom pipeline always wants shadows, out to the far distance. Otherwise the quality
    // settings decide, and the distance is the smaller one: far 1000 with shadow distance 150
    // gives 150.
    if (graphics != nullptr && graphics->GetCustomRenderPipeline() != 0 && Object::IDToPointer(graphics->GetCustomRenderPipeline()) != nullptr)
        out.flags |= CameraCullingProperties::kShadowsWanted;
    else if (quality != nullptr)
    {
        shadowDistance = std::min(out.farDistance, quality->GetShadowDistance());
        if (quality->GetCurrent().shadows != 0)
            out.flags |= CameraCullingProperties::kShadowsWanted;
    }
    // Forced, so that the far plane lies at shadowDistance even under an explicit view matrix,
    // whose extracted far plane would otherwise be kept.
    camera.CalculateFrustumPlanes(out.shadowCullPlanes, out.cullingMatrix, out.viewPlaneOffset, true, shadowDistance);
    std::memcpy(out.shadowCullPlanesCopy, out.shadowCullPlanes, sizeof(out.shadowCullPlanes));

    // The camera's raw values, zeros included, unlike the plane distances that planar culling puts
    // in the outer parameters.
    std::memcpy(out.layerCullDistances, camera.GetLayerCullDistances(), sizeof(out.layerCullDistances));
    out.layerCullSpherical = camera.GetLayerCullSpherical() ? 1 : 0;
    out.stereoWorldToClip[0] = camera.GetStereoWorldToClipMatrix(Camera::kLeftEye);
    out.stereoWorldToClip[1] = camera.GetStereoWorldToClipMatrix(Camera::kRightEye);
    out.cameraType = camera.GetCameraType();
    return true;
}
