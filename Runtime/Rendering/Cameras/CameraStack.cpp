/*
 * Groups consecutive cameras with equal keys into stacks, then steers one stack's rendering from
 * BeginStack to EndStack. AddMember ors each camera's needs into the stack, Finish switches off
 * what the quality and tier settings rule out, and BeginStack turns the result into one target
 * type. The target getters answer from that type, the current camera and the eye, so those are set
 * first. The intermediate and the built-in temporaries are taken from the pool on first use and
 * stay until ReleaseTemporaries, which belongs after EndStack because EndStack still hands the
 * intermediate to the VR device.
 */
#include "Runtime/Rendering/Cameras/CameraStack.h"
#include "Runtime/Rendering/Cameras/RenderingEvents.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Cameras/ImageFilters.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/RectInt.h"
#include "Runtime/Math/Vector2.h"

#define TRELM_LOG_SOURCE "./Runtime/Camera/CameraStack"

namespace CameraStackDetail
{
    // The two results of CalculateRenderingPath that make a whole stack deferred.
    constexpr int kRenderPathDeferred = 2, kRenderPathDeferredLegacy = 3;
    // Intermediate flags: auto mips, sRGB, vertical flip allowed.
    constexpr uint32_t kIntermediateFlags = 134;
    // A multisampled stereo intermediate keeps no resolved colour surface of its own.
    constexpr uint32_t kMultisampledStereoFlags = 390;
    // The flags above without the vertical flip bit: 390 - 128 = 262.
    constexpr uint32_t kMultisampledStereoFlagsNoFlip = 262;
    constexpr int kLeftEyeMask = 1, kRightEyeMask = 2;
    // Absorbs rounding in viewport values: a width of 0.9999995 still counts as full, 0.999 does
    // not.
    constexpr float kViewportEpsilon = 1e-6f;

    bool IsFullViewport(const Rectf& v)
    {
        return std::fabs(v.x) <= kViewportEpsilon && std::fabs(v.y) <= kViewportEpsilon && std::fabs(v.width - 1.0f) <= kViewportEpsilon &&
               std::fabs(v.height - 1.0f) <= kViewportEpsilon;
    }

    int EyeScaled(int eyeSize, float viewportSize)
    {
        // Adding a half before the cut rounds to the nearest pixel: 1001 * 0.5 = 500.5 becomes
        // 501, where a plain cast would give 500.
        return int(float(eyeSize) * viewportSize + 0.5f);
    }

    uint32_t MultisampleUsage(int samples)
    {
        // A count between two steps takes the higher one, so 3 asks for the 4-sample usage; 0 and
        // 1 ask for the 2-sample one, and anything above 8 for 16.
        return samples <= 2 ? kFormatUsageMSAA2 : samples <= 4 ? kFormatUsageMSAA4 : samples <= 8 ? kFormatUsageMSAA8 : kFormatUsageMSAA16;
    }

    Camera* Resolve(int32_t id)
    {
        // Id 0 means no camera was recorded. Callers check the result for null, since a member can
        // disappear between BeginStack and the lookup.
        return id != 0 ? PPtr<Camera>(id).Get() : nullptr;
    }
    constexpr uint32_t kClearDepthOnly = 3, kClearNothing = 4;
    // A mask for the device's Clear, unlike the two values above, which are compared with a
    // camera's clear flags.
    constexpr uint32_t kClearDepthAndStencil = 6;

    bool Enabled(const Camera* camera)
    {
        // The pointer is tested before GetGameObject, which yields a reference and so has no way
        // to report a missing object.
        return camera != nullptr && camera->GetEnabled() && camera->GetGameObjectPtr() != nullptr && camera->GetGameObject().IsActive();
    }

    // Flags are only ever switched on here, so one camera that needs something decides it for the
    // whole stack. Finish has to follow once the last member is in.
    void AddMember(CameraStack& stack, Camera& camera)
    {
        stack.cameras.push_back(camera.GetInstanceID());
        stack.imageEffects |= camera.HasImageFilters() || camera.GetForceIntoRenderTexture();
        stack.commandBufferImageEffects |= camera.HasCommandBufferImageFilters();
        stack.commandBuffers |= camera.GetRenderingEvents().GetCommandBufferCount() > 0;
        stack.hdr |= camera.GetHDR();
        const int path = camera.CalculateRenderingPath();
        stack.deferred |= path == kRenderPathDeferred || path == kRenderPathDeferredLegacy;
        stack.msaa |= camera.GetAllowMSAA();
        // A camera's wish for dynamic resolution counts only where the graphics device has it.
        stack.dynamicResolution |= camera.GetAllowDynamicResolution() && GetGraphicsCaps().hasDynamicResolution;
    }

