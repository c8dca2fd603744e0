/*
 * Drives rendering through OpenGL ES, or desktop GL, for one device. GfxDeviceCreateGLES picks a
 * context level and Init loads the entry points, builds the context map and activates the
 * platform's context. From then on, calls go to three members: m_Api issues GL, m_State remembers
 * what was last applied, and the current context's frame buffer handles targets, clears and
 * viewports. Textures are looked up by ID in m_TextureIdMap, which the frame buffers share.
 * Whatever changes GL behind these caches must be followed by InvalidateState or a context
 * activation, or later state changes may be skipped as already applied.
 */
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/GfxDevice/FrameTimingManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GPUFence.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxContextMapGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfacesGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/Plugins/Plugins.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Utilities/Argv.h"

#include <atomic>
#include <algorithm>
#include <cstring>
#include <cmath>

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/opengles/GfxDeviceGLES"

namespace
{
    // When set, it runs in place of ApiGLES::Init, so it has to be set before a device is created.
    ApiGLESInitOverride s_ApiInitOverride = nullptr;
    // The context handle of the platform's cleared current context.
    constexpr GLContextHandle kNoActiveContext = kNoGLContext;

    GfxDeviceRenderer RendererForLevel(ContextLevelGLES level, GfxDeviceRenderer unchanged)
    {
        // The ES 3 range includes 3.1 with the extension pack, so four levels map to one renderer.
        // A level in none of the ranges keeps the renderer the device was created with.
        if (level == kContextLevelES20)
            return GfxDeviceRenderer::kOpenGLES20;
        if (IsLevelBetween(level, kContextLevelES30, kContextLevelES32))
            return GfxDeviceRenderer::kOpenGLES3x;
        if (IsDesktopLevel(level))
            return GfxDeviceRenderer::kOpenGLCore;
        return unchanged;
    }

    // The first slot of the unconditional list the level needs that is still null.
    const char* FirstMissingMandatoryEntryPoint(const ApiGLES& api, ContextLevelGLES level)
    {
        // On an ES level, entry points that exist on desktop GL alone are allowed to stay null. On
        // a desktop level every listed one is needed.
        const bool desktop = IsDesktopLevel(level);
// Each entry of the included list expands to one test that returns its own name. The body is
// therefore a row of ifs in list order, and the first null slot ends it.
#define GLES_ENTRY(name) if (api.name == nullptr && (desktop || !IsDesktopOnlyGLEntryPoint(#name))) return #name;
#define GLES_ENTRY_TYPED(name, type) GLES_ENTRY(name)
#define GLES_UNCONDITIONAL_ONLY
#include "Runtime/GfxDevice/opengles/ApiGLESEntryPoints.h"
#undef GLES_UNCONDITIONAL_ONLY
#undef GLES_ENTRY
#undef GLES_ENTRY_TYPED
        return nullptr;
    }
}

void SetApiGLESInitOverrideForTesting(ApiGLESInitOverride init) { s_ApiInitOverride = init; }

namespace
{
    // Both values stand alone and guard no other data, so relaxed access is enough for the flag.
    // The counter moves only while contexts are logged by number.
    std::atomic<bool> s_ContextsLoggedByNumber{ false };
    std::atomic<int> s_ContextsCreated{ 0 };
}

void SetGLESContextsLoggedByNumber(bool byNumber) { s_ContextsLoggedByNumber.store(byNumber, std::memory_order_relaxed); }

ContextLevelGLES ContextLevelFromBootOption(const char* value)
{
    static const struct
    {
        const char* name;
        ContextLevelGLES level;
    } kLevels[] = {{"es2.0", kContextLevelES20}, {"es3.0", kContextLevelES30}, {"es3.1", kContextLevelES31}, {"es3.1aep", kContextLevelES31AEP}, {"es3.2", kContextLevelES32}};
    // The comparison is exact, case included: "es3.1" does not match "es3.1aep", and "ES3.0"
    // matches nothing. A null value falls through to kContextLevelNone as well, so the caller
    // tells "absent" from "unknown" by looking at the option itself.
    for (const auto& entry : kLevels)
        if (value != nullptr && std::strcmp(value, entry.name) == 0)
            return entry.level;
    return kContextLevelNone;
}

ContextLevelGLES RequestedContextLevel(GfxDeviceRenderer renderer, GfxRenderingAPI api)
{
    // The boot option is read for this renderer alone and wins over the rendering API. The ES 2
    // and desktop renderers have a fixed level.
    if (renderer == GfxDeviceRenderer::kOpenGLES3x)
    {
        const char* option = GetBootConfigData().GetValue("gles-context-level");
        const ContextLevelGLES chosen = ContextLevelFromBootOption(option);
        if (chosen != kContextLevelNone)
            return chosen;
        // An absent option is normal and stays silent. An unknown text is reported, and the choice
        // then goes on as if it were absent.
        if (option != nullptr)
            TRELM_ERROR("Unknown \"gles-context-level\" \"%s\" (es2.0, es3.0, es3.1, es3.1aep or es3.2); the rendering API's level is used", option);
    }
    const int32_t code = int32_t(api);
    switch (renderer)
    {
        case GfxDeviceRenderer::kOpenGLES20: return kContextLevelES20;
        // API codes 2 to 5 lie one above the level numbers: code 3 becomes level 2, described as
        // ES 3.0, and code 5 becomes level 4, ES 3.1 AEP. Any other code asks for ES 3.2.
        case GfxDeviceRenderer::kOpenGLES3x: return code >= 2 && code <= 5 ? ContextLevelGLES(code - 1) : kContextLevelES32;
        case GfxDeviceRenderer::kOpenGLCore: return kContextLevelGL45;
        default: return kContextLevelNone;
    }
}

const char* GetContextLevelDescription(ContextLevelGLES level)
{
    // Both tables follow the order of ContextLevelGLES from ES 2.0 to GL 4.5. A level added to the
    // enum needs a row at the same place in each. The leading blank is part of the text, because
    // some messages put it straight after a word.
    static const char* const kPlain[13] = {" <OpenGL ES 2.0>", " <OpenGL ES 3.0>", " <OpenGL ES 3.1>", " <OpenGL ES 3.1 AEP>",
        " <OpenGL ES 3.2>", " <OpenGL 3.2>", " <OpenGL 3.3>", " <OpenGL 4.0>", " <OpenGL 4.1>", " <OpenGL 4.2>", " <OpenGL 4.3>",
        " <OpenGL 4.4>", " <OpenGL 4.5>"};
    static const char* const kClamped[13] = {" <OpenGL ES 2.0 (no extensions)>", " <OpenGL ES 3.0 (no extensions)>",
        " <OpenGL ES 3.1 (no extensions)>", " <OpenGL ES 3.1 AEP (no extensions)>", " <OpenGL ES 3.2 (no extensions)>",
        " <OpenGL 3.2 (no extensions)>", " <OpenGL 3.3 (no extensions)>", " <OpenGL 4.0 (no extensions)>",
        " <OpenGL 4.1 (no extensions)>", " <OpenGL 4.2 (no extensions)>", " <OpenGL 4.3 (no extensions)>",
        " <OpenGL 4.4 (no extensions)>", " <OpenGL 4.5 (no extensions)>"};
    if (level < kContextLevelES20 || level > kContextLevelGL45)
        return " <OpenGL>";
    // Levels start at 1 and the tables at 0, so level 1 reads row 0. The range test above keeps
    // the index between 0 and 12.
    return (HasArgument("force-clamped") ? kClamped : kPlain)[level - 1];
}

// ---------------------------------------------------------------- creation
GfxDeviceGLES* GfxDeviceCreateGLES(GfxDeviceRenderer renderer)
{
    const GfxDevicePlatformHooks& platform = GetGfxDevicePlatformHooks();
    // Asked for every renderer, used only for 11.
    const GfxRenderingAPI api = platform.renderingAPI != nullptr ? platform.renderingAPI() : GfxRenderingAPI::kNone;
    const ContextLevelGLES level = RequestedContextLevel(renderer, api);
    GfxDeviceGLES* device = TRELM_NEW(GfxDeviceGLES, kMemGfxDevice)();
    if (device == nullptr)
        return nullptr;
    // Must precede Init, which keeps this renderer when the level maps to none of its own.
    device->SetRendererCode(renderer);
    if (!device->Init(level))
    {
        // A device whose Init failed has m_Initialized still false unless the failure came later,
        // so its destructor skips the GL clean-up and frees just the CPU side.
        TRELM_DELETE(device, kMemGfxDevice);
        return nullptr;
    }
    return device;
}

GfxDeviceGLES::GfxDeviceGLES()
    : m_VertexDeclarations()
{
    SetThreadable(true);
    // OpenGL ES records no frame timings: the manager answers empty.
    SetFrameTimingManager(TRELM_NEW(FrameTimingManager, kMemGfxDevice)());
}

