/*
 * Groups consecutive cameras that draw to the same place into stacks and decides where a stack
 * draws. BuildStacks compares keys, AddMember gathers what the members ask for, and Finish then
 * drops what the quality and tier settings rule out. CameraStackRenderingState takes a finished
 * stack in BeginStack, where ChooseTargetType picks the back buffer, the target texture or an
 * intermediate texture; the target getters answer from that choice and the current camera. The
 * intermediate and the builtin temporaries come from the render buffer manager on first use and
 * stay cached until ReleaseTemporaries, which the destructor also runs.
 */
#include "Runtime/Camera/CameraStack.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/RectInt.h"
#include "Runtime/Math/Vector2.h"

#define TRELM_LOG_SOURCE "./Runtime/Camera/CameraStack"

namespace CameraStackDetail
{
    constexpr int kRenderPathDeferred = 2, kRenderPathDeferredLegacy = 3;
    // Intermediate flags: auto mips, sRGB, vertical flip allowed.
    constexpr uint32_t kIntermediateFlags = 134;
    constexpr uint32_t kClearDepthOnly = 3, kClearNothing = 4;
    constexpr uint32_t kClearDepthAndStencil = 6;

    bool Enabled(const Camera* camera)
    {
        return camera != nullptr && camera->GetEnabled() && camera->GetGameObjectPtr() != nullptr && camera->GetGameObject().IsActive();
    }

    // The flags are ORed, so one member asking for a feature turns it on for the whole stack. They
    // are raw requests until Finish has run.
    void AddMember(CameraStack& stack, Camera& camera)
    {
        stack.cameras.push_back(camera.GetInstanceID());
        stack.imageEffects |= camera.HasImageFilters() || camera.GetForceIntoRenderTexture();
        stack.commandBufferImageEffects |= camera.HasCommandBufferImageFilters();
        stack.hdr |= camera.GetHDR();
        const int path = camera.CalculateRenderingPath();
        stack.deferred |= path == kRenderPathDeferred || path == kRenderPathDeferredLegacy;
        stack.msaa |= camera.GetAllowMSAA();
        stack.dynamicResolution |= camera.GetAllowDynamicResolution() && GetGraphicsCaps().hasDynamicResolution;
    }

    // Runs once, after the last AddMember: one deferred member is enough to drop MSAA for all, and
    // that is known only when every member is in. HDR needs a settings object whose current tier
    // allows it.
    void Finish(CameraStack& stack)
    {
        if (stack.deferred || ImageFilterFunctions::GetQualityAntiAliasing() <= 1)
            stack.msaa = false;
        const GraphicsSettings* settings = GetGraphicsSettingsPtr();
        stack.hdr = stack.hdr && settings != nullptr && settings->GetCurrentTierSettings().useHDR;
    }
}