    // Runs after all members are added, because it switches off flags that a later AddMember could
    // set again. If the first camera allows MSAA and the second renders deferred, the whole stack
    // ends up without MSAA.
    void Finish(CameraStack& stack)
    {
        if (stack.deferred || ImageFilterFunctions::GetQualityAntiAliasing() <= 1)
            stack.msaa = false;
        const GraphicsSettings* settings = GetGraphicsSettingsPtr();
        // Without graphics settings there is no tier to permit HDR, so it goes off.
        stack.hdr = stack.hdr && settings != nullptr && settings->GetCurrentTierSettings().useHDR;
    }
}

bool CameraStackKey::operator==(const CameraStackKey& other) const
{
    // The viewport is compared exactly, with no tolerance, so widths of 0.5 and 0.5001 separate
    // two stacks. A left-eye and a right-eye camera can share a stack because the eye mask is left
    // out, and BeginStack relies on that to pair them.
    return viewport.x == other.viewport.x && viewport.y == other.viewport.y && viewport.width == other.viewport.width &&
           viewport.height == other.viewport.height && targetTexture == other.targetTexture && targetDisplay == other.targetDisplay &&
           stereo == other.stereo;
}

CameraStackKey CameraStackKey::FromCamera(const Camera& camera)
{
    CameraStackKey key;
    key.viewport = camera.GetNormalizedViewportRect();
    key.targetTexture = camera.GetTargetTexture();
    key.targetDisplay = 0;
    key.stereo = camera.GetStereoEnabled();
    key.stereoEyeMask = camera.GetTargetEye();
    return key;
}

// One pass that compares each camera with the newest stack only, which keeps the list's drawing
// order: keys A, A, B, A give three stacks, not two. A disabled camera is skipped before its key
// is read, so it does not split its neighbours. An empty list gives no stacks.
std::vector<CameraStack> CameraStack::BuildStacks(const dynamic_array<Camera*>& cameras)
{
    using namespace CameraStackDetail;
    std::vector<CameraStack> stacks;
    for (Camera* camera : cameras)
    {
        if (!Enabled(camera))
            continue;
        const CameraStackKey key = CameraStackKey::FromCamera(*camera);
        if (stacks.empty() || !(stacks.back().key == key))
        {
            stacks.emplace_back();
            stacks.back().key = key;
        }
        AddMember(stacks.back(), *camera);
    }
    for (CameraStack& stack : stacks)
        Finish(stack);
    return stacks;
}

// Unlike BuildStacks this does not ask whether the camera is enabled, so a disabled one can still
// be rendered by request.
CameraStack CameraStack::ForCamera(Camera& camera)
{
    CameraStack stack;
    stack.key = CameraStackKey::FromCamera(camera);
    CameraStackDetail::AddMember(stack, camera);
    CameraStackDetail::Finish(stack);
    return stack;
}

CameraStackRenderingState::~CameraStackRenderingState()
{
    ReleaseTemporaries();
}

// Needs a VR device, which ChooseTargetType has checked. Drawing straight into the eye texture is
// the exception: every condition in the first test must be clear, and with MSAA the eye texture
// must also be able to take the samples.
int32_t CameraStackRenderingState::ChooseStereoTargetType() const
{
    const CameraStack& s = m_Stack;
    const IVRDevice* vr = GetIVRDevice();
    // Eye 0 answers for both eyes here.
    if (!CameraStackDetail::IsFullViewport(m_Key.viewport) || vr->GetEyeTexture(0) == nullptr || s.imageEffects || s.hdr || s.deferred || !m_FirstStack)
        return kStackTargetStereoIntermediate;
    if (!s.msaa)
        return kStackTargetEyeTexture;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int dimension = vr->GetEyeTextureDimension();
    // Array textures have a capability of their own, so the format is not asked about.
    if (dimension == kRTDimension2DArray)
        return caps.hasMultisample2DArray ? kStackTargetEyeTexture : kStackTargetStereoMultisampled;
    const uint32_t format = uint32_t(vr->GetEyeTextureDesc().colorFormat);
    const uint32_t usage = CameraStackDetail::MultisampleUsage(ImageFilterFunctions::GetQualityAntiAliasing());
    // Only a plain 2D eye texture depends on the format. At a quality of 4 samples, a format
    // without the 4-sample usage gives type 5; with it, type 4. Other dimensions go straight to
    // the eye texture.
    return dimension != kRTDimension2D || caps.IsFormatSupported(format, usage) ? kStackTargetEyeTexture : kStackTargetStereoMultisampled;
}