// Order matters throughout: a context must be current before the API loads, the API must be loaded
// before the entry points are checked, and the checks must pass before the first activation issues
// GL calls. Returns false at the first step that fails and leaves the clean-up to the destructor.
bool GfxDeviceGLES::Init(ContextLevelGLES level)
{
    const GfxDevicePlatformHooks& platform = GetGfxDevicePlatformHooks();
    // This hook may be what creates the context, so it runs before the test for a current one. ES
    // 2.0 asks for the ES 2 API, and every other level, desktop ones included, for ES 3.
    if (platform.renderingSetupMain != nullptr)
        platform.renderingSetupMain(level == kContextLevelES20 ? GfxRenderingAPI::kOpenGLES2 : GfxRenderingAPI::kOpenGLES3);
    // Without a current context every GL call below would go nowhere, or crash.
    TRELM_ERROR_FAIL_COND_V(GetCurrentGLContext() == kNoGLContext, false, "OPENGL LOG: GfxDeviceGLES::Init - no OpenGL ES context is current after the rendering set-up");
    SetCurrentDeviceStateGLES(&m_State);
    SetRenderer(RendererForLevel(level, GetRenderer()));

    // The map keeps pointers to these two members and hands them to each frame buffer it makes, so
    // it must be deleted while the device still exists.
    m_Contexts = TRELM_NEW(GfxContextMapGLES, kMemGfxDevice)(&m_TextureIdMap, &m_PendingMips);
    if (m_Contexts == nullptr)
        return false;
    if (s_ApiInitOverride != nullptr)
        s_ApiInitOverride(m_Api, level);
    else
        m_Api.Init(level);
    // The capabilities may hold another level than the one requested. From here on the found level
    // counts, both for the entry point check and for the log line.
    level = GetGraphicsCaps().gles.level;
    if (const char* missing = FirstMissingMandatoryEntryPoint(m_Api, level))
    {
        TRELM_ERROR("OPENGL LOG: GfxDeviceGLES::Init - the OpenGL entry point %s is missing at context level%s", missing,
            GetContextLevelDescription(level));
        return false;
    }
    m_State.api = &m_Api;
    SetCurrentApiGLES(&m_Api);
    // Has to be set before the activation below, which returns at once on a device that is not
    // initialized. It also tells the destructor that there are GL objects to release.
    m_Initialized = true;

    ActivateGraphicsContext(GfxContextMapGLES::kCurrentContext);
    if (GetGraphicsCaps().gles.hasDebugOutput)
        DebugMessage(m_Api.GetDebugMessageRelay(), "OPENGL LOG: GfxDeviceGLES::Init - CreateMasterGraphicsContext\n");
    const GraphicsCapsGLES& caps = GetGraphicsCaps().gles;
    // The count is raised before it is read, so the first context logged by number is 1. Otherwise
    // the handle itself is printed, cut to an int.
    const int handle = s_ContextsLoggedByNumber.load(std::memory_order_relaxed) ? ++s_ContextsCreated : int(m_Api.GetContext());
    printf_console("OPENGL LOG: Creating OpenGL%s%d.%d graphics device ; Context level %s ; Context handle %d\n",
        IsESLevel(level) ? " ES " : " ", caps.glMajor, caps.glMinor, GetContextLevelDescription(level), handle);

    // The default states come first: InvalidateState re-applies state, and the setters fall back
    // to defaultBlend and defaultDepth.
    m_State.CreateDefaultStates(m_Contexts);
    InvalidateState();
    SetThreadable(true);
    SetGlobalDepthBias(0.0f, 0.0f);
    StoreUserBackface(false);
    MarkStereoStateDirty();
    InitializeStereo(this);
    CreateDefaultStreams();
    GetGraphicsCaps().AdjustForMemory(GetRenderer());
    // Sent last, when the streams, states and context are in place, so a plug-in that reacts to
    // the event finds a working device.
    SendGraphicsDeviceEvent(nullptr, uint32_t(GetRenderer()), kGfxDeviceEventInitialize);
    return true;
}

// The GL part runs just for an initialized device. The rest runs after a failed Init too.
GfxDeviceGLES::~GfxDeviceGLES()
{
    if (m_Initialized)
    {
        const GfxDevicePlatformHooks& platform = GetGfxDevicePlatformHooks();
        // GL deletes act on the current context, so the main one is made current before anything
        // is released.
        if (platform.makeMainContextCurrent != nullptr)
            platform.makeMainContextCurrent();
        // Plug-ins are told first, while the device's buffers and states still exist.
        SendGraphicsDeviceEvent(nullptr, uint32_t(GetRenderer()), kGfxDeviceEventShutdown);
        ReleaseSharedBuffers();
        m_GrabBlitter.Release(*this);
        m_ConstantBuffers.Clear();
        for (auto& entry : m_ComputeConstantBuffers)
            entry.second->Release();
        m_ComputeConstantBuffers.clear();
        if (m_CounterBuffer != nullptr)
            m_CounterBuffer->Release();
        // The compute map is emptied and this pointer cleared after their Release calls, so
        // nothing keeps a reference that was given up.
        m_CounterBuffer = nullptr;
        DataBuffersGLES::Shutdown();
        if (GetGraphicsCaps().gles.hasSamplerObjects)
            m_State.DeleteSamplerObjects();
        // Needs the context map and a current context, so it stands before the map is deleted
        // below. Vertex arrays recorded for other contexts are passed over.
        m_Contexts->DeleteVertexArrays(m_Api);
    }
    FrameTimingManager* frameTiming = GetFrameTimingManager();
    // Detached from the base class before it is deleted, so the base is not left with a pointer to
    // a freed manager.
    SetFrameTimingManager(nullptr);
    TRELM_DELETE(frameTiming, kMemGfxDevice);
    TRELM_DELETE(m_Contexts, kMemGfxDevice);
    // Another device may have published its own state in the meantime. The global pointer is
    // cleared only if it is still this device's.
    if (GetCurrentDeviceStateGLES() == &m_State)
        SetCurrentDeviceStateGLES(nullptr);
}

ContextLevelGLES GfxDeviceGLES::GetContextLevel() const
{
    return GetGraphicsCaps().gles.level;
}

FrameBufferGLES* GfxDeviceGLES::GetFrameBuffer() const
{
    return m_Contexts != nullptr ? m_Contexts->GetFrameBuffer() : nullptr;
}

FrameBufferGLES* GetCurrentFrameBufferGLES(GfxDeviceGLES& device)
{
    return device.GetFrameBuffer();
}

// Makes a context current and brings the device's caches in line with it. When the device is not
// initialized or the context cannot be made current, nothing changes, m_ActiveContext included.
void GfxDeviceGLES::ActivateGraphicsContext(GLContextHandle context)
{
    if (!m_Initialized || m_Contexts->MakeCurrent(m_Api, context) == nullptr)
        return;
    // Read back from the API, since the argument may be kCurrentContext, a placeholder and not a
    // real handle.
    m_ActiveContext = m_Api.GetContext();
    m_State.Invalidate(m_Contexts);
    // The context's GL state was reset: the bound program and its per-draw values go again.
    m_PerDrawDirty = true;
    m_BuiltinsProgram = 0;
    if (m_CurrentProgram != nullptr)
        m_CurrentProgram->MarkRebind();
    UpdateFramebufferSRGB();
    // The frame buffer belongs to the context just made current, so it is fetched after the
    // switch. It starts again from the device's back-buffer surfaces.
    if (FrameBufferGLES* frameBuffer = GetFrameBuffer())
        frameBuffer->Reset(GetBackBufferColorSurface(), GetBackBufferDepthSurface());
    // Mipmaps that had to wait for a context are made now that one is current.
    m_PendingMips.Generate(m_Api, m_TextureIdMap);
}

// ---------------------------------------------------------------- state
void GfxDeviceGLES::InvalidateState()
{
    // The base part runs even before Init has finished. What follows needs the context map and the
    // loaded API.
    GfxDevice::InvalidateState();
    if (!m_Initialized)
        return;
    m_State.Invalidate(m_Contexts);
    m_PerDrawDirty = true;
    // Like the dirty flag and the rebind mark, this makes the next draw send its program and
    // built-in values again instead of trusting what was bound before.
    m_BuiltinsProgram = 0;
    if (m_CurrentProgram != nullptr)
        m_CurrentProgram->MarkRebind();
    ApplyFrontFace();
    UpdateFramebufferSRGB();
    // Unlike an activation, this resets the pass but does not set the back-buffer surfaces again.
    if (FrameBufferGLES* frameBuffer = GetFrameBuffer())
        frameBuffer->ResetPass();
}

void GfxDeviceGLES::BeginPluginRendering()
{
    // Targets set earlier may not be bound in GL yet. Beginning the pass binds them, so the
    // plug-in draws where the engine would have.
    if (FrameBufferGLES* frameBuffer = GetFrameBuffer())
        frameBuffer->BeginPass(false);
    m_Api.CheckErrors("OPENGL NATIVE PLUG-IN ERROR", TRELM_LOG_SOURCE, 346);
}

void GfxDeviceGLES::EndPluginRendering()
{
    // Checked before InvalidateState issues GL calls of its own, so that an error left by the
    // plug-in is reported under the plug-in's heading.
    m_Api.CheckErrors("OPENGL NATIVE PLUG-IN ERROR", TRELM_LOG_SOURCE, 351);
    InvalidateState();
}

void GfxDeviceGLES::Clear(uint32_t flags, const ColorRGBAf& color, float depth, int stencil)
{
    FrameBufferGLES* frameBuffer = GetFrameBuffer();
    if (frameBuffer == nullptr)
        return;
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    frameBuffer->Clear(m_State, flags, rgba, depth, stencil);
}

const DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendState& desc) { return m_State.GetBlendState(desc); }
const DeviceDepthState* GfxDeviceGLES::CreateDepthState(const GfxDepthState& desc) { return m_State.GetDepthState(desc.depthWrite, desc.depthFunc); }
const DeviceStencilState* GfxDeviceGLES::CreateStencilState(const GfxStencilState& desc) { return m_State.GetStencilState(desc); }
const DeviceRasterState* GfxDeviceGLES::CreateRasterState(const GfxRasterState& desc) { return m_State.GetRasterState(desc); }

void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state)
{
    if (state == nullptr)
        return;
    const RenderSurfaceBase* first = GetActiveRenderColorSurface(0);
    // A first target without native storage keeps the blend state but gets a colour mask of 0, so
    // nothing is written. In the other branch a mask of 0 on target 0 selects the default state.
    // The branches exclude each other, so the masked state made here is not replaced by the
    // default.
    if (first != nullptr && (first->flags & kSurfaceNoNativeStorage) != 0)
        state = m_State.GetBlendStateWithColorMask(state, 0);
    else if (state->source.targets[0].writeMask == 0)
        state = m_State.defaultBlend;
    ApplyBlendState(m_Api, m_State, state, GetActiveRenderTargetCount());
}

