// What VRDevice draws after the eyes: the mirror of the eye images into the game view, the
// occlusion mesh that blanks an eye's lens-invisible border, and the capture of the eye images
// into a byte buffer.
#include "Modules/VR/VRDevice.h"

#include "Modules/VR/VREyeTextureManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture2DPixelAccess.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/PluginInterface/RenderingExtPlugins.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <cstring>

namespace
{
    const ProfilerMarker s_MirrorMarker(22, "XR.MirrorToGameView", 8);
    constexpr int kOcclusionHideFlags = 61;
    // The plug-in query that asks the device to leave the occlusion mesh to it.
    constexpr int kOcclusionMeshQuery = 4;

    // Reads r as fractions of the outer rectangle. An outer x and width of 0.5 with an r of x 0.5
    // and width 0.5 give x 0.75 and width 0.25.
    Rectf ScaleInto(const Rectf& outer, const VRRect& r)
    {
        return Rectf(outer.x + r.x * outer.width, outer.y + r.y * outer.height, r.width * outer.width, r.height * outer.height);
    }
}

// ---------------------------------------------------------------- the mirror

void VRDevice::GetMirrorRectangles(int32_t mirrorEye, Rectf& left, Rectf& right) const
{
    // Gives the part of the eye texture to show for each eye. The plug-in's viewports are used
    // when it has them, except for mirror eye 4, which takes the whole eyes.
    if (mirrorEye != 4 && m_Context.hasMirrorViewports != 0)
    {
        const Rectf eyeViewport = GetEyeViewport(0);
        left = ScaleInto(eyeViewport, m_Context.mirrorViewports[0]);
        right = ScaleInto(eyeViewport, m_Context.mirrorViewports[1]);
        // Both eyes share one texture here, so each rectangle is squeezed into its half. A right
        // rectangle of x 0.5 and width 0.5 becomes x 0.75 and width 0.25.
        if (m_EyeTextureLayout == kVREyeLayoutDoubleWide)
        {
            left.x *= 0.5f;
            left.width *= 0.5f;
            right.width *= 0.5f;
            right.x = right.x * 0.5f + 0.5f;
        }
        return;
    }
    const Rectf whole(0.0f, 0.0f, 1.0f, 1.0f);
    left = ComputeEyeViewport(whole, 0, 0);
    right = ComputeEyeViewport(whole, 1, 0);
}

void VRDevice::MirrorToGameView()
{
    if (m_MirrorMode == 0 || m_Context.mirrorEye == 0 || m_EyeTextures == nullptr)
        return;
    ProfilerMarkerScope marker(s_MirrorMarker);
    // Kept in a local so that the begin and end of the GPU marker are decided by the same answer
    // and stay paired.
    const bool gpuMarker = IsGfxDeviceValid();
    if (gpuMarker)
        GetGfxDevice().BeginProfileEvent(s_MirrorMarker.name);
    Rectf left, right;
    GetMirrorRectangles(m_Context.mirrorEye, left, right);
    m_EyeTextures->MirrorToTarget(m_Context, m_Context.mirrorEye, m_Context.mirrorFit, left, right, m_MirrorTarget);
    if (gpuMarker)
        GetGfxDevice().EndProfileEvent();
}

// ---------------------------------------------------------------- the occlusion mesh

Material* VRDevice::GetOcclusionMaterial()
{
    // The material is made on first use and kept until DestroyDrawResources.
    if (Material* material = m_OcclusionMaterial)
        return material;
    ScriptMapper* mapper = GetScriptMapperPtr();
    // Without a mapper or the shader the result is null and nothing is stored, so the next draw
    // tries again.
    Shader* shader = mapper != nullptr ? mapper->FindShader(core::string("Hidden/Internal-Colored")) : nullptr;
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(*shader, kOcclusionHideFlags);
    m_OcclusionMaterial = material;
    return material;
}