int32_t CameraStackRenderingState::ChooseTargetType() const
{
    const CameraStack& s = m_Stack;
    // A stereo key without a VR device falls through to the mono rules below, so the result is
    // then 0, 1 or 2.
    if (m_Key.stereo && GetIVRDevice() != nullptr)
        return ChooseStereoTargetType();
    if (m_Key.targetTexture == nullptr)
    {
        // True when the quality level asks for multisampling but the stack does without, for
        // instance quality 4 with a deferred stack. The intermediate is then made with one sample.
        const bool allowsNoMSAA = !s.msaa && ImageFilterFunctions::GetQualityAntiAliasing() != 1;
        return s.imageEffects || s.deferred || s.hdr || s.dynamicResolution || allowsNoMSAA ? kStackTargetIntermediate : kStackTargetBackBuffer;
    }
    // With a target texture, ordinary image effects do not force an intermediate; those added
    // through command buffers do.
    if (s.commandBufferImageEffects)
        return kStackTargetIntermediate;
    const uint32_t format = uint32_t(m_Key.targetTexture->GetColorFormat());
    // A format that is not floating point would clip HDR colours before the last camera's effects
    // could read them.
    if (s.hdr && !IsFloatFormat(format))
        return kStackTargetIntermediate;
    if (s.deferred && m_Key.targetTexture->GetAntiAliasing() > 1)
        return kStackTargetIntermediate;
    return kStackTargetTexture;
}

// Sets up everything the getters depend on, but leaves the current camera, the eye and textures
// already taken as they are. ReleaseTemporaries has to run between two stacks, or
// GetOrCreateIntermediate would return the previous stack's texture with its old size.
void CameraStackRenderingState::BeginStack(const CameraStack& stack, bool firstStack)
{
    using namespace CameraStackDetail;
    // A copy, so the caller's stack need not live on.
    m_Stack = stack;
    m_Key = stack.key;
    m_FirstStack = firstStack;
    m_FirstID = stack.cameras.empty() ? 0 : stack.cameras.front();
    m_LastID = stack.cameras.empty() ? 0 : stack.cameras.back();
    m_LeftEyeID = m_RightEyeID = 0;
    const size_t count = stack.cameras.size();
    // Eye cameras exist only when the last member draws one eye. With members 10, 11 and 12, where
    // 12 targets the left eye, the left id is 12 and the right id 11. If 12 targets both eyes,
    // both ids stay 0.
    if (const Camera* last = m_Key.stereo && count != 0 ? Resolve(m_LastID) : nullptr)
    {
        const int mask = last->GetTargetEye();
        if (mask == kLeftEyeMask || mask == kRightEyeMask)
        {
            (mask == kLeftEyeMask ? m_LeftEyeID : m_RightEyeID) = m_LastID;
            const Camera* before = count > 1 ? Resolve(stack.cameras[count - 2]) : nullptr;
            if (before != nullptr)
                (mask == kLeftEyeMask ? m_RightEyeID : m_LeftEyeID) = before->GetInstanceID();
        }
    }
    // Comes after the stack, key and first-stack flag are stored, since the choice reads all
    // three.
    m_TargetType = ChooseTargetType();
    // Mono stacks are announced to the device too; only EndStack tells them apart.
    if (IVRDevice* vr = GetIVRDevice())
        vr->OnStackBegin(!stack.deferred);
}