void GfxDeviceGLES::SetDepthState(const DeviceDepthState* state)
{
    if (state == nullptr)
        return;
    const RenderSurfaceBase* depth = GetActiveRenderDepthSurface();
    // There is no depth buffer to test or write, so the requested state gives way to the default
    // one.
    if (depth != nullptr && (depth->flags & kSurfaceNoNativeStorage) != 0)
        state = m_State.defaultDepth;
    ApplyDepthState(m_Api, m_State, state);
}

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    ApplyStencilState(m_Api, m_State, state, stencilRef);
}

void GfxDeviceGLES::SetStencilReference(int stencilRef)
{
    // A new reference keeps the stencil state in use. Before any state was set, the one for a
    // default description stands in, since the reference is applied together with a state.
    const DeviceStencilState* current = m_State.stencil != nullptr ? m_State.stencil : m_State.GetStencilState(GfxStencilState());
    ApplyStencilState(m_Api, m_State, current, stencilRef);
}

// Adds the device-wide depth bias and the forced cull mode to a state. When neither is set, the
// same pointer comes back, which lets SetRasterState compare pointers to find out that nothing
// changed.
const DeviceRasterState* GfxDeviceGLES::AdjustedRasterState(const DeviceRasterState* state)
{
    float slope = 0.0f, bias = 0.0f;
    GetGlobalDepthBias(slope, bias);
    GfxRasterState desc = state->source;
    bool changed = false;
    if (bias != 0.0f || slope != 0.0f)
    {
        // The sum is cut towards zero: a bias of 2 plus a global 1.7 gives 3, and -2 plus -0.5
        // gives -2. The slope stays a float and is added as it is.
        desc.depthBias = int32_t(std::trunc(float(desc.depthBias) + bias));
        desc.slopeDepthBias += slope;
        changed = true;
    }
    if (m_ForcedCullMode != CullMode::Unknown)
    {
        desc.cullMode = m_ForcedCullMode;
        changed = true;
    }
    return changed ? m_State.GetRasterState(desc) : state;
}

void GfxDeviceGLES::SetRasterState(const DeviceRasterState* state)
{
    if (state == nullptr)
        return;
    state = AdjustedRasterState(state);
    const DeviceRasterState* previous = m_State.raster;
    // The comparison uses the adjusted state, so a change of the global bias or forced cull mode
    // gets through even when the caller passes the same state again.
    if (state == previous)
        return;
    m_State.raster = state;
    const GfxRasterState& next = state->source;
    if (previous == nullptr || previous->source.cullMode != next.cullMode)
        m_Api.SetCullMode(next.cullMode);
    if (GetGraphicsCaps().gles.hasDepthClamp && (previous == nullptr || previous->source.depthClip != next.depthClip))
    {
        // The two settings are opposites: with depth clamp enabled, GL stops clipping at the near
        // and far planes. The block is skipped on a device without depth clamp.
        if (next.depthClip)
            m_Api.Disable(kEnableDepthClamp);
        else
            m_Api.Enable(kEnableDepthClamp);
    }
    // The biases are compared as floats because that is how GL receives them. 16777216 and
    // 16777217 become the same float and are not sent twice. Zero and non-zero never become equal
    // this way, so the enable below stays right.
    if (previous == nullptr || previous->source.slopeDepthBias != next.slopeDepthBias || float(previous->source.depthBias) != float(next.depthBias))
    {
        m_Api.glPolygonOffset(next.slopeDepthBias, float(next.depthBias));
        // Either part alone is enough to need the offset. With both at zero the test is switched
        // off.
        if (next.slopeDepthBias != 0.0f || next.depthBias != 0)
            m_Api.Enable(kEnablePolygonOffsetFill);
        else
            m_Api.Disable(kEnablePolygonOffsetFill);
    }
}

void GfxDeviceGLES::UpdateFramebufferSRGB()
{
    const GraphicsCapsGLES& caps = GetGraphicsCaps().gles;
    if (!caps.hasSRGBTextures)
        return;
    // Where sRGB writing is limited to the display, it is wanted only while the first colour
    // target is a back buffer. The request itself is kept, so it takes effect again when the
    // targets change back.
    const bool wanted = m_RequestedSRGBWrite && (!caps.srgbWriteOnlyToDisplay || m_State.srgbBlocked == 0);
    if (int32_t(wanted) == m_State.appliedSRGB)
        return;
    // A device that cannot switch the conversion still records the value, so the comparison above
    // ends the next call early.
    if (caps.canToggleFramebufferSRGB)
    {
        if (wanted)
            m_Api.Enable(kEnableFramebufferSRGB);
        else
            m_Api.Disable(kEnableFramebufferSRGB);
    }
    m_State.appliedSRGB = wanted ? 1 : 0;
}

void GfxDeviceGLES::SetSRGBWrite(bool enable)
{
    m_RequestedSRGBWrite = enable;
    UpdateFramebufferSRGB();
}

bool GfxDeviceGLES::GetSRGBWrite()
{
    const GraphicsCapsGLES& caps = GetGraphicsCaps().gles;
    // Reports the request and not what GL has applied: while an off-screen target blocks the
    // conversion this still says true. On a device that cannot toggle it, the answer is false
    // whatever was asked.
    return caps.hasSRGBTextures && caps.canToggleFramebufferSRGB && m_RequestedSRGBWrite;
}

void GfxDeviceGLES::ApplyFrontFace()
{
    // Two flips cancel each other. With neither mirrored winding nor user backface the sides are
    // equal and give GL_CW, one of them alone gives GL_CCW, and both together give GL_CW again.
    if (m_Initialized)
        m_Api.glFrontFace((m_State.mirroredWinding != 0) == GetBuiltinState().userBackface ? GL_CW : GL_CCW);
}

void GfxDeviceGLES::SetUserBackfaceMode(bool enable)
{
    if (enable == GetBuiltinState().userBackface)
        return;
    // Stored before ApplyFrontFace, which reads the value back from the built-in state.
    StoreUserBackface(enable);
    MarkStereoStateDirty();
    ApplyFrontFace();
}

void GfxDeviceGLES::SetInvertCulling(bool invert)
{
    if (int32_t(invert) == m_State.mirroredWinding)
        return;
    // The winding is stored first, since ApplyFrontFace takes it from m_State.
    m_State.mirroredWinding = invert ? 1 : 0;
    ApplyFrontFace();
}

void GfxDeviceGLES::SetForceCullMode(CullMode mode)
{
    if (mode == m_ForcedCullMode)
        return;
    MarkStereoStateDirty();
    m_ForcedCullMode = mode;
    if (const DeviceRasterState* current = m_State.raster)
    {
        m_State.raster = nullptr; // sent again in full, with the new cull mode
        SetRasterState(current);
    }
}

void GfxDeviceGLES::SetViewport(const RectInt& rect)
{
    m_State.viewport = rect;
    SetCurrentRect(rect);
    // In stereo mode 1 the rectangle is recorded but not sent. ApplyEyeRect passes its own
    // rectangle to the frame buffer and leaves the recorded one alone.
    if (GetStereoMode() == 1)
        return;
    if (FrameBufferGLES* frameBuffer = GetFrameBuffer())
        frameBuffer->SetViewport(rect);
}

void GfxDeviceGLES::SetScissorRect(const RectInt& rect)
{
    // The test is enabled once and then remembered, so a run of rectangles costs no further
    // enables.
    if (!m_State.scissorEnabled)
    {
        m_Api.Enable(kEnableScissorTest);
        m_State.scissorEnabled = true;
    }
    m_State.scissor = rect;
    if (FrameBufferGLES* frameBuffer = GetFrameBuffer())
        frameBuffer->SetScissor(rect);
}

void GfxDeviceGLES::DisableScissor()
{
    if (!m_State.scissorEnabled)
        return;
    m_Api.Disable(kEnableScissorTest);
    // The last rectangle stays in m_State. The next SetScissorRect enables the test again and
    // replaces it.
    m_State.scissorEnabled = false;
}

void GfxDeviceGLES::ApplyEyeRect(const RectInt& rect)
{
    if (FrameBufferGLES* frameBuffer = GetFrameBuffer())
        frameBuffer->SetViewport(rect);
}

void GfxDeviceGLES::ApplyEyeRect2(const RectInt& rect)
{
    // Sends just the rectangle: neither the scissor enable nor the one recorded in m_State
    // changes.
    if (FrameBufferGLES* frameBuffer = GetFrameBuffer())
        frameBuffer->SetScissor(rect);
}

// ---------------------------------------------------------------- buffers
GfxBuffer* GfxDeviceGLES::CreateBuffer(const GfxBufferDesc& desc)
{
    if (PoolUsageForBuffer(desc.target, desc.usage, (GetGraphicsCaps().shaderCaps & 0x4000u) != 0) == kDataBufferNoUsage)
    {
        // Such a buffer would have no pool usage, and so no GL buffer to bind.
        TRELM_ERROR("GfxDeviceGLES: a compute buffer (target 0x%x) needs compute shaders, which this device does not have", desc.target);
        return nullptr;
    }
    BufferGLES* buffer = TRELM_NEW(BufferGLES, kMemGfxDevice)(desc);
    if (buffer == nullptr)
        return nullptr;
    // Storage is set up without contents. The data comes later, through UpdateBuffer or a write
    // begun with BeginBufferWrite.
    buffer->Init(nullptr);
    LinkBuffer(buffer);
    // An ID of 0 means the buffer cannot be looked up by ID, so it is left out of the map.
    if (buffer->IsCompute() && desc.id != 0)
        m_ComputeBuffers[desc.id] = buffer;
    return buffer;
}

void GfxDeviceGLES::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t)
{
    if (buffer == nullptr)
        return;
    static_cast<BufferGLES*>(buffer)->Upload(data, 0, buffer->GetSize());
    LinkBuffer(buffer);
    // A null data pointer still goes to Upload for the buffer's full size, but it is not counted,
    // as no bytes were handed over.
    if (data != nullptr)
        CountUpload(buffer, buffer->GetSize());
}

