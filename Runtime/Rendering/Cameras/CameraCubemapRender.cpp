// Camera::RenderToCubemap: the scene six times from the camera's position, each face through a
// 90-degree square view into a temporary target, copied into a readable cube map (read back)
// or into a cube render texture's face (blitted). Main thread.
#include "Runtime/Rendering/Cameras/Camera.h"

#include "Runtime/Rendering/Cameras/CameraRenderState.h"
#include "Runtime/Rendering/Cameras/CameraStack.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Cameras/EngineRenderHooks.h"
#include "Runtime/Rendering/Cameras/ImageFilters.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Renderer/IntermediateRendererManager.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2DPixelAccess.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/Transform.h"

#define TRELM_LOG_SOURCE "./Runtime/Camera/Camera"

namespace CameraCubemapDetail
{
    const ProfilerMarker s_Marker(0, "Camera.RenderToCubemap", 8);
    constexpr int kCubeDimension = 4;
    constexpr int kDefaultTextureFormat = 5;
    constexpr int kRenderingPathForward = 1;
    constexpr int kRenderingPathDeferred = 3;
    constexpr uint32_t kCubemapRenderFlags = 5;
    constexpr int kKeywordStereoCubemap = 31;

    // Rows of each face's rotation: +x, -x, +y, -y, +z, -z.
    const float kFaceRotations[6][3][3] = {
        { { 0, 0, -1 }, { 0, -1, 0 }, { -1, 0, 0 } },
        { { 0, 0, 1 }, { 0, -1, 0 }, { 1, 0, 0 } },
        { { 1, 0, 0 }, { 0, 0, 1 }, { 0, -1, 0 } },
        { { 1, 0, 0 }, { 0, 0, -1 }, { 0, 1, 0 } },
        { { 1, 0, 0 }, { 0, -1, 0 }, { 0, 0, -1 } },
        { { -1, 0, 0 }, { 0, -1, 0 }, { 0, 0, 1 } },
    };

    Matrix4x4f FaceRotation(int face)
    {
        Matrix4x4f m;
        m.SetIdentity();
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                m.Get(row, column) = kFaceRotations[face][row][column];
        return m;
    }

    // The cube map's format as read back: its texture data's, else its own setting (5 unset).
    int ReadBackFormat(const Cubemap& cubemap)
    {
        if (const SharedTextureData* data = cubemap.GetSharedTextureData())
            return data->GetFormat();
        const int format = cubemap.GetTextureFormat();
        return format == -1 ? kDefaultTextureFormat : format;
    }
}

const Matrix4x4f& GetCubemapFaceRotation(int face)
{
    static const Matrix4x4f s_Rotations[6] = { CameraCubemapDetail::FaceRotation(0), CameraCubemapDetail::FaceRotation(1),
                                               CameraCubemapDetail::FaceRotation(2), CameraCubemapDetail::FaceRotation(3),
                                               CameraCubemapDetail::FaceRotation(4), CameraCubemapDetail::FaceRotation(5) };
    return s_Rotations[face < 0 ? 0 : face % 6];
}