void CameraStackRenderingState::EndStack()
{
    if (m_TargetType < kStackTargetStereoIntermediate)
        return;
    IVRDevice* vr = GetIVRDevice();
    if (vr == nullptr)
        return;
    // GetIntermediate never allocates, so a stack that drew straight into the eye texture hands
    // over whatever an unallocated intermediate returns instead of making one just for this call.
    vr->HandOffIntermediate(GetIntermediate(), m_TargetType == kStackTargetStereoMultisampled);
    vr->SetCurrentCamera(m_Current);
    vr->OnStackRenderingEnded();
}

Camera* CameraStackRenderingState::GetLeftEyeCamera() const
{
    return CameraStackDetail::Resolve(m_LeftEyeID);
}

Camera* CameraStackRenderingState::GetRightEyeCamera() const
{
    return CameraStackDetail::Resolve(m_RightEyeID);
}

bool CameraStackRenderingState::IsEyeCamera() const
{
    if (m_Current == nullptr)
        return false;
    const int32_t id = m_Current->GetInstanceID();
    // The test for 0 keeps a camera from matching an eye id that was never set.
    return id != 0 && (id == m_LeftEyeID || id == m_RightEyeID);
}

RenderTexture* CameraStackRenderingState::GetEyeTexture() const
{
    const IVRDevice* vr = GetIVRDevice();
    return vr != nullptr ? vr->GetEyeTexture(m_Eye) : nullptr;
}

void CameraStackRenderingState::InitForSingleCamera(Camera& camera)
{
    BeginStack(CameraStack::ForCamera(camera), true);
    m_Current = &camera;
    // Comes last because GetCameraTarget needs the type BeginStack chose. With an intermediate
    // type this call already allocates it.
    camera.SetCurrentTargetTexture(GetCameraTarget());
}

bool CameraStackRenderingState::IsLastCamera() const
{
    return m_Current != nullptr && m_Current->GetInstanceID() == m_LastID;
}

bool CameraStackRenderingState::NeedsTargetCopy() const
{
    // Only the first member needs the copy; later ones draw over what it left in the shared
    // intermediate.
    if (m_TargetType == kStackTargetTexture || m_TargetType == kStackTargetBackBuffer || m_Current == nullptr || m_Current->GetInstanceID() != m_FirstID)
        return false;
    const uint32_t clear = m_Current->GetClearFlags();
    return clear == CameraStackDetail::kClearDepthOnly || clear == CameraStackDetail::kClearNothing;
}

void CameraStackRenderingState::CopyTargetIntoIntermediate(ShaderPassContext& context)
{
    using namespace CameraStackDetail;
    Camera* camera = m_Current;
    RenderTexture* intermediate = GetOrCreateIntermediate();
    if (camera == nullptr || intermediate == nullptr || (!intermediate->IsCreated() && !intermediate->Create()))
        return;
    // Kept so that the texture can be looked up again after the blit.
    const int32_t intermediateID = intermediate->GetInstanceID();
    RenderTexture* real = GetResolveTarget();
    GfxDevice& device = GetGfxDevice();
    RectInt rect = camera->GetPixelRectRounded();
    // For the back buffer, whose format is not read from a surface, the camera target format
    // without HDR stands in.
    uint32_t realFormat = uint32_t(Camera::GetCameraTargetFormat(false, false, false));
    int realSamples = 1;
    if (real != nullptr)
    {
        realFormat = uint32_t(real->GetColorFormat());
        // The rect counts from the bottom; the device knows how the texture holds its rows.
        realSamples = std::max(real->GetAntiAliasing(), 1);
    }
    else if (const RenderSurfaceBase* backBuffer = device.GetBackBufferColorSurface())
    {
        realSamples = std::max(backBuffer->samples, 1);
    }
    // GrabPixels reads from the active target, so the real target has to be active first. Null
    // selects the back buffer.
    RenderTexture::SetActive(real, 0, -1);
    // Equal format and sample count allow a direct grab. An HDR intermediate over an 8-bit target
    // differs in format, so the pixels go through a temporary in the real format and the blit
    // converts them.
    if (uint32_t(intermediate->GetColorFormat()) == realFormat && std::max(intermediate->GetAntiAliasing(), 1) == realSamples)
    {
        intermediate->GrabPixels(rect.x, rect.y, rect.width, rect.height);
    }
    else if (RenderTexture* copy = GetRenderBufferManager().GetTempBuffer(rect.width, rect.height, kRTDepthNone, int(realFormat), 0))
    {
        copy->GrabPixels(rect.x, rect.y, rect.width, rect.height);
        ImageFilterFunctions::Blit(context, copy, intermediate, 0, 0, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), kBlitSetActiveTarget);
        GetRenderBufferManager().ReleaseTempBuffer(copy);
    }
    // The blit's material and pass run no script, but the objects are looked up again anyway.
    if (Object::IDToPointer(intermediateID) != intermediate || m_Current != camera)
        return;
    // The grab left another target active, so the camera's own has to be set again before the
    // clear below, which would otherwise hit the wrong surface.
    camera->SetupRenderTarget();
    // A depth buffer nobody cleared holds nothing to keep: cleared to the far plane, where
    // every depth test the camera draws with passes.
    if (camera->GetClearFlags() == kClearNothing)
        device.Clear(kClearDepthAndStencil, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
}