void GfxDeviceGLES::CountUpload(const GfxBuffer* buffer, uint64_t bytes)
{
    GfxDeviceStats& stats = GetFrameStatsForUpdate();
    // The target is a set of bits: a buffer used for both vertices and indices is counted in both
    // statistics, and one used for neither in none.
    if ((buffer->GetDesc().target & kGfxBufferTargetVertex) != 0)
    {
        ++stats.vertexBufferUploads;
        stats.vertexBufferBytes += bytes;
    }
    if ((buffer->GetDesc().target & kGfxBufferTargetIndex) != 0)
    {
        ++stats.indexBufferUploads;
        stats.indexBufferBytes += bytes;
    }
}

void* GfxDeviceGLES::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    // The offset is tested first, so the subtraction cannot wrap. In a 16-byte buffer at offset
    // 10, a size of 8 is refused because 6 bytes remain. Testing offset + size instead could
    // overflow and let a huge size through.
    if (buffer == nullptr || offset > buffer->GetSize() || size > buffer->GetSize() - offset)
        return nullptr;
    BufferGLES* gles = static_cast<BufferGLES*>(buffer);
    std::vector<uint8_t>& staging = gles->GetStaging();
    // At least one byte is kept because an empty vector may return null from data(), and null is
    // this method's sign of failure.
    staging.resize(size > 0 ? size : 1);
    // Kept with the buffer for EndBufferWrite, which is not told the offset. There is one staging
    // area per buffer, so a second begin before the end replaces the first.
    gles->SetWriteOffset(offset);
    return staging.data();
}

void GfxDeviceGLES::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (buffer == nullptr)
        return;
    BufferGLES* gles = static_cast<BufferGLES*>(buffer);
    // The caller cannot upload more than it reserved. After a begin at offset 64 with 32 bytes, an
    // end with 40 uploads 32 bytes at offset 64. An end with 0 uploads nothing.
    const size_t written = bytesWritten < gles->GetStaging().size() ? bytesWritten : gles->GetStaging().size();
    if (written > 0)
    {
        gles->Upload(gles->GetStaging().data(), int64_t(gles->GetWriteOffset()), int64_t(written));
        CountUpload(buffer, written);
    }
}

void GfxDeviceGLES::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // The buffer leaves the device's list and its compute lookups before it is deleted, so no
    // lookup can return a freed pointer.
    UnlinkBuffer(buffer);
    ForgetComputeBuffer(static_cast<BufferGLES*>(buffer));
    TRELM_DELETE(static_cast<BufferGLES*>(buffer), kMemGfxDevice);
}

void GfxDeviceGLES::InsertGPUFence(GPUFence* fence)
{
    // The fence takes the number of the pool's current frame. The release order lets another
    // thread that reads it with acquire also see what was written before.
    if (fence != nullptr)
        fence->deviceFence.store(DataBuffersGLES::Get().GetCurrentFrame(), std::memory_order_release);
}

bool GfxDeviceGLES::HasGPUFencePassed(uint32_t fence)
{
    const DataBuffersGLES& pool = DataBuffersGLES::Get();
    // A number above the current frame cannot come from this pool's present count and is taken as
    // passed, so that no one waits for it forever. With frame 7 completed and 9 current, 7 has
    // passed, 8 and 9 have not, and 12 counts as passed.
    return pool.GetCompletedFrame() >= fence || fence > pool.GetCurrentFrame();
}

namespace
{
    uint32_t NameID(const char* name)
    {
        FastPropertyName property;
        property.Init(name != nullptr ? name : "");
        return uint32_t(property.index);
    }
}

void GfxDeviceGLES::ResizeConstantBuffers(const uint64_t* oldKeys, const uint64_t* newKeys, int count, int instanceCount)
{
    for (int i = 0; i < count && oldKeys != nullptr && newKeys != nullptr; ++i)
    {
        // A key holds the size along with the name, so a resized buffer has a new key and needs a
        // record of its own. Equal keys mean that the size did not change.
        if (oldKeys[i] == newKeys[i])
            continue;
        // The old record is looked up before the new one is added, and its binding then moves
        // across. If either is missing there is nothing to move.
        const uint32_t from = m_ConstantBuffers.Find(oldKeys[i]);
        const uint32_t to = m_ConstantBuffers.AddOrUpdate(newKeys[i], nullptr, 0);
        if (from != ConstantBuffersGLES::kNotFound && to != ConstantBuffersGLES::kNotFound)
            m_ConstantBuffers.MoveBinding(int(from), int(to));
    }
    // Stored even when the key arrays are null or the count is 0, since the instance count can
    // change by itself.
    m_InstancingArraySize = instanceCount;
}

void GfxDeviceGLES::SubmitConstantBufferData(JobFence* fence, void** blocks, const uint64_t* keys, const size_t* sizes, int count)
{
    // The blocks may still be being filled by jobs, so their fence is waited for before the first
    // byte is read.
    if (fence != nullptr && !fence->IsNull())
        SyncFence(*fence);
    for (int i = 0; i < count; ++i)
    {
        // The record keeps at most its key's size; the next draw uploads it.
        m_ConstantBuffers.AddOrUpdate(keys[i], blocks[i], uint32_t(std::min<size_t>(sizes[i], ConstantBuffersGLES::SizeOf(keys[i]))));
        // The call takes over the blocks. Each must come from kMemTempAlloc, is freed once its
        // record has the bytes, and is set to null in the caller's array so that it is not used
        // again.
        TRELM_FREE(kMemTempAlloc, blocks[i]);
        blocks[i] = nullptr;
    }
}

void GfxDeviceGLES::UpdateConstantBuffer(ConstantBufferID id, const void* data, size_t size)
{
    // An id is the buffer's name without its size: every record of the name takes the bytes that
    // fit it; without one, a record of the given size is made.
    bool found = false;
    for (uint32_t i = 0; i < m_ConstantBuffers.GetCount(); ++i)
    {
        const uint64_t key = m_ConstantBuffers.GetKey(i);
        // The low 32 bits of a key are the name. Several records can share it with different
        // sizes, so the loop does not stop at the first match.
        if (uint32_t(key) != id)
            continue;
        found = true;
        if (data != nullptr)
            m_ConstantBuffers.SetData(i, 0, data, uint32_t(std::min<size_t>(size, ConstantBuffersGLES::SizeOf(key))));
    }
    // The size has to fit the key's 32 bits, so larger ones are ignored. When a record was found
    // but data is null, nothing is written and no record is made.
    if (!found && size > 0 && size <= 0xFFFFFFFFu)
        m_ConstantBuffers.AddOrUpdate(ConstantBuffersGLES::Key(id, uint32_t(size)), data, uint32_t(size));
}

void GfxDeviceGLES::UpdateConstantBuffer(const ConstantBufferDesc& buffer, const void* data, size_t size)
{
    if (buffer.size <= 0)
        return;
    // The key uses the declared size of the buffer, while the number of bytes given is passed
    // separately. Data of another length therefore still reaches the same record.
    m_ConstantBuffers.AddOrUpdate(ConstantBuffersGLES::Key(NameID(buffer.name), uint32_t(buffer.size)), data, uint32_t(size));
}

void GfxDeviceGLES::PairStereoConstantBuffers(const char* left, const char* right, const char* target, int size)
{
    if (size > 0)
        m_ConstantBuffers.SetVariants(NameID(left), NameID(right), NameID(target), uint32_t(size));
}

void GfxDeviceGLES::BindEyeConstants(int eye, bool switching)
{
    if (m_Initialized)
        m_ConstantBuffers.UploadAndBind(m_Api, eye, switching);
}

void GfxDeviceGLES::RegisterConstantBlock(int block, const char* shaderName, int size, const void* blockBytes)
{
    // There are two blocks, 0 and 1. The record index kept below is what the three upload methods
    // write through, so a block has to be registered before it is uploaded.
    if (block < 0 || block > 1 || size <= 0)
        return;
    m_StereoBlocks[block] = m_ConstantBuffers.AddOrUpdate(ConstantBuffersGLES::Key(NameID(shaderName), uint32_t(size)), blockBytes, uint32_t(size));
}

void GfxDeviceGLES::UploadBlock(int block, const void* blockBytes)
{
    if (block >= 0 && block <= 1)
        m_ConstantBuffers.SetData(m_StereoBlocks[block], 0, blockBytes, 1088);
}

void GfxDeviceGLES::UploadBlockMatrix(int block, int byteOffset, const Matrix4x4f& matrix)
{
    // 64 bytes are the sixteen floats of one matrix. Just that part of the record changes, and the
    // rest of the block keeps its values.
    if (block >= 0 && block <= 1 && byteOffset >= 0)
        m_ConstantBuffers.SetData(m_StereoBlocks[block], uint32_t(byteOffset), matrix.m_Data, 64);
}

void GfxDeviceGLES::UploadBlockVector(int block, int byteOffset, const Vector4f& vector)
{
    // 16 bytes are the four floats of one vector.
    if (block >= 0 && block <= 1 && byteOffset >= 0)
        m_ConstantBuffers.SetData(m_StereoBlocks[block], uint32_t(byteOffset), vector.GetPtr(), 16);
}

// ---------------------------------------------------------------- surfaces
RenderSurfaceBase* GfxDeviceGLES::GetActiveRenderColorSurface(int index)
{
    FrameBufferGLES* frameBuffer = GetFrameBuffer();
    // The first test keeps the index inside the array. The second, below, hides slots past the
    // active colour count, which may still hold pointers from an earlier set.
    if (frameBuffer == nullptr || index < 0 || index >= kMaxColorRenderTargets)
        return nullptr;
    const RenderTargetSetup& active = frameBuffer->GetActiveSet();
    return uint32_t(index) < active.colorCount ? active.color[index] : nullptr;
}

RenderSurfaceBase* GfxDeviceGLES::GetActiveRenderDepthSurface()
{
    FrameBufferGLES* frameBuffer = GetFrameBuffer();
    return frameBuffer != nullptr ? frameBuffer->GetActiveSet().depth : nullptr;
}