// The viewport is compared exactly, with no tolerance. The eye mask takes no part, so cameras that
// differ only there share a stack, whose key keeps the first one's mask.
bool CameraStackKey::operator==(const CameraStackKey& other) const
{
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

// Each camera is compared with the last stack only, which keeps the draw order: keys A, A, B, A
// give three stacks, not two. A camera that is not enabled is skipped before the comparison, so it
// does not split the stack around it.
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

// Unlike BuildStacks, this does not test whether the camera is enabled; the caller has already
// chosen to render it.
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

int32_t CameraStackRenderingState::ChooseTargetType() const
{
    const CameraStack& s = m_Stack;
    if (m_Key.targetTexture == nullptr)
    {
        // True when the quality level has MSAA but this stack must not use it. At quality 4, a
        // stack without MSAA goes to an intermediate with one sample, while one that kept MSAA may
        // draw to the back buffer. At quality 1 this never forces an intermediate.
        const bool allowsNoMSAA = !s.msaa && ImageFilterFunctions::GetQualityAntiAliasing() != 1;
        return s.imageEffects || s.deferred || s.hdr || s.dynamicResolution || allowsNoMSAA ? kStackTargetIntermediate : kStackTargetBackBuffer;
    }
    if (s.commandBufferImageEffects)
        return kStackTargetIntermediate;
    const uint32_t format = uint32_t(m_Key.targetTexture->GetColorFormat());
    // HDR colours would be cut off in a format that is not floating point, so they are kept in an
    // intermediate until the end of the stack.
    if (s.hdr && !IsFloatFormat(format))
        return kStackTargetIntermediate;
    if (s.deferred && m_Key.targetTexture->GetAntiAliasing() > 1)
        return kStackTargetIntermediate;
    return kStackTargetTexture;
}

// Copies the stack, so the caller's may go away afterwards. The current camera and the cached
// temporaries are left as they were. An empty stack gets 0 for both IDs.
void CameraStackRenderingState::BeginStack(const CameraStack& stack, bool firstStack)
{
    m_Stack = stack;
    m_Key = stack.key;
    m_FirstStack = firstStack;
    m_FirstID = stack.cameras.empty() ? 0 : stack.cameras.front();
    m_LastID = stack.cameras.empty() ? 0 : stack.cameras.back();
    // Comes last because the choice reads the m_Stack and m_Key set above.
    m_TargetType = ChooseTargetType();
}

void CameraStackRenderingState::InitForSingleCamera(Camera& camera)
{
    BeginStack(CameraStack::ForCamera(camera), true);
    m_Current = &camera;
    // The target depends on the type BeginStack chose, so this must follow it. For an intermediate
    // stack this call already allocates the texture.
    camera.SetCurrentTargetTexture(GetCameraTarget());
}

bool CameraStackRenderingState::IsLastCamera() const
{
    return m_Current != nullptr && m_Current->GetInstanceID() == m_LastID;
}

// Only the first camera of an intermediate stack can need the copy, and only if it leaves the
// colour uncleared: it expects to draw over what the real target holds. Later cameras find the
// earlier ones' output in the intermediate already.
bool CameraStackRenderingState::NeedsTargetCopy() const
{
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
    // Kept for the lookup after the blit, when the pointer alone could not tell whether the
    // texture still exists.
    const int32_t intermediateID = intermediate->GetInstanceID();
    RenderTexture* real = GetResolveTarget();
    GfxDevice& device = GetGfxDevice();
    // The rectangle to copy, in the camera's pixels. When the rows have to be flipped below, y 100
    // with height 200 in a 1080-row texture becomes 1080 - 100 - 200 = 780.
    RectInt rect = camera->GetPixelRectRounded();
    uint32_t realFormat = uint32_t(Camera::GetCameraTargetFormat(false, false, false));
    int realSamples = 1;
    if (real != nullptr)
    {
        realFormat = uint32_t(real->GetColorFormat());
        realSamples = std::max(real->GetAntiAliasing(), 1);
        // The texture's rows run from the top where render textures are not stored bottom up.
        if (!GetGraphicsCaps().usesOpenGLTextureCoords)
            rect.y = real->GetDataHeight() - rect.y - rect.height;
    }
    else if (const RenderSurfaceBase* backBuffer = device.GetBackBufferColorSurface())
    {
        realSamples = std::max(backBuffer->samples, 1);
    }
    // GrabPixels reads from the active target, so the real one has to be active first; null stands
    // for the back buffer.
    RenderTexture::SetActive(real, 0, -1);
    // A direct grab needs the same format and sample count on both sides. Otherwise the pixels go
    // through a temporary in the source's format, and the blit converts them.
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
    // The grab and the blit changed the active target. The camera's own has to be back before the
    // clear below, or the clear would hit the wrong depth buffer.
    camera->SetupRenderTarget();
    // A depth buffer nobody cleared holds nothing to keep: cleared to the far plane, where
    // every depth test the camera draws with passes.
    if (camera->GetClearFlags() == kClearNothing)
        device.Clear(kClearDepthAndStencil, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
}

// With a target texture, its own flag decides and the cameras' settings are not asked. Without
// one, AddMember has already checked the device capability.
bool CameraStackRenderingState::UsesDynamicScaling() const
{
    if (m_Key.targetTexture != nullptr)
        return m_Key.targetTexture->GetDesc().Has(kRTFlagDynamicallyScalable) && GetGraphicsCaps().hasDynamicResolution;
    return m_Stack.dynamicResolution;
}

RenderTexture* CameraStackRenderingState::GetOrCreateIntermediate()
{
    // The texture keeps the description built at the first call. A stack with other flags gets a
    // fitting one only after ReleaseTemporaries.
    if (m_Intermediate != nullptr)
        return m_Intermediate;
    RenderTextureDesc desc;
    desc.width = -1;
    desc.height = -1;
    desc.antiAliasing = m_Stack.msaa ? ImageFilterFunctions::GetQualityAntiAliasing() : 1;
    desc.colorFormat = int(Camera::GetCameraTargetFormat(m_Stack.hdr, false, m_Stack.deferred));
    desc.depthFormat = kRTDepth24Stencil;
    desc.dimension = kRTDimension2D;
    desc.flags = CameraStackDetail::kIntermediateFlags | (UsesDynamicScaling() ? uint32_t(kRTFlagDynamicallyScalable) : 0u);
    m_Intermediate = GetRenderBufferManager().GetTempBufferFromDesc(desc);
    return m_Intermediate;
}

RenderTexture* CameraStackRenderingState::GetWorkingTarget()
{
    switch (m_TargetType)
    {
    case kStackTargetBackBuffer: return nullptr;
    case kStackTargetTexture: return m_Key.targetTexture;
    default: return GetOrCreateIntermediate();
    }
}

// In an intermediate stack the last camera gets the real target and the others the intermediate:
// with members 10, 11 and 12, only 12 gets its own target texture, or null for the back buffer.
RenderTexture* CameraStackRenderingState::GetFinalTarget()
{
    if (m_TargetType != kStackTargetIntermediate)
        return GetWorkingTarget();
    if (IsLastCamera())
        return m_Current->GetTargetTexture();
    return GetOrCreateIntermediate();
}

RenderTexture* CameraStackRenderingState::GetCameraTarget()
{
    return GetWorkingTarget();
}

RenderTexture* CameraStackRenderingState::GetResolveTarget() const
{
    if (m_TargetType == kStackTargetBackBuffer)
        return nullptr;
    return m_Current != nullptr ? m_Current->GetTargetTexture() : m_Key.targetTexture;
}

RenderTexture* CameraStackRenderingState::GetOrCreateTemporaryBuiltin(int type, int width, int height, int depthFormat, int colorFormat, uint32_t flags,
                                                                      int memoryless, int antiAliasing)
{
    // The active target is borrowed, so it is neither cached nor released here.
    if (type == kBuiltinTemporaryActiveTarget)
        return RenderTexture::GetActive();
    if (type < 0 || type >= kBuiltinTemporaryCount)
        return nullptr;
    // A slot is filled once: later requests get the same texture even if they ask for another size
    // or format.
    if (m_Builtin[type] != nullptr)
        return m_Builtin[type];
    if (UsesDynamicScaling())
        flags |= kTempBufferDynamicallyScalable;
    RenderTexture* rt = GetRenderBufferManager().GetTempBuffer(width, height, 1, depthFormat, colorFormat, flags, antiAliasing, memoryless);
    if (rt == nullptr)
        TRELM_WARNING("Failed to create temporary builtin render texture (type %i size %ix%i color format %i depth format %i)", type, width, height,
                      colorFormat, depthFormat);
    // After a failure this stores null, so the next request tries again.
    m_Builtin[type] = rt;
    return rt;
}

// Looks up without allocating: null for a type out of range or a slot not yet filled.
RenderTexture* CameraStackRenderingState::GetTemporaryBuiltin(int type) const
{
    if (type == kBuiltinTemporaryActiveTarget)
        return RenderTexture::GetActive();
    return type >= 0 && type < kBuiltinTemporaryCount ? m_Builtin[type] : nullptr;
}

void CameraStackRenderingState::ReleaseTemporaries()
{
    RenderBufferManager& pool = GetRenderBufferManager();
    // Iterates by reference so that the slots themselves become null. A second call, such as the
    // destructor's, then gives no texture back twice.
    for (RenderTexture*& rt : m_Builtin)
    {
        pool.ReleaseTempBuffer(rt);
        rt = nullptr;
    }
    pool.ReleaseTempBuffer(m_Intermediate);
    m_Intermediate = nullptr;
}