bool CameraStackRenderingState::UsesDynamicScaling() const
{
    // A target texture decides for itself through its own flag; the cameras' setting counts only
    // without one.
    if (m_Key.targetTexture != nullptr)
        return m_Key.targetTexture->GetDesc().Has(kRTFlagDynamicallyScalable) && GetGraphicsCaps().hasDynamicResolution;
    return m_Stack.dynamicResolution;
}

RenderTextureDesc CameraStackRenderingState::IntermediateDesc() const
{
    using namespace CameraStackDetail;
    const bool stereo = m_TargetType == kStackTargetStereoIntermediate || m_TargetType == kStackTargetStereoMultisampled;
    const IVRDevice* vr = GetIVRDevice();
    RenderTextureDesc desc;
    uint32_t flags = kIntermediateFlags;
    if (stereo && vr != nullptr)
    {
        // Starting from the eye texture's description keeps its dimension and VR usage; size,
        // samples, formats and flags are replaced below. An eye of 1000 by 800 with a viewport of
        // 0.5 by 0.25 gives 500 by 200.
        desc = vr->GetEyeTextureDesc();
        desc.width = EyeScaled(desc.width, m_Key.viewport.width);
        desc.height = EyeScaled(desc.height, m_Key.viewport.height);
        if (m_TargetType == kStackTargetStereoMultisampled)
            flags = GetGraphicsCaps().usesOpenGLTextureCoords ? kMultisampledStereoFlags : kMultisampledStereoFlagsNoFlip;
        if (vr->WantsSampleableDepth())
            flags |= kRTFlagSampleableDepth;
    }
    else
    {
        desc.width = -1;
        desc.height = -1;
        desc.dimension = kRTDimension2D;
    }
    desc.antiAliasing = m_Stack.msaa ? ImageFilterFunctions::GetQualityAntiAliasing() : 1;
    desc.colorFormat = int(Camera::GetCameraTargetFormat(m_Stack.hdr, false, m_Stack.deferred));
    desc.depthFormat = kRTDepth24Stencil;
    desc.flags = flags | (UsesDynamicScaling() ? uint32_t(kRTFlagDynamicallyScalable) : 0u);
    return desc;
}

// The description is built once, on first use. Later calls only pick the texture of the current
// eye, so a change of key after that has no effect on the shape.
RenderTexture* CameraStackRenderingState::GetOrCreateIntermediate()
{
    if (!m_Intermediate.IsAllocated())
        m_Intermediate.Allocate(IntermediateDesc());
    return m_Intermediate.GetTexture(m_Eye);
}

RenderTexture* CameraStackRenderingState::GetStereoTarget(bool working)
{
    switch (m_TargetType)
    {
    case kStackTargetStereoMultisampled: return GetOrCreateIntermediate();
    case kStackTargetEyeTexture: return GetEyeTexture();
    case kStackTargetStereoIntermediate:
        // Final effects leave the intermediate when the current camera is the last member or draws
        // for one eye; any earlier member must write back into it so the next one finds its
        // picture.
        if (working || (!IsLastCamera() && !IsEyeCamera()))
            return GetOrCreateIntermediate();
        return GetEyeTexture();
    default: TRELM_ERROR("Unknown camera stack stereo target type: %d.", m_TargetType); return nullptr;
    }
}