int GfxDeviceGLES::GetActiveRenderTargetCount()
{
    FrameBufferGLES* frameBuffer = GetFrameBuffer();
    return frameBuffer != nullptr ? int(frameBuffer->GetActiveSet().colorCount) : 0;
}

void GfxDeviceGLES::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    if (source == nullptr || destination == nullptr || !source->colorSurface || !destination->colorSurface)
    {
        TRELM_WARNING("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    const TextureGLES* texture = destination->textureID != 0 ? m_TextureIdMap.GetResource(destination->textureID) : nullptr;
    // The result is written into a texture, so a destination known just as a renderbuffer is
    // refused with a warning, as is a texture that has no GL name yet.
    if (texture == nullptr || texture->name == 0)
    {
        TRELM_WARNING("RenderTexture: Resolving NULL buffers.");
        return;
    }
    FrameBufferGLES* frameBuffer = GetFrameBuffer();
    if (frameBuffer == nullptr)
        return;
    frameBuffer->BeginPass(false);
    frameBuffer->ResolveInto(destination, source);
}

void GfxDeviceGLES::ResolveDepthIntoTexture(RenderSurfaceBase* source, RenderSurfaceBase* depth)
{
    FrameBufferGLES* frameBuffer = GetFrameBuffer();
    if (frameBuffer == nullptr || depth == nullptr)
        return;
    frameBuffer->BeginPass(false);
    frameBuffer->BlitDepthInto(source, depth);
}

void GfxDeviceGLES::GenerateMips(RenderSurfaceBase* surface)
{
    // A surface without a texture ID is a renderbuffer, which has no mipmaps. It and unknown
    // textures are passed over silently.
    const TextureGLES* texture = surface != nullptr && surface->textureID != 0 ? m_TextureIdMap.GetResource(surface->textureID) : nullptr;
    if (texture != nullptr && texture->name != 0)
        m_Api.GenerateMipmaps(texture->name, texture->target);
}

void GfxDeviceGLES::DiscardContents(RenderSurfaceBase* surface, uint32_t)
{
    if (FrameBufferGLES* frameBuffer = GetFrameBuffer())
        frameBuffer->MarkDiscard(surface);
}

void GfxDeviceGLES::MakeFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t name)
{
    if (FrameBufferGLES* frameBuffer = GetFrameBuffer())
        frameBuffer->Register(color, depth, name);
}

uint32_t GfxDeviceGLES::GetFramebuffer(const RenderSurfaceBase* color, const RenderSurfaceBase* depth) const
{
    FrameBufferGLES* frameBuffer = GetFrameBuffer();
    return frameBuffer != nullptr ? frameBuffer->Find(color, depth).name : 0;
}

// Removes the three places that can still hold a pointer to a dying surface. The current frame
// buffer drops it at once, those of other contexts queue it until they are current, and the
// back-buffer pointers are cleared one by one, so losing the colour surface keeps the depth one.
void GfxDeviceGLES::ForgetSurface(const RenderSurfaceBase* surface)
{
    if (FrameBufferGLES* frameBuffer = GetFrameBuffer())
        frameBuffer->ForgetSurface(surface);
    if (m_Contexts != nullptr)
        m_Contexts->ForgetSurfaceInOtherContexts(surface);
    RenderSurfaceBase* backColor = GetBackBufferColorSurface();
    RenderSurfaceBase* backDepth = GetBackBufferDepthSurface();
    SetBackBufferSurfacePointers(backColor == surface ? nullptr : backColor, backDepth == surface ? nullptr : backDepth);
}

bool GfxDeviceGLES::CreateColorSurface(RenderSurfaceBase* surface, int format, uint32_t)
{
    return surface != nullptr && CreateColorSurfaceGLES(*this, *static_cast<RenderSurfaceGLES*>(surface), uint32_t(format));
}

bool GfxDeviceGLES::CreateDepthSurface(RenderSurfaceBase* surface, int depthFormat, uint32_t)
{
    return surface != nullptr && CreateDepthSurfaceGLES(*this, *static_cast<RenderSurfaceGLES*>(surface), depthFormat);
}

void GfxDeviceGLES::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    // Comes before the destruction, because frame buffers find the surface's framebuffers by its
    // address, and a new surface could later be given the same one.
    ForgetSurface(surface);
    if (surface != nullptr)
        DestroyRenderSurfaceGLES(*this, *static_cast<RenderSurfaceGLES*>(surface));
}

void GfxDeviceGLES::SetTextureParams(TextureID texture, const void* settings)
{
    const TextureSamplerParams& params = *static_cast<const TextureSamplerParams*>(settings);
    // Dimensions outside 2 to 6 have no texture target here, so their settings are ignored before
    // any GL name is made.
    if (params.dimension < 2 || params.dimension > 6)
        return;
    TextureGLES* entry = m_TextureIdMap.GetEntry(texture);
    if (entry == nullptr)
        return;
    // Settings can arrive before the first upload. GL parameters need an existing texture, so its
    // name is made now, with the target its dimension calls for.
    if (entry->name == 0)
    {
        entry->name = m_Api.GenTexture();
        entry->target = TextureTargetForDimension(params.dimension);
    }
    // The parameters go to whatever is bound on the target, as the call below is given no texture
    // name.
    BindTextureOnUnit0(entry->name, entry->target);
    ApiGLES::SamplerSettingsGLES sampler;
    sampler.filter = params.filterMode;
    sampler.wrapS = params.wrapU;
    sampler.wrapT = params.wrapV;
    sampler.wrapR = params.wrapW;
    sampler.anisotropy = params.anisoLevel;
    sampler.mipBias = params.mipBias;
    sampler.hasMipmaps = params.hasMipMap;
    sampler.compareMode = params.samplingMode;
    // The sRGB decode stays as the texture's internal format made it.
    m_Api.ApplySamplerToTexture(entry->format, entry->target, sampler, 2);
}

void GfxDeviceGLES::DeleteTexture(TextureID texture)
{
    TextureGLES* entry = m_TextureIdMap.GetEntry(texture);
    if (entry == nullptr)
        return;
    uint32_t name = entry->name;
    if (name != 0)
    {
        // GL may hand out a deleted name again. If a cache still listed the old one as bound,
        // binding the new texture would be skipped, so the name is forgotten everywhere first.
        UnbindTexture(name);
        // A texture handed over from outside belongs to whoever made it and is left alive. The
        // image view below has no such flag and is deleted in either case.
        if ((entry->flags & kTextureGLESHandedOver) == 0)
            m_Api.DeleteTexture(name);
    }
    if (entry->imageView != 0)
    {
        UnbindTexture(entry->imageView);
        m_Api.DeleteTexture(entry->imageView);
    }
    m_TextureIdMap.RemoveResource(texture);
    m_SparseTextures.Forget(texture);
}

bool GfxDeviceGLES::AdoptTextureName(TextureGLES& entry, uintptr_t name, uint32_t target)
{
    // A name this context does not know would render into nothing, or into another texture.
    TRELM_ERROR_FAIL_COND_V(name == 0 || name > UINT32_MAX || !m_Api.IsTexture(GLuint(name)), false,
        "OpenGL ES: %llu is not a texture name of this context; the native texture is not registered", static_cast<unsigned long long>(name));
    // Handing over the same name again is not a replacement, so the texture must not be deleted:
    // the entry would then refer to a dead name.
    if (entry.name != 0 && entry.name != name)
    {
        UnbindTexture(entry.name);
        if ((entry.flags & kTextureGLESHandedOver) == 0)
            m_Api.DeleteTexture(entry.name);
    }
    if (entry.imageView != 0)
    {
        UnbindTexture(entry.imageView);
        m_Api.DeleteTexture(entry.imageView);
        entry.imageView = 0;
    }
    entry.name = GLuint(name);
    entry.target = target;
    // Marks the texture as not the device's own, which later keeps DeleteTexture and the next
    // adoption from deleting it.
    entry.flags |= kTextureGLESHandedOver;
    return true;
}

void GfxDeviceGLES::RegisterNativeTexture(TextureID texture, void* native, int dimension)
{
    const GLenum target = m_Api.QueryTextureTarget(dimension, GLuint(uintptr_t(native)));
    TRELM_ERROR_FAIL_COND(target == 0, "OpenGL ES: a native texture of dimension %d cannot be registered", dimension);
    TextureGLES* entry = m_TextureIdMap.GetEntry(texture);
    // The adoption works on a copy. If the name is refused, the entry in the map stays as it was,
    // with its old texture still usable.
    TextureGLES adopted = entry != nullptr ? *entry : TextureGLES();
    if (!AdoptTextureName(adopted, uintptr_t(native), target))
        return;
    // What GL was given for the engine's own texture says nothing of this one.
    TextureGLES fresh;
    fresh.name = adopted.name;
    fresh.target = adopted.target;
    fresh.flags = adopted.flags;
    m_TextureIdMap.SetResource(texture, fresh);
}

void GfxDeviceGLES::UnregisterNativeTexture(TextureID texture)
{
    if (const TextureGLES* entry = m_TextureIdMap.GetEntry(texture))
        if (entry->name != 0)
            UnbindTexture(entry->name);
    m_TextureIdMap.RemoveResource(texture);
}

namespace
{
    // The common path of the whole-texture uploads. size covers all the data, while sliceSize
    // covers one layer or face, and the two are equal for 2D and 3D textures. Without data it
    // returns before an entry or a GL name is made.
    void UploadWholeTexture(GfxDeviceGLES& device, TextureID texture, uint32_t target, uint32_t format, const void* data, size_t size,
        size_t sliceSize, int width, int height, int depth, int mipCount)
    {
        if (data == nullptr)
            return;
        TextureGLES* entry = device.GetTextureIdMap().GetOrCreateEntry(device.GetApi(), target, texture);
        if (entry != nullptr)
            CreateAndUploadTexture(device, *entry, format, data, size, sliceSize, width, height, depth, mipCount);
    }
}