void VRDevice::DrawOcclusionMeshVertices(const VROcclusionMesh* mesh)
{
    // The mesh comes from the plug-in, so a null mesh, null arrays or zero indices simply draw
    // nothing.
    if (mesh == nullptr || mesh->indexCount == 0 || mesh->vertices == nullptr || mesh->indices == nullptr)
        return;
    Material* material = GetOcclusionMaterial();
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // A negative active sub-shader index is raised to 0, which picks the first one.
    const int32_t channels = material->SetPassWithShader(0, GetDefaultPassContext(), std::max(material->GetShader()->GetActiveSubShaderIndex(), 0));
    if (channels < 0)
        return;
    // m scales the mesh about the centre of the eye.
    const float m = m_OcclusionMaskScale, offset = (m - 1.0f) * 0.5f;
    // Rounds down to whole triangles, 10 indices giving 9, so the loop never reads past the count
    // for a partial one.
    const uint32_t count = mesh->indexCount - mesh->indexCount % 3;
    device.ImmediateBegin(kPrimitiveTriangles, channels);
    for (uint32_t i = 0; i < count; i += 3)
    {
        // The plug-in's indices are outside data: a triangle naming a vertex it lacks is skipped.
        const uint32_t* triangle = mesh->indices + i;
        if (triangle[0] >= mesh->vertexCount || triangle[1] >= mesh->vertexCount || triangle[2] >= mesh->vertexCount)
            continue;
        for (int corner = 0; corner < 3; ++corner)
        {
            // Vertices are pairs of floats. The index is widened before it is doubled, so a large
            // one does not wrap in 32 bits on a 64-bit build.
            const float* v = mesh->vertices + 2 * size_t(triangle[corner]);
            device.ImmediateVertex(v[0] * m - offset, v[1] * m - offset, 0.1f);
        }
    }
    device.ImmediateEnd();
}

// Neither parameter is used: the eye is the current one, set by BeginEye. In stereo mode 0 that
// eye alone is drawn, in the other modes both are.
void VRDevice::DrawOcclusionMesh(Camera*, int32_t)
{
    if (!m_Active || m_CurrentEye < 0 || !m_UseOcclusionMesh || QueryRenderingExt(kOcclusionMeshQuery, kRenderingExtQueryAny) || !IsFullEyeViewport())
        return;
    // Either callback may unload and destroy this device. The serial is copied to a local first,
    // so it can still be compared after the call, and no member is used until IsLive has answered.
    const uint64_t serial = m_Serial;
    if (m_Context.onOcclusionPass != nullptr)
    {
        m_Context.onOcclusionPass(m_CurrentEye);
        if (!IsLive(serial))
            return;
    }
    // Checked after the pass callback, so the plug-in is told of the pass even when there is no
    // mesh or graphics device.
    if (m_Context.getOcclusionMesh == nullptr || !IsGfxDeviceValid())
        return;
    Matrix4x4f ortho;
    // Maps 0 to 1 in x and y onto the whole viewport, the range the mesh is given in. The
    // vertices' depth of 0.1 lies inside the -1 to 100 range.
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    GfxDevice& device = GetGfxDevice();
    const int mode = device.GetStereoMode();
    if (mode == 0)
    {
        const VROcclusionMesh* mesh = m_Context.getOcclusionMesh(m_CurrentEye);
        if (!IsLive(serial))
            return;
        // Puts the view and projection matrices back when this block is left.
        ScopedDeviceMatrices matrices(device);
        device.SetViewMatrix(Matrix4x4f::identity);
        device.SetProjectionMatrix(ortho);
        DrawOcclusionMeshVertices(mesh);
        return;
    }
    const int width = device.GetActiveRenderTargetWidth(), height = device.GetActiveRenderTargetHeight();
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        // Stereo targets are numbered from 1, so eye 0 is target 1 and eye 1 is target 2. The
        // device's own target is restored after the loop.
        device.SetStereoTargetEye(eye + 1);
        const VROcclusionMesh* mesh = m_Context.getOcclusionMesh(eye);
        if (!IsLive(serial))
            return;
        Rectf half;
        // When the eyes share a target, the eye's fraction of it is turned into pixels: x 0.5 and
        // width 0.5 of 1280 give 640 and 640. Otherwise the viewport stays as it is.
        if (HalveViewport(eye, mode, Rectf(0.0f, 0.0f, 1.0f, 1.0f), &half))
            device.SetViewport(RectInt{int(half.x * float(width)), int(half.y * float(height)), int(half.width * float(width)), int(half.height * float(height))});
        device.SetViewMatrix(Matrix4x4f::identity);
        device.SetProjectionMatrix(ortho);
        DrawOcclusionMeshVertices(mesh);
    }
    device.SetStereoTargetEye(m_StereoTarget);
}