bool Camera::RenderToCubemap(Texture* target, int faceMask, float sizeMultiplier, int stereoEye)
{
    using namespace CameraCubemapDetail;
    ProfilerMarkerScope marker(s_Marker);
    Cubemap* cubemap = dynamic_cast<Cubemap*>(target);
    RenderTexture* cubeTexture = dynamic_cast<RenderTexture*>(target);
    if (cubemap != nullptr)
    {
        if (!cubemap->IsReadable())
        {
            TRELM_ERROR_OBJECT(GetInstanceID(), "Unable to render to cubemap for camera with name '%s'. Make sure it's marked as 'Readable'.", GetName());
            return false;
        }
        const int format = ReadBackFormat(*cubemap);
        if (!GetGraphicsCaps().IsFormatSupported(uint32_t(GetGraphicsFormat(format, false)), kFormatUsageReadPixels))
        {
            TRELM_ERROR_OBJECT(GetInstanceID(),
                "Camera (%s): Unsupported texture format for ReadPixels (%s, %d). Use SystemInfo.IsFormatSupported(format, FormatUsage.ReadPixels) to check supported formats",
                GetName(), GetFormatString(uint32_t(GetGraphicsFormat(format, false))).c_str(), format);
            return false;
        }
    }
    else if (cubeTexture != nullptr)
    {
        if (cubeTexture->GetDimension() != kCubeDimension)
        {
            TRELM_ERROR_OBJECT(GetInstanceID(), "Render texture must be a cubemap for camera with name '%s'", GetName());
            return false;
        }
    }
    else
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "A valid cubemap texture or render texture must be provided for camera with name '%s'.", GetName());
        return false;
    }

    GfxDevice& device = GetGfxDevice();
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
    {
        device.BeginFrame();
        if (!device.IsInsideFrame())
            return false;
    }
    PrepareSceneForRender();
    const int faceSize = target->GetDataWidth();
    const int size = std::max(1, int(float(faceSize) * sizeMultiplier));
    const int colorFormat = cubemap != nullptr ? int(GetGraphicsCaps().defaultFormat) : cubeTexture->GetColorFormat();
    const int antiAliasing = cubemap != nullptr ? 1 : cubeTexture->GetAntiAliasing();
    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTexture* temporary = pool.GetTempBuffer(size, size, 2, colorFormat, 0, antiAliasing);
    if (temporary == nullptr || (!temporary->IsCreated() && !temporary->Create()))
    {
        pool.ReleaseTempBuffer(temporary);
        TRELM_ERROR_OBJECT(GetInstanceID(), "Error while rendering to cubemap for camera with name '%s'. Failed to get temporary render texture.", GetName());
        if (beganFrame)
            device.EndFrame();
        return false;
    }

    // Scripts the renders run may destroy the camera, the target or the temporary: each is
    // looked up again after every render.
    const int32_t id = GetInstanceID();
    const int32_t targetID = target->GetInstanceID();
    const int32_t temporaryID = temporary->GetInstanceID();
    // Asked before the capture's own target makes the camera an off-screen one.
    const bool rendersStereo = GetStereoEnabled();
    CameraRenderState saved;
    SaveCameraRenderState(saved);
    const PPtr<RenderTexture> savedTarget = m_TargetTexture;
    m_TargetTexture = PPtr<RenderTexture>(temporaryID);
    CameraStackRenderingState stack;
    stack.InitForSingleCamera(*this);
    RenderManager& manager = GetRenderManager();
    manager.SetCurrentCamera(this, &stack);

    const float savedFieldOfView = m_FieldOfView;
    const float savedAspect = m_Aspect;
    const bool savedImplicitAspect = m_ImplicitAspect;
    const int32_t savedPath = m_RenderingPath;
    m_FieldOfView = 90.0f;
    m_Aspect = 1.0f;
    m_ImplicitAspect = false;
    MarkProjectionDirty();
    const int computedPath = CalculateRenderingPath();
    if (computedPath != kRenderingPathForward && computedPath != kRenderingPathDeferred)
        m_RenderingPath = kRenderingPathForward;
    const bool savedFlip = device.GetBuiltinState().invertProjection;
    device.SetInvertProjectionMatrix(true);
    // A stereo camera captures as a plain game camera.
    const int32_t savedType = m_CameraType;
    const bool savedRenderingStereo = m_IsRenderingStereo;
    if (rendersStereo)
    {
        m_CameraType = 1;
        m_IsRenderingStereo = false;
    }
    const int savedEyeIndex = device.GetBuiltinState().stereoEyeIndex;
    // A face's view is mirrored (its rows run top-down), so its faces are drawn with the other
    // winding, or a camera inside a closed mesh would see its inner faces. A device whose
    // projection flag flips the image keeps the winding through that flip itself (Metal's
    // front-facing winding follows the flag), so the mirror is left whatever the flag says.
    const bool savedBackface = device.GetBuiltinState().userBackface;
    const bool faceBackface = !savedBackface;

    ShaderPassContext& context = GetDefaultPassContext();
    // Looked up once: a missing blit shader is reported once, not per face.
    Material* copy = cubeTexture != nullptr ? ImageFilterFunctions::GetBlitMaterial(kBlitMaterialCopy) : nullptr;
    const int32_t copyID = copy != nullptr ? copy->GetInstanceID() : 0;
    const Vector3f position = GetPosition();
    Matrix4x4f translation;
    translation.SetTranslate(-position);
    // An eye of a stereo capture sits beside the camera along its own axes: its faces turn with
    // the camera.
    Matrix4x4f rotated;
    {
        Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().GetTransformPtr() : nullptr;
        Matrix4x4f localToWorld;
        localToWorld.SetTR(position, transform != nullptr ? transform->GetRotation() : Quaternionf::identity);
        Matrix4x4f::Invert_Affine(localToWorld, rotated);
    }
    bool complete = true;
    for (int face = 0; face < 6; ++face)
    {
        if ((faceMask & (1 << face)) == 0)
            continue;
        RenderTexture* faceTarget = PPtr<RenderTexture>(temporaryID).Get();
        if (faceTarget == nullptr)
        {
            complete = false;
            break;
        }
        SetCurrentTargetTexture(faceTarget);
        const bool stereo = stereoEye == kLeftEye || stereoEye == kRightEye;
        if (stereo)
        {
            context.m_Keywords.Enable(kKeywordStereoCubemap);
            device.SetStereoEyeIndex(stereoEye);
        }
        Matrix4x4f view;
        MultiplyMatrices4x4(GetCubemapFaceRotation(face), stereo ? rotated : translation, view);
        SetWorldToCameraMatrix(view);
        {
            CullResults results;
            StandaloneCull(nullptr, "", results);
            if (Object::IDToPointer(id) == this)
            {
                UpdateVelocity();
                device.SetUserBackfaceMode(faceBackface);
                Render(results, context, nullptr, kCubemapRenderFlags, GetDefaultPerformRenderFunction(), nullptr, nullptr);
                device.SetUserBackfaceMode(savedBackface);
            }
        }
        if (IntermediateRendererManager* renderers = IntermediateRendererManager::GetPtr())
            renderers->ClearCameraRenderers(id, 0);
        // What the frame prepares for a standalone camera, again for the next eye's face.
        if (stereo && Object::IDToPointer(id) == this && m_CameraType != 4)
        {
            InvokeEngineRenderHooks();
            if (Object::IDToPointer(id) == this)
                GlobalCallbacks::Get().BeforeStandaloneCameraRender().Invoke(*this);
        }
        if (stereo)
            context.m_Keywords.Disable(kKeywordStereoCubemap);
        faceTarget = PPtr<RenderTexture>(temporaryID).Get();
        Texture* destination = PPtr<Texture>(targetID).Get();
        if (Object::IDToPointer(id) != this || faceTarget == nullptr || destination == nullptr)
        {
            complete = false;
            break;
        }
        if (cubemap != nullptr)
        {
            RenderTexture* source = faceTarget;
            RenderTexture* downsampled = nullptr;
            if (sizeMultiplier >= 2.0f)
            {
                downsampled = pool.GetTempBuffer(faceSize, faceSize, 0, colorFormat, 0);
                if (downsampled == nullptr || (!downsampled->IsCreated() && !downsampled->Create()))
                {
                    pool.ReleaseTempBuffer(downsampled);
                    TRELM_ERROR_OBJECT(id, "Error while rendering to cubemap for camera with name '%s'. Failed to get temporary render texture.", GetName());
                    continue;
                }
                ImageFilterFunctions::Blit(context, faceTarget, downsampled, 0, 0, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), kBlitSetActiveTarget);
                source = downsampled;
            }
            RenderTexture::SetActive(source, 0, -1);
            ReadPixels(*cubemap, face, 0, 0, faceSize, faceSize, 0, 0, 0);
            pool.ReleaseTempBuffer(downsampled);
        }
        else if (Material* blit = static_cast<Material*>(Object::IDToPointer(copyID)))
        {
            // Into the face made active here: the blit keeps the active target.
            RenderTexture::SetActive(cubeTexture, 0, face);
            ImageFilterFunctions::BlitWithMaterial(context, faceTarget, cubeTexture, 0, *blit, -1, 0, face, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
        }
    }

    const bool cameraAlive = Object::IDToPointer(id) == this;
    if (cameraAlive)
    {
        ResetWorldToCameraMatrix();
        m_CameraType = savedType;
        m_IsRenderingStereo = savedRenderingStereo;
        m_RenderingPath = savedPath;
        m_FieldOfView = savedFieldOfView;
        m_Aspect = savedAspect;
        m_ImplicitAspect = savedImplicitAspect;
        // The projections built for the faces are stale: both are built again.
        MarkProjectionDirty();
        m_TargetTexture = savedTarget;
        SetCurrentTargetTexture(savedTarget.Get());
    }
    RestoreCameraRenderState(saved);
    device.SetInvertProjectionMatrix(savedFlip);
    if (stereoEye == kLeftEye || stereoEye == kRightEye)
        device.SetStereoEyeIndex(savedEyeIndex);
    pool.ReleaseTempBuffer(PPtr<RenderTexture>(temporaryID).Get());
    if (cubemap != nullptr && PPtr<Texture>(targetID).Get() == cubemap)
        cubemap->Apply(true, false);
    if (beganFrame)
        device.EndFrame();
    // A capture its scripts cut short is not reported done.
    return complete && cameraAlive;
}