void GfxDeviceGLES::UploadTexture2D(TextureID texture, int, const void* data, size_t size, int width, int height, int format, int mipCount, uint32_t, int)
{
    UploadWholeTexture(*this, texture, GL_TEXTURE_2D, uint32_t(format), data, size, size, width, height, 1, mipCount);
}

void GfxDeviceGLES::UploadTextureSubData2D(TextureID texture, const void* data, size_t size, int mip, int x, int y, int width, int height, int format, uint32_t)
{
    // Unlike the whole-texture path, this does not create an entry: a region can go only into a
    // texture that is already known.
    const TextureGLES* entry = m_TextureIdMap.GetResource(texture);
    if (entry != nullptr && data != nullptr)
        UploadTextureRegion2D(*this, *entry, uint32_t(format), data, size, mip, x, y, width, height);
}

void GfxDeviceGLES::UploadTextureCube(TextureID texture, const void* data, size_t size, size_t faceDataSize, int faceSize, int format, int mipCount, uint32_t)
{
    // Faces are square, so the face size serves as both width and height. The slice size is the
    // data of one face, and size that of all of them.
    UploadWholeTexture(*this, texture, GL_TEXTURE_CUBE_MAP, uint32_t(format), data, size, faceDataSize, faceSize, faceSize, 1, mipCount);
}

void GfxDeviceGLES::UploadTexture3D(TextureID texture, const void* data, size_t size, int width, int height, int depth, int format, int mipCount, uint32_t)
{
    UploadWholeTexture(*this, texture, GL_TEXTURE_3D, uint32_t(format), data, size, size, width, height, depth, mipCount);
}

// size: the bytes of one slice, as the texture classes pass it.
void GfxDeviceGLES::UploadTexture2DArray(TextureID texture, const void* data, size_t size, int width, int height, int depth, int format, int mipCount, uint32_t)
{
    // Four layers of 1024 bytes make 4096 in all. The product is formed in 64 bits, so on a
    // platform with a 32-bit size_t a total that does not fit is dropped instead of wrapping.
    const uint64_t total = uint64_t(size) * uint64_t(std::max(depth, 1));
    if (total > SIZE_MAX)
        return;
    UploadWholeTexture(*this, texture, GL_TEXTURE_2D_ARRAY, uint32_t(format), data, size_t(total), size, width, height, depth, mipCount);
}

// size: the bytes of one face, as the cube-map array passes it; the GL texture holds 6 x count
// layers. Nothing without cube-array support (ES 3.2).
void GfxDeviceGLES::UploadTextureCubeArray(TextureID texture, const void* data, size_t size, int faceSize, int count, int format, int mipCount, uint32_t)
{
    // GL counts the faces of a cube array as layers: two cubes are 12. A count below 1 is taken as
    // 1.
    const uint64_t layers = uint64_t(std::max(count, 1)) * 6;
    if (!GetGraphicsCaps().hasCubeArrayTextures || uint64_t(size) * layers > SIZE_MAX)
        return;
    UploadWholeTexture(*this, texture, GL_TEXTURE_CUBE_MAP_ARRAY, uint32_t(format), data, size_t(uint64_t(size) * layers), size, faceSize, faceSize, int(layers), mipCount);
}

namespace GfxDeviceGLESCopies
{
    // Both GL textures of a copy, or null (logged) when either is missing or their formats fall
    // in different block-size groups.
    bool FindCopyPair(const TextureIdMapGLES& map, TextureID source, TextureID destination, const TextureGLES*& src, const TextureGLES*& dst)
    {
        // Both outputs are written before the tests, so they may be null when the result is false
        // and must not be used then.
        src = map.GetResource(source);
        dst = map.GetResource(destination);
        if (src == nullptr || src->name == 0)
        {
            TRELM_ERROR("Graphics.CopyTexture could not find source GL texture object. Maybe it is a RenderTexture that is not created yet?");
            return false;
        }
        if (dst == nullptr || dst->name == 0)
        {
            TRELM_ERROR("Graphics.CopyTexture could not find destination GL texture object. Maybe it is a RenderTexture that is not created yet?");
            return false;
        }
        // The bytes per block are compared, not the formats, so two different formats can be
        // copied when their blocks have the same size.
        if (GetBlockSize(src->format) != GetBlockSize(dst->format))
        {
            TRELM_ERROR("Graphics.CopyTexture can only copy between same texture format groups (OpenGL internal formats: src=%i, blockSize=%i ; dst=%i, blockSize=%i)",
                int(src->internalFormat), GetBlockSize(src->format), int(dst->internalFormat), GetBlockSize(dst->format));
            return false;
        }
        return true;
    }

    ApiGLES::TextureCopyGLES At(const TextureGLES& texture, int mip, int x, int y, int z) { return {texture.name, texture.target, mip, x, y, z}; }
}

void GfxDeviceGLES::CopyTexture(TextureID source, TextureID destination)
{
    const TextureGLES* src;
    const TextureGLES* dst;
    if (!GfxDeviceGLESCopies::FindCopyPair(m_TextureIdMap, source, destination, src, dst))
        return;
    // A 3-D destination takes the source's depth as one block; others one layer per slice.
    const bool volume = dst->target == GL_TEXTURE_3D;
    // An array of 6 layers is passed as depth 1 and 6 layers, and a volume of depth 16 as depth 16
    // and 1 layer. The sizes and the mip count come from the source.
    GetApi().CopyTextureImage(GfxDeviceGLESCopies::At(*src, 0, 0, 0, 0), GfxDeviceGLESCopies::At(*dst, 0, 0, 0, 0), src->width, src->height,
        volume ? src->depth : 1, volume ? 1 : src->depth, src->mipCount);
}

// arguments: source id, element, mip, mip count, destination id, element, mip, mip count.
void GfxDeviceGLES::CopyTextureElement(const int32_t (&arguments)[8])
{
    const TextureGLES* src;
    const TextureGLES* dst;
    if (!GfxDeviceGLESCopies::FindCopyPair(m_TextureIdMap, TextureID(arguments[0]), TextureID(arguments[4]), src, dst))
        return;
    const int mip = arguments[2];
    // One mip of one element is copied. Its size is halved per mip and kept at 1 or more: a 256 x
    // 64 source at mip 7 copies 2 x 1, since 64 >> 7 is 0.
    GetApi().CopyTextureImage(GfxDeviceGLESCopies::At(*src, mip, 0, 0, arguments[1]), GfxDeviceGLESCopies::At(*dst, arguments[6], 0, 0, arguments[5]),
        std::max(src->width >> mip, 1), std::max(src->height >> mip, 1), 1, 1, 1);
}

// arguments: source id, element, mip, mip count, x, y, z, width, height, depth, destination id,
// element, mip, mip count, x, y, z.
void GfxDeviceGLES::CopyTextureRegion(const int32_t (&arguments)[17])
{
    const TextureGLES* src;
    const TextureGLES* dst;
    if (!GfxDeviceGLESCopies::FindCopyPair(m_TextureIdMap, TextureID(arguments[0]), TextureID(arguments[10]), src, dst))
        return;
    // Element and z are added, as array layers and volume slices use the same coordinate: element
    // 3 with z 2 reads layer 5. A depth of 0 still copies one slice.
    GetApi().CopyTextureImage(GfxDeviceGLESCopies::At(*src, arguments[2], arguments[4], arguments[5], arguments[1] + arguments[6]),
        GfxDeviceGLESCopies::At(*dst, arguments[12], arguments[14], arguments[15], arguments[11] + arguments[16]), arguments[7], arguments[8],
        std::max(arguments[9], 1), 1, 1);
}

void GfxDeviceGLES::SetTextureName(TextureID texture, const char* name)
{
    if (const TextureGLES* entry = m_TextureIdMap.GetResource(texture))
        GetApi().ObjectLabel(kLabelTexture, entry->name, name);
}

void GfxDeviceGLES::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    constexpr uint32_t kNoLabelFlag = 0x40;
    if (surface == nullptr || !GetGraphicsCaps().gles.hasDebugLabel || (surface->flags & kNoLabelFlag) != 0)
        return;
    // Without a texture ID the storage is a renderbuffer, which GL labels under another object
    // type. With one, the label goes to the texture's GL name.
    if (surface->textureID == 0)
        GetApi().ObjectLabel(kLabelRenderbuffer, static_cast<RenderSurfaceGLES*>(surface)->buffer, name);
    else if (const TextureGLES* entry = m_TextureIdMap.GetResource(surface->textureID))
        GetApi().ObjectLabel(kLabelTexture, entry->name, name);
}

void GfxDeviceGLES::SetBufferName(GfxBuffer* buffer, const char* name)
{
    // The pointer carries a GL name and is cast back here. It is null when the buffer has no
    // storage yet, and then there is nothing to label.
    if (void* native = GetNativeBufferPointer(buffer))
        GetApi().ObjectLabel(kLabelBuffer, GLuint(reinterpret_cast<uintptr_t>(native)), name);
}

void* GfxDeviceGLES::GetNativeTexturePointer(TextureID texture)
{
    const TextureGLES* entry = m_TextureIdMap.GetResource(texture);
    // The GL name is stored in the pointer's bits and is no address, so it must not be
    // dereferenced. A known texture whose name is still 0 also gives null.
    return entry != nullptr ? reinterpret_cast<void*>(uintptr_t(entry->name)) : nullptr;
}

void* GfxDeviceGLES::GetNativeBufferPointer(GfxBuffer* buffer)
{
    const DataBufferGLES* data = buffer != nullptr ? static_cast<BufferGLES*>(buffer)->GetDataBuffer() : nullptr;
    // The name is that of the pool buffer in use now, so it has to be asked for again after that
    // buffer has been replaced.
    return data != nullptr ? reinterpret_cast<void*>(uintptr_t(data->GetName())) : nullptr;
}