void VRDevice::DrawOcclusionMeshInRect(const Rectf& rect)
{
    if (!m_Active || !IsGfxDeviceValid())
        return;
    // The rectangle is in pixels and fractions are cut off. The viewport is set even if
    // DrawOcclusionMesh then finds a reason not to draw.
    GetGfxDevice().SetViewport(RectInt{int(rect.x), int(rect.y), int(rect.width), int(rect.height)});
    DrawOcclusionMesh(nullptr, 0);
}

// ---------------------------------------------------------------- the capture

void VRDevice::DestroyCaptureTexture()
{
    if (RenderTexture* texture = m_CaptureTexture)
        Object::DestroyObject(texture);
    m_CaptureTexture = PPtr<RenderTexture>();
}

void VRDevice::DestroyDrawResources()
{
    DestroyCaptureTexture();
    if (Material* material = m_OcclusionMaterial)
        Object::DestroyObject(material);
    m_OcclusionMaterial = PPtr<Material>();
}

RenderTexture* VRDevice::CreateCaptureTexture(int32_t width, int32_t height, int32_t mirrorEye)
{
    if (m_EyeTextures == nullptr)
        return nullptr;
    // There is at most one capture texture, so a pointer from an earlier call is dead after this.
    DestroyCaptureTexture();
    RenderTexture* texture = CreateObjectFromCode<RenderTexture>(kInstantiateOrCreateFromCodeAwakeFromLoad);
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(kOcclusionHideFlags);
    texture->SetRenderTextureDesc(m_EyeTextures->GetCaptureDescription(width, height));
    m_CaptureTexture = texture;
    // Remembered so that CaptureEyeImage shows the eyes chosen here, whatever the game view is
    // mirroring by then.
    m_CaptureMirrorEye = mirrorEye;
    return texture;
}

// Mirrors the eyes into the capture texture, reads that back and writes four bytes a pixel. The
// texture serves one capture only, and the pixels are left alone when the capture fails.
bool VRDevice::CaptureEyeImage(dynamic_array<uint8_t>* pixels)
{
    RenderTexture* capture = m_CaptureTexture;
    if (m_EyeTextures == nullptr || capture == nullptr || pixels == nullptr)
        return false;
    RenderTexture* previous = RenderTexture::GetActive();
    // Held by id, because the active texture may be destroyed during the mirroring; the lookup
    // then gives null instead of a dead pointer.
    const int32_t previousId = previous != nullptr ? previous->GetInstanceID() : 0;
    Rectf left, right;
    GetMirrorRectangles(m_CaptureMirrorEye, left, right);
    bool captured = capture->Create();
    if (captured)
    {
        // The distortion pass calls the plug-in, which may unload the device.
        const uint64_t serial = m_Serial;
        m_EyeTextures->MirrorToTarget(m_Context, m_CaptureMirrorEye, m_Context.mirrorFit, left, right, capture);
        // The device is gone, so only the active target, known from locals, is put back.
        if (!IsLive(serial))
        {
            RenderTexture::SetActive(previousId != 0 ? PPtr<RenderTexture>(previousId).Get() : nullptr);
            return false;
        }
    }
    const int width = capture->GetDataWidth(), height = capture->GetDataHeight();
    Texture2D* image = captured ? CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad) : nullptr;
    captured = image != nullptr && image->InitTexture(width, height, kTexFormatRGBA8, 0, 1, 1, nullptr);
    if (captured)
    {
        // ReadPixels reads from the active target, so the capture texture has to be made active
        // first.
        RenderTexture::SetActive(capture);
        ReadPixels(*image, 0, 0, 0, width, height, 0, 0, 0);
        const size_t count = size_t(width) * size_t(height);
        dynamic_array<ColorRGBA32> colors(count, kMemVR);
        captured = GetPixels32(*image, 0, colors.data(), int(count));
        if (captured)
        {
            // For 1280 x 720 this is 921600 pixels and 3686400 bytes. The contents need no
            // clearing, as the copy below overwrites them all.
            pixels->resize_uninitialized(count * 4);
            memcpy(pixels->data(), colors.data(), count * 4);
        }
    }
    // The earlier target is restored before the capture texture is destroyed, so a destroyed
    // texture is not left active.
    RenderTexture::SetActive(previousId != 0 ? PPtr<RenderTexture>(previousId).Get() : nullptr);
    Object::DestroyObject(image);
    DestroyCaptureTexture();
    return captured;
}