RenderTexture* CameraStackRenderingState::GetWorkingTarget()
{
    switch (m_TargetType)
    {
    case kStackTargetBackBuffer: return nullptr;
    case kStackTargetTexture: return m_Key.targetTexture;
    case kStackTargetIntermediate: return GetOrCreateIntermediate();
    default: return GetStereoTarget(true);
    }
}

RenderTexture* CameraStackRenderingState::GetFinalTarget()
{
    if (m_TargetType != kStackTargetIntermediate)
        return m_TargetType <= kStackTargetBackBuffer ? GetWorkingTarget() : GetStereoTarget(false);
    // IsLastCamera is false without a current camera, so the dereference below it always has one.
    if (IsLastCamera())
        return m_Current->GetTargetTexture();
    return GetOrCreateIntermediate();
}

RenderTexture* CameraStackRenderingState::GetCameraTarget()
{
    switch (m_TargetType)
    {
    case kStackTargetTexture: return m_Key.targetTexture;
    case kStackTargetBackBuffer: return nullptr;
    case kStackTargetEyeTexture: return GetEyeTexture();
    default: return GetOrCreateIntermediate();
    }
}

RenderTexture* CameraStackRenderingState::GetResolveTarget() const
{
    if (m_TargetType == kStackTargetBackBuffer)
        return nullptr;
    if (m_TargetType >= kStackTargetStereoIntermediate)
        return GetEyeTexture();
    return m_Current != nullptr ? m_Current->GetTargetTexture() : m_Key.targetTexture;
}

RenderTexture* CameraStackRenderingState::GetOrCreateTemporaryBuiltin(int type, int width, int height, int depthFormat, int colorFormat, uint32_t flags,
                                                                      int memoryless, int antiAliasing)
{
    // Has to come before the slot lookup, since the active target changes and is not owned by the
    // stack.
    if (type == kBuiltinTemporaryActiveTarget)
        return RenderTexture::GetActive();
    if (type < 0 || type >= kBuiltinTemporaryCount)
        return nullptr;
    // The first request fixes the shape: a later one with another size or format gets the same
    // texture until ReleaseTemporaries.
    if (m_Builtin[type] != nullptr)
        return m_Builtin[type];
    if (UsesDynamicScaling())
        flags |= kTempBufferDynamicallyScalable;
    int slices = 1;
    // Only a type 3 stack replaces -1 with the eye size; otherwise the sizes go to the pool as
    // given.
    if (const IVRDevice* vr = GetIVRDevice(); vr != nullptr && m_TargetType == kStackTargetStereoIntermediate)
    {
        const RenderTextureDesc eye = vr->GetEyeTextureDesc();
        if (width == -1)
            width = CameraStackDetail::EyeScaled(eye.width, m_Key.viewport.width);
        if (height == -1)
            height = CameraStackDetail::EyeScaled(eye.height, m_Key.viewport.height);
        if (vr->GetEyeTextureDimension() == kRTDimension2DArray)
        {
            slices = 2;
            flags |= kTempBuffer2DArray;
        }
    }
    RenderTexture* rt = GetRenderBufferManager().GetTempBuffer(width, height, slices, depthFormat, colorFormat, flags, antiAliasing, memoryless);
    if (rt == nullptr)
        TRELM_WARNING("Failed to create temporary builtin render texture (type %i size %ix%i color format %i depth format %i)", type, width, height,
                      colorFormat, depthFormat);
    // A refused request stores null, so the next call asks the pool again.
    m_Builtin[type] = rt;
    return rt;
}

RenderTexture* CameraStackRenderingState::GetTemporaryBuiltin(int type) const
{
    if (type == kBuiltinTemporaryActiveTarget)
        return RenderTexture::GetActive();
    return type >= 0 && type < kBuiltinTemporaryCount ? m_Builtin[type] : nullptr;
}

void CameraStackRenderingState::ReleaseTemporaries()
{
    RenderBufferManager& pool = GetRenderBufferManager();
    for (RenderTexture*& rt : m_Builtin)
    {
        pool.ReleaseTempBuffer(rt);
        // Emptied so that a second release, such as the destructor's, does not return the same
        // texture twice.
        rt = nullptr;
    }
    // Releasing an intermediate that was never allocated logs an error, hence the check.
    if (m_Intermediate.IsAllocated())
        m_Intermediate.Release();
}