namespace GfxDeviceGLESPluginUpdates
{
    // Byte offsets in the texture-update record of the first and the second version; the
    // plug-in sees the record from byte 8.
    struct RecordLayout
    {
        size_t texture, format, width, height, bytesPerPixel;
        int beginEvent, endEvent;
    };
    // Offsets count from the start of the whole record. The plug-in's view starts 8 bytes later,
    // so it finds the texture ID at byte 12 in the first version and at byte 8 in the second. The
    // last two numbers are the begin and end events.
    constexpr RecordLayout kFirst = {20, 24, 28, 32, 36, 7, 8};
    constexpr RecordLayout kSecond = {16, 28, 32, 36, 40, 9, 10};
    constexpr size_t kDataOffset = 8;

    template<class T>
    T Read(const uint8_t* record, size_t offset)
    {
        T value;
        // Copied byte by byte because the record is raw memory: reading through a cast pointer
        // would break the aliasing rules and could be misaligned.
        std::memcpy(&value, record + offset, sizeof(value));
        return value;
    }

    template<class T>
    void Write(uint8_t* record, size_t offset, T value)
    {
        std::memcpy(record + offset, &value, sizeof(value));
    }
}

void GfxDeviceGLES::IssuePluginCustomTextureUpdate(GfxPluginCallback callback, const void* parameters)
{
    using namespace GfxDeviceGLESPluginUpdates;
    if (callback == nullptr || parameters == nullptr)
        return;
    // The plug-in writes the record it is given.
    uint8_t* record = static_cast<uint8_t*>(const_cast<void*>(parameters));
    // The record's first byte selects the layout: 0 is the first version, and any other value is
    // read as the second.
    const RecordLayout& layout = record[0] == 0 ? kFirst : kSecond;
    const TextureGLES* entry = m_TextureIdMap.GetResource(Read<uint32_t>(record, layout.texture));
    if (entry == nullptr)
        return;
    // The plug-in gets the texture's format and size before the begin event, so it can decide how
    // much to produce.
    Write<uint32_t>(record, layout.format, entry->format);
    Write<uint32_t>(record, layout.width, uint32_t(entry->width));
    Write<uint32_t>(record, layout.height, uint32_t(entry->height));
    Write<uint32_t>(record, layout.bytesPerPixel, uint32_t(GetBlockSize(entry->format)));
    // Cleared before the event, so a pointer found afterwards was set by the plug-in. Null then
    // means that there is nothing to upload.
    Write<void*>(record, kDataOffset, nullptr);
    callback(layout.beginEvent, record + kDataOffset);
    const void* data = Read<void*>(record, kDataOffset);
    if (data != nullptr)
    {
        // Read again after the callback, because the plug-in may have changed the size.
        const int width = int(Read<uint32_t>(record, layout.width));
        const int height = int(Read<uint32_t>(record, layout.height));
        // Counted in 64 bits, with negative sizes taken as 0: 1024 x 1024 at 4 bytes is 4194304. A
        // total above INT32_MAX would not fit GL's size type and is not uploaded.
        const uint64_t size = uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0)) * uint64_t(Read<uint32_t>(record, layout.bytesPerPixel));
        if (size <= uint64_t(INT32_MAX))
            GetApi().UploadTextureLevel(entry->name, entry->target, 0, entry->format, 0, width, height, 1, GLsizei(size), data);
    }
    // Sent even if no data came or it was too large, so the plug-in can release what it prepared
    // in the begin event.
    callback(layout.endEvent, record + kDataOffset);
}

void GfxDeviceGLES::DestroyRenderSurface(RenderSurfaceBase** surface)
{
    if (surface == nullptr || *surface == nullptr)
        return;
    // The frame buffers and back-buffer pointers drop the surface while its address is still
    // valid.
    ForgetSurface(*surface);
    // Display records, made by the display layer with TRELM_NEW around storage it owns; the
    // device's own surfaces (AllocRenderSurface) go through ReleaseRenderSurfaceData instead.
    TRELM_DELETE(static_cast<RenderSurfaceGLES*>(*surface), kMemGfxDevice);
    *surface = nullptr;
}

void GfxDeviceGLES::SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (FrameBufferGLES* frameBuffer = GetFrameBuffer())
    {
        // If this pair was registered earlier through MakeFramebuffer, its name is found here and
        // becomes the default framebuffer.
        const GLObjectRef registered = frameBuffer->Find(color, depth);
        frameBuffer->SetupDefault(color, depth, registered.name);
    }
    SetBackBufferSurfacePointers(color, depth);
    // The mark is read by SetRenderTargetsImpl, which allows display-limited sRGB writing just for
    // such surfaces.
    if (color != nullptr)
        color->backBuffer = true;
    if (depth != nullptr)
        depth->backBuffer = true;
}

void GfxDeviceGLES::SetRenderTargetsImpl(const RenderTargetSetup& setup)
{
    FrameBufferGLES* frameBuffer = GetFrameBuffer();
    if (frameBuffer == nullptr)
        return;
    const RenderTargetSetup& active = frameBuffer->GetActiveSet();
    // This refers to the frame buffer's live set, so the comparison has to be finished before
    // SetRenderTargets changes it below.
    bool same = active.colorCount == setup.colorCount && active.depth == setup.depth && active.mipLevel == setup.mipLevel &&
                active.cubeFace == setup.cubeFace && active.slice == setup.slice;
    for (uint32_t i = 0; same && i < setup.colorCount && i < uint32_t(kMaxColorRenderTargets); ++i)
        same = active.color[i] == setup.color[i];
    // An unchanged set costs nothing, unless the caller asks for it to be bound now: the same set
    // may have been recorded earlier without being bound in GL.
    if (same && (setup.flags & kRenderTargetFlagApplyNow) == 0)
        return;
    ++GetFrameStatsForUpdate().renderTargetChanges;
    frameBuffer->SetRenderTargets(setup);
    if ((setup.flags & kRenderTargetFlagApplyNow) != 0)
        frameBuffer->BeginPass(false);
    if (GetGraphicsCaps().gles.srgbWriteOnlyToDisplay)
    {
        const RenderSurfaceBase* first = setup.colorCount > 0 ? setup.color[0] : nullptr;
        // An off-screen first colour target blocks the conversion. A back buffer, or no colour
        // target at all, lifts the block.
        m_State.srgbBlocked = first != nullptr && !first->backBuffer ? 1 : 0;
        UpdateFramebufferSRGB();
    }
    // The viewport becomes the full size of the first colour target, or of the depth surface when
    // there is no colour. With neither, the earlier viewport stays.
    const RenderSurfaceBase* sized = setup.colorCount > 0 && setup.color[0] != nullptr ? setup.color[0] : setup.depth;
    if (sized != nullptr)
    {
        m_State.viewport = {0, 0, sized->width, sized->height};
        SetCurrentRect(m_State.viewport);
    }
}

// ---------------------------------------------------------------- frames
bool GfxDeviceGLES::IsRenderingSupported()
{
    return true;
}

void GfxDeviceGLES::BeginFrame()
{
    SetInsideFrame(true);
    MarkStereoStateDirty();
    // Before the display layer has supplied surfaces there is nothing to bind, and the targets are
    // left as they are.
    if (GetBackBufferColorSurface() == nullptr)
        return;
    RenderTargetSetup setup;
    setup.color[0] = GetBackBufferColorSurface();
    setup.colorCount = 1;
    setup.depth = GetBackBufferDepthSurface();
    // Bound at once: the display layer draws with GL of its own in the frame.
    setup.flags = kRenderTargetFlagApplyNow;
    SetRenderTargets(setup);
}

void GfxDeviceGLES::EndFrame()
{
    // Depth and stencil are not shown, so a tiled GPU can be told not to write them back to
    // memory. This happens before the frame is presented.
    if (FrameBufferGLES* frameBuffer = GetFrameBuffer())
        frameBuffer->DiscardDepthStencilOnPresent(true, GetGraphicsCaps().gles.useSeparateStencilDiscard);
    DataBuffersGLES::Get().OnFrameEnd();
    SetInsideFrame(false);
    MarkStereoStateDirty();
}

void GfxDeviceGLES::PresentFrame()
{
    FrameBufferGLES* frameBuffer = GetFrameBuffer();
    if (GetGraphicsCaps().gles.clearBackBufferBeforePresent && frameBuffer != nullptr)
    {
        const GLObjectRef framebuffer = frameBuffer->GetDefaultFramebuffer();
        m_Api.BindFramebuffer(kFramebufferDraw, framebuffer.name, framebuffer.context);
        const float black[4] = {0, 0, 0, 1};
        m_Api.Clear(GL_COLOR_BUFFER_BIT, black, false, 0.0f, 0);
    }
    // The hook is optional. Without it nothing is swapped here.
    if (GetGfxDevicePlatformHooks().presentFrame != nullptr)
        GetGfxDevicePlatformHooks().presentFrame();
}

bool GfxDeviceGLES::IsValidState()
{
    return IsRenderingSupported();
}

bool GfxDeviceGLES::HandleInvalidState()
{
    // The platform here always reports a usable device whose context was not lost.
    InvalidateState();
    return true;
}

void GfxDeviceGLES::FlushGPU() { m_Api.Submit(0); }
void GfxDeviceGLES::FinishGPU() { m_Api.Submit(1); }

void GfxDeviceGLES::AcquireThreadOwnership()
{
    GfxDevice::AcquireThreadOwnership();
    const GfxDevicePlatformHooks& platform = GetGfxDevicePlatformHooks();
    if (platform.makeMainContextCurrent != nullptr)
        platform.makeMainContextCurrent();
    void* context = platform.currentContext != nullptr ? platform.currentContext() : nullptr;
    // Taken and cleared in one go, so the shortcut below is good for one hand-over: a later
    // acquire without a release goes through SetCurrentContext.
    const GLContextHandle released = m_ReleasedContext;
    m_ReleasedContext = kNoActiveContext;
    // The context this device let go of comes back with its GL state whole (the state lives in
    // the context, not the thread): the caches still hold, and the states, programs and targets
    // set before the hand-over stay set. Reset only for another context.
    if (context != nullptr && reinterpret_cast<GLContextHandle>(context) == released && m_Initialized)
    {
        // The release set the active context to none. Putting it back makes a later
        // SetCurrentContext with this handle a no-op.
        m_ActiveContext = released;
        m_PendingMips.Generate(m_Api, m_TextureIdMap);
        return;
    }
    SetCurrentContext(context);
}

void GfxDeviceGLES::ReleaseThreadOwnership()
{
    // Queued commands are submitted while the context is still current. After the hook below, GL
    // calls from this thread would have no context.
    if (m_Initialized && IsValidState())
        m_Api.Submit(0);
    const GfxDevicePlatformHooks& platform = GetGfxDevicePlatformHooks();
    if (platform.clearCurrentContext != nullptr)
        platform.clearCurrentContext();
    // Remembered before the active handle is cleared, as the next acquire compares against it.
    m_ReleasedContext = m_ActiveContext;
    m_ActiveContext = kNoActiveContext;
    GfxDevice::ReleaseThreadOwnership();
}

// ---------------------------------------------------------------- bindings
void GfxDeviceGLES::BindFramebuffer(uint32_t target, uint32_t name)
{
    const GLContextHandle context = m_Api.GetContext();
    // GL_FRAMEBUFFER stands for both bindings, so it passes this test and the next one. The draw
    // and read targets pass one each.
    if (target == GL_FRAMEBUFFER || target == GL_DRAW_FRAMEBUFFER)
        m_Api.BindFramebuffer(kFramebufferDraw, name, context);
    if (target == GL_FRAMEBUFFER || target == GL_READ_FRAMEBUFFER)
        m_Api.BindFramebuffer(kFramebufferRead, name, context);
}

uint32_t GfxDeviceGLES::GetBoundFramebuffer(uint32_t target) const
{
    // GL_FRAMEBUFFER is answered with the draw binding, as is every target other than the read
    // one.
    return m_Api.GetFramebufferBinding(target == GL_READ_FRAMEBUFFER ? kFramebufferRead : kFramebufferDraw).name;
}

void GfxDeviceGLES::SetCurrentContext(void* context)
{
    const GLContextHandle handle = context != nullptr ? reinterpret_cast<GLContextHandle>(context) : kNoGLContext;
    // Activating a context resets its GL state, so a repeated call with the active one is stopped
    // here.
    if (handle == m_ActiveContext)
        return;
    // Losing the context just clears the handle. The caches are left alone, and they are reset
    // when a context is next activated.
    if (handle == kNoGLContext)
    {
        m_ActiveContext = kNoActiveContext;
        return;
    }
    ActivateGraphicsContext(handle);
}

void GfxDeviceGLES::BindTexture2D(int unit, uint32_t name)
{
    // The sampler already on the unit is passed back in, so that just the texture changes.
    m_State.SetTexture(unit, name, GL_TEXTURE_2D, m_State.GetUnit(unit < 0 ? 0 : unit % DeviceStateGLES::kTextureUnits).sampler);
}

void GfxDeviceGLES::BindTextureOnUnit0(uint32_t name, uint32_t target)
{
    m_State.SetTexture(0, name, target, 0xFFFFFFFFu);
}

void GfxDeviceGLES::UnbindTexture(uint32_t name)
{
    // Both the API's binding cache and m_State's units remember textures. Clearing one alone would
    // let the other still take the name for bound.
    m_Api.UnbindTextureEverywhere(name);
    m_State.ForgetTexture(name);
}

void GfxDeviceGLES::UseProgram(uint32_t name)
{
    m_State.SetProgram(name, false, 0, 0);
}

void GfxDeviceGLES::BindBuffer(uint32_t target, uint32_t name)
{
    // The element array binding is part of the vertex array object, which is why it has a call of
    // its own. Other targets are ignored.
    if (target == GL_ARRAY_BUFFER)
        m_Api.BindBuffer(name, kBufferTargetArray);
    else if (target == GL_ELEMENT_ARRAY_BUFFER)
        m_Api.BindElementArrayBuffer(name);
}

uint32_t GfxDeviceGLES::GetUsedProgram() const
{
    return m_Api.GetCaches().program;
}

uint32_t GfxDeviceGLES::GetBoundBuffer(uint32_t target) const
{
    const BufferTargetGLES index = target == GL_ELEMENT_ARRAY_BUFFER ? kBufferTargetElementArray : kBufferTargetArray;
    // Only these two targets are tracked. For any other the index above is meaningless, so 0 is
    // returned before it is used.
    if (target != GL_ARRAY_BUFFER && target != GL_ELEMENT_ARRAY_BUFFER)
        return 0;
    // After a reset the caches mark the bindings unknown while GL holds 0.
    const uint32_t name = m_Api.GetCaches().buffers[index];
    return name == kDeletedGLName ? 0 : name;
}

GfxDeviceGLES* GetGfxDeviceGLES()
{
    // The renderer is checked before the casts below, since static_cast does not test that the
    // device really is of this class.
    if (!IsGfxDeviceValid() || !IsGfxRendererGLES(GetGfxDevice().GetRenderer()))
        return nullptr;
    // A client copies the renderer of the device behind it: that one is the OpenGL ES device.
    if (dynamic_cast<GfxDeviceClient*>(&GetGfxDevice()) != nullptr)
    {
        // The client forwards to a backend on another thread. The backend is checked in the same
        // way and can be missing, which gives null.
        GfxDevice* backend = GetBackendDevice();
        return backend != nullptr && IsGfxRendererGLES(backend->GetRenderer()) ? static_cast<GfxDeviceGLES*>(backend) : nullptr;
    }
    return static_cast<GfxDeviceGLES*>(&GetGfxDevice());
}

// ---------------------------------------------------------------- display surfaces
namespace
{
    // A display buffer's size and sample count, as both kinds of surface take it.
    void TakeDescription(RenderSurfaceGLES& gles, const DisplayBufferDesc& desc)
    {
        // The scaled size starts out equal to the real one.
        gles.width = gles.scaledWidth = desc.width;
        gles.height = gles.scaledHeight = desc.height;
        gles.depth = desc.depth;
        // 0 and negative counts mean no multisampling, which is stored as one sample.
        gles.samples = desc.samples < 1 ? 1 : desc.samples;
        gles.backBuffer = desc.backBuffer != 0;
    }
}

RenderSurfaceBase* UpdateRenderSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceBase* surface, bool isColor, int dimension,
    uint32_t textureID, uint32_t renderbuffer, uint32_t format, uint32_t flags, const DisplayBufferDesc& desc)
{
    RenderSurfaceGLES* gles = static_cast<RenderSurfaceGLES*>(surface);
    // With no surface given a new one is made, otherwise the given one is refilled in place and
    // its address stays valid for whoever holds it.
    if (gles == nullptr)
        gles = TRELM_NEW(RenderSurfaceGLES, kMemGfxDevice)();
    if (gles == nullptr)
        return nullptr;
    gles->colorSurface = isColor;
    gles->dimension = dimension;
    gles->textureID = textureID;
    gles->buffer = renderbuffer;
    gles->format = format;
    // The graphics format GL's internal format stands for (RGBA8 UNorm when none matches).
    gles->graphicsFormat = device.GetApi().GetTranslation().FormatFromInternalFormat(format);
    gles->flags = flags;
    TakeDescription(*gles, desc);
    // Comes after the description is taken, which sets the raw count. A request for 8 on a device
    // with a limit of 4 gives 4, and a limit of 0 is treated as 1.
    gles->samples = std::min(gles->samples, std::max(1, GetGraphicsCaps().gles.maxAASamples));
    return gles;
}

RenderSurfaceBase* CreateRenderSurfaceGLES(GfxDeviceGLES& device, bool isColor, int dimension, uint32_t textureID,
    uint32_t renderbuffer, uint32_t format, uint32_t flags, const DisplayBufferDesc& desc)
{
    return UpdateRenderSurfaceGLES(device, nullptr, isColor, dimension, textureID, renderbuffer, format, flags, desc);
}

RenderSurfaceBase* CreateNativelessRenderSurfaceGLES(bool isColor, const DisplayBufferDesc& desc)
{
    RenderSurfaceGLES* gles = TRELM_NEW(RenderSurfaceGLES, kMemGfxDevice)();
    if (gles == nullptr)
        return nullptr;
    gles->colorSurface = isColor;
    // Tells the device that nothing stands behind this surface: SetBlendState then masks out
    // colour writes and SetDepthState uses the default state.
    gles->flags = kSurfaceNoNativeStorage;
    TakeDescription(*gles, desc);
    return gles;
}

uint32_t RegisterTextureGLES(RenderSurfaceBase* surface, uint32_t name)
{
    GfxDeviceGLES* device = GetGfxDeviceGLES();
    if (device == nullptr)
        return 0;
    // A surface that already has an ID keeps it, so registering again replaces the texture behind
    // that ID. A new ID is taken just for a real GL name, so name 0 without an earlier ID returns
    // 0.
    uint32_t textureID = surface != nullptr ? surface->textureID : 0;
    if (textureID == 0 && name != 0)
        textureID = device->AllocateDeviceTextureID();
    if (surface != nullptr)
        surface->textureID = textureID;
    if (textureID != 0)
    {
        TextureGLES texture;
        texture.name = name;
        texture.target = GL_TEXTURE_2D;
        // A null surface stays null through the cast. The texture is then registered with its name
        // and target alone.
        if (const RenderSurfaceGLES* gles = static_cast<const RenderSurfaceGLES*>(surface))
        {
            texture.format = gles->graphicsFormat != 0 ? gles->graphicsFormat : 8;
            texture.width = gles->width;
            texture.height = gles->height;
        }
        // Replaces the whole record for this ID, so whatever was stored there earlier is gone.
        device->GetTextureIdMap().SetResource(textureID, texture);
    }
    return textureID;
}
