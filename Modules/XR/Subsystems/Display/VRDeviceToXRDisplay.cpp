/*
 * Answers the VR device shim's function slots out of an XR display's main frame. Install writes
 * each entry of kOverrides into the shim with the display as user data, and Uninstall resets the
 * same slots. Most slot functions only read the frame: they select a render pass or its parameters
 * for an eye and turn them into matrices, viewports, textures or sizes. The layer functions
 * instead write the hints that the plug-in reads. The installed display and the splash are
 * file-wide state, so one display is served at a time.
 */
#include "Modules/XR/Subsystems/Display/VRDeviceToXRDisplay.h"

#include "Modules/XR/Stats/XRStats.h"
#include "Modules/XR/Subsystems/Display/XRDisplaySubsystem.h"
#include "Modules/XR/Subsystems/Input/Public/XRInputTrackingFacade.h"
#include "Modules/XR/VRDeviceShim.h"
#include "Modules/XR/XRFrameHooks.h"
#include "Modules/XR/XRSplashScreen.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/ImageFilters.h"
#include "Runtime/Rendering/Cameras/ScreenManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Interfaces/VRCompositorLayerRecords.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Logging/LogTiers.h"
#define TRELM_LOG_SOURCE "Modules/XR/Subsystems/Display/VRDeviceToXRDisplay"

namespace VRDeviceToXRDisplay
{
namespace
{

    // Nodes 0 and 1 are read from the frame's eye parameters; this one is computed as the middle
    // of the two.
    constexpr int kCenterEyeNode = 2;

    // The display whose functions are in the shim, or null. Uninstall compares against it, so a
    // call for another display changes nothing.
    XRDisplaySubsystem* s_Installed = nullptr;
    // The splash the device's splash slots show while the display runs. Its update may stop the
    // display (a scene it loads): the splash is then destroyed when the update returns.
    XRSplashScreen* s_Splash = nullptr;
    // True only while the splash's Update is on the stack. A destruction asked for in that time is
    // noted in s_SplashDestroyPending and carried out by UpdateSplash.
    bool s_SplashUpdating = false;
    bool s_SplashDestroyPending = false;

    void DestroySplash()
    {
        if (s_SplashUpdating)
        {
            // Deleting here would free the object whose Update is still running.
            s_SplashDestroyPending = true;
            return;
        }
        TRELM_DELETE(s_Splash, kMemVR);
        s_Splash = nullptr;
    }

    const XRDisplaySubsystem& Display(void* userData) { return *static_cast<const XRDisplaySubsystem*>(userData); }
    const XRNextFrame& Frame(const XRDisplaySubsystem& display) { return display.GetMainFrame().frame; }

    // Stands in for an eye index outside the pass array. It is static because callers keep the
    // reference.
    const XRRenderPass& ZeroPass()
    {
        static const XRRenderPass zero = {};
        return zero;
    }

    // In single pass, eyes 0 and 1 share pass 0; otherwise the eye is the pass index. With two
    // passes, eye 1 gives renderPasses[1].
    const XRRenderPass& SelectPass(const XRDisplaySubsystem& display, int32_t eye)
    {
        const XRNextFrame& frame = Frame(display);
        if (ComputeStereoFlags(display).singlePass && eye <= 1)
            return frame.renderPasses[0];
        // The bound is the array's capacity, not the frame's renderPassCount, so an index between
        // the two yields that record as it stands.
        return eye >= 0 && eye < kXRMaxRenderPasses ? frame.renderPasses[eye] : ZeroPass();
    }

    // The eye picks the parameters inside pass 0 in single pass, and the pass itself otherwise.
    // Eye 1 is renderPasses[0].renderParams[1] in the first case and
    // renderPasses[1].renderParams[0] in the second.
    const XRRenderParams& SelectParams(const XRDisplaySubsystem& display, int32_t eye)
    {
        const XRNextFrame& frame = Frame(display);
        if (ComputeStereoFlags(display).singlePass && eye <= 1)
            return frame.renderPasses[0].renderParams[eye < 0 ? 0 : eye];
        return SelectPass(display, eye).renderParams[0];
    }

    Rectf EyeViewport(const XRRenderParams& params)
    {
        const float* v = params.viewport;
        // Written as negated comparisons so that NaN sizes also give the full rectangle, as do the
        // zeros of an unfilled record.
        if (!(v[2] > 0.00001f) || !(v[3] > 0.00001f))
            return Rectf(0.0f, 0.0f, 1.0f, 1.0f);
        return Rectf(v[0], v[1], v[2], v[3]);
    }

    RenderTexture* PassTexture(const XRDisplaySubsystem& display, const XRRenderPass& pass)
    {
        return display.GetTextures().GetTexture(pass.textureId);
    }

    RenderTexture* FirstTexture(const XRDisplaySubsystem& display)
    {
        return PassTexture(display, Frame(display).renderPasses[0]);
    }

    // With one pass there is no second culling index to compare, so the count alone decides.
    bool SharesCulling(const XRNextFrame& frame)
    {
        return frame.renderPasses[0].cullingPassIndex == frame.renderPasses[1].cullingPassIndex || frame.renderPassCount == 1;
    }

    Quaternionf NormalizeOrIdentity(const Quaternionf& q)
    {
        // A zeroed pose has a zero quaternion, which cannot be normalised. It becomes identity, as
        // does one with a non-finite length, instead of spreading NaN into the matrices.
        const float squared = Dot(q, q);
        return squared > 1e-30f && std::isfinite(squared) ? q * (1.0f / std::sqrt(squared)) : Quaternionf::identity;
    }

    Vector3f PositionOf(const XRPose& pose) { return Vector3f(pose.position[0], pose.position[1], pose.position[2]); }
    Quaternionf RotationOf(const XRPose& pose) { return Quaternionf(pose.rotation[0], pose.rotation[1], pose.rotation[2], pose.rotation[3]); }

    // The pose in tracking space, in the camera's world frame, as a view matrix (third row
    // negated: the camera looks down -z).
    Matrix4x4f ViewMatrix(const XRDisplaySubsystem& display, const Camera& camera, const XRPose& pose)
    {
        Vector3f position = PositionOf(pose);
        Quaternionf rotation = RotationOf(pose);
        // Poses outside tracking space are relative to the centre eye and are composed with its
        // tracked pose. With the centre at (0, 1.6, 0) and no rotation, an eye at (-0.03, 0, 0)
        // ends at (-0.03, 1.6, 0).
        if (!display.ArePosesInTrackingSpace())
        {
            const XRInputTrackingFacade& tracking = XRInputTrackingFacade::Get();
            const Vector3f centerPosition = tracking.GetLocalPosition(kCenterEyeNode);
            const Quaternionf centerRotation = tracking.GetLocalRotation(kCenterEyeNode);
            position = centerPosition + RotateVectorByQuat(centerRotation, position);
            rotation = NormalizeOrIdentity(centerRotation * rotation);
        }
        // The matrix applies the camera object's scale to the position, while the rotation is
        // taken separately, so the view matrix itself carries no scale. Without a transform the
        // pose stays in tracking space.
        if (Transform* transform = camera.GetGameObjectPtr() != nullptr ? camera.GetGameObject().GetTransformPtr() : nullptr)
        {
            Matrix4x4f world;
            transform->GetLocalToWorldMatrix(world);
            position = world.MultiplyPoint3x4(position);
            rotation = NormalizeOrIdentity(transform->GetRotation() * rotation);
        }
        Matrix4x4f view;
        view.SetTRInverse(position, rotation);
        // A point 5 units ahead has z = 5 after the inverse and -5 after this.
        for (int column = 0; column < 4; ++column)
            view.Get(2, column) = -view.Get(2, column);
        return view;
    }

    // The overrides, in slot order.
    bool IsActive(void*) { return true; }

    void BeginEye(void* userData, Camera& camera, int32_t eye, int32_t)
    {
        if (IsGfxDeviceValid())
            GetGfxDevice().SetStereoActiveEye(eye);
        const Rectf rect = EyeViewport(SelectParams(Display(userData), eye));
        const bool full = std::fabs(rect.x) <= 0.000001f && std::fabs(rect.y) <= 0.000001f && std::fabs(rect.width - 1.0f) <= 0.000001f &&
                          std::fabs(rect.height - 1.0f) <= 0.000001f;
        // A full viewport is not written, so the camera keeps the rectangle it already has.
        if (!full)
            camera.SetNormalizedViewportRect(rect);
    }

    bool DefaultFalseA(void*) { return true; }

    // The exact opposite of SharesCulling: true when there is more than one pass and the first two
    // name different culling passes.
    bool DefaultFalseB(void* userData)
    {
        const XRNextFrame& frame = Frame(Display(userData));
        return frame.renderPassCount != 1 && frame.renderPasses[0].cullingPassIndex != frame.renderPasses[1].cullingPassIndex;
    }

    bool AreEyeTexturesAllowed(void* userData) { return FirstTexture(Display(userData)) != nullptr; }

    Matrix4x4f GetEyeViewMatrix(void* userData, const Camera& camera, int32_t eye)
    {
        return ViewMatrix(Display(userData), camera, SelectParams(Display(userData), eye).pose);
    }

    Matrix4x4f GetEyeProjectionMatrix(void* userData, const Camera& camera, int32_t eye)
    {
        // The clip planes come from the camera on each call; the frame supplies only the
        // projection's shape.
        return XRProjection::ToMatrix(SelectParams(Display(userData), eye).projection, camera.GetNear(), camera.GetFar());
    }

    bool GetCullingParameters(void* userData, const Camera& camera, Matrix4x4f* outView, Matrix4x4f* outProjection, float* outSeparation)
    {
        const XRDisplaySubsystem& display = Display(userData);
        const XRNextFrame& frame = Frame(display);
        static const XRCullingPass kZero = {};
        const int32_t index = frame.renderPasses[0].cullingPassIndex;
        // The index comes from the frame, so one outside the array falls back to a zeroed culling
        // pass instead of reading past the end. Only the first render pass's culling pass is
        // reported.
        const XRCullingPass& pass = index >= 0 && index < kXRMaxCullingPasses ? frame.cullingPasses[index] : kZero;
        if (outView != nullptr)
            *outView = ViewMatrix(display, camera, pass.pose);
        if (outProjection != nullptr)
            *outProjection = XRProjection::ToMatrix(pass.projection, camera.GetNear(), camera.GetFar());
        if (outSeparation != nullptr)
            *outSeparation = pass.separation;
        return true;
    }

    bool OwnsPresentPacing(void*) { return true; }
    bool OwnsPresent(void* userData) { return (Display(userData).GetMainFrame().caps.flags2 & 1) != 0; }

    float GetEyeAspect(void* userData, const Rectf&, int32_t, int32_t)
    {
        const RenderTexture* texture = FirstTexture(Display(userData));
        // No texture or a zero height answers 0 instead of dividing. A 1440 x 1600 texture gives
        // 0.9.
        if (texture == nullptr || texture->GetDataHeight() == 0)
            return 0.0f;
        return float(texture->GetDataWidth()) / float(texture->GetDataHeight());
    }

    // The scale is a static of the display class, shared by all displays, so the user data is not
    // needed.
    float GetRenderViewportScale(void*) { return XRDisplaySubsystem::GetRenderViewportScale(); }
    void SetRenderViewportScale(void*, float scale) { XRDisplaySubsystem::SetRenderViewportScale(scale); }

    int32_t GetEyeTextureWidth(void* userData)
    {
        const RenderTexture* texture = FirstTexture(Display(userData));
        return texture != nullptr ? texture->GetDataWidth() : 0;
    }
    int32_t GetEyeTextureHeight(void* userData)
    {
        const RenderTexture* texture = FirstTexture(Display(userData));
        return texture != nullptr ? texture->GetDataHeight() : 0;
    }

    // Tells what the display permits, given its capability bit and shared culling;
    // ComputeStereoFlags tells what the current frame contains.
    bool IsSinglePassLayout(void* userData)
    {
        const XRDisplaySubsystem& display = Display(userData);
        return (display.GetMainFrame().caps.noSinglePass & 1) == 0 && SharesCulling(Frame(display));
    }

    Rectf GetEyeViewport(void* userData, int32_t) { return EyeViewport(Frame(Display(userData)).renderPasses[0].renderParams[0]); }

    // Nodes 0 and 1 always give a record, which the centre-eye code below relies on by not
    // checking for null. Other nodes give null.
    const XRRenderParams* NodeParams(const XRDisplaySubsystem& display, int32_t node)
    {
        const XRNextFrame& frame = Frame(display);
        if (node == 0)
            return &frame.renderPasses[0].renderParams[0];
        if (node == 1)
            return ComputeStereoFlags(display).singlePass ? &frame.renderPasses[0].renderParams[1] : &frame.renderPasses[1].renderParams[0];
        return nullptr;
    }

    Vector3f GetNodePosition(void* userData, int32_t node)
    {
        const XRDisplaySubsystem& display = Display(userData);
        // The centre is the midpoint: eyes at x = -0.03 and x = 0.03 give x = 0.
        if (node == kCenterEyeNode)
            return (PositionOf(NodeParams(display, 0)->pose) + PositionOf(NodeParams(display, 1)->pose)) * 0.5f;
        const XRRenderParams* params = NodeParams(display, node);
        return params != nullptr ? PositionOf(params->pose) : Vector3f(0.0f, 0.0f, 0.0f);
    }

    Quaternionf GetNodeRotation(void* userData, int32_t node)
    {
        const XRDisplaySubsystem& display = Display(userData);
        if (node == kCenterEyeNode)
        {
            const Quaternionf a = RotationOf(NodeParams(display, 0)->pose);
            Quaternionf b = RotationOf(NodeParams(display, 1)->pose);
            // q and -q are the same rotation, but averaging them cancels out. For (0, 1, 0, 0) and
            // (0, -1, 0, 0) the mean would be zero and become identity; with the sign flipped, the
            // half turn is kept.
            if (Dot(a, b) < 0.0f)
                b = b * -1.0f;
            const Quaternionf half((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, (a.w + b.w) * 0.5f);
            return NormalizeOrIdentity(NormalizeOrIdentity(half));
        }
        const XRRenderParams* params = NodeParams(display, node);
        return params != nullptr ? NormalizeOrIdentity(RotationOf(params->pose)) : Quaternionf::identity;
    }

    bool ShouldShowSplash(void*) { return true; }

    void ShowSplash(void*)
    {
        // Showing twice keeps the splash that is already running.
        if (s_Splash == nullptr)
            s_Splash = TRELM_NEW(XRSplashScreen, kMemVR)();
    }

    void UpdateSplash(void*)
    {
        // The second test stops a nested call, made from inside the splash's own Update, from
        // entering it again.
        if (s_Splash == nullptr || s_SplashUpdating)
            return;
        s_SplashUpdating = true;
        const bool goesOn = s_Splash->Update();
        // Has to be cleared before DestroySplash, which would otherwise only mark the splash as
        // pending again.
        s_SplashUpdating = false;
        if (!goesOn || s_SplashDestroyPending)
        {
            // Reset so that the request does not carry over and end the next splash after its
            // first update.
            s_SplashDestroyPending = false;
            DestroySplash();
        }
    }

    bool OwnsPause(void*) { return true; }

    RenderTextureDesc GetEyeTextureDesc(void* userData)
    {
        const RenderTexture* texture = FirstTexture(Display(userData));
        // Without one: 256 x 256, format 8, 24-bit depth, 2-D.
        return texture != nullptr ? texture->GetDesc() : RenderTextureDesc();
    }

    RenderTexture* GetEyeTexture(void* userData, int32_t eye) { return PassTexture(Display(userData), SelectPass(Display(userData), eye)); }
    RenderTexture* GetEyeTextureAt(void* userData, int32_t index) { return GetEyeTexture(userData, index); }

    void MirrorToGameView(void* userData)
    {
        RenderTexture* texture = FirstTexture(Display(userData));
        if (texture == nullptr)
            return;
        const Rectf rect = EyeViewport(Frame(Display(userData)).renderPasses[0].renderParams[0]);
        ScreenManager& screen = GetScreenManager();
        const float screenWidth = float(screen.GetWidth()), screenHeight = float(screen.GetHeight());
        const float textureHeight = float(texture->GetDataHeight()) * rect.height;
        // Keeps zero sizes, and NaN from the viewport, out of the divisions below.
        if (!(screenWidth > 0.0f && screenHeight > 0.0f && textureHeight > 0.0f))
            return;
        // Ratio of the eye image's aspect to the screen's. A full 1440 x 1600 image on a 1920 x
        // 1080 screen gives 0.9 / 1.778, about 0.506.
        const float k = (float(texture->GetDataWidth()) * rect.width) / textureHeight / (screenWidth / screenHeight);
        Vector2f size(rect.width, rect.height);
        // The source is cropped around its centre so that it fills the screen undistorted. Above 1
        // the image is too wide and loses its sides; below 1 it loses top and bottom, so 0.506
        // keeps the middle 50.6 percent of the height.
        if (k > 1.0f)
            size.x = rect.width / k;
        else if (k > 0.0f)
            size.y = rect.height * k;
        const Vector2f center(rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f);
        // An array texture needs the material that samples a slice; the plain copy is for the
        // other dimensions.
        const bool array = texture->GetDimension() == kRTDimension2DArray;
        ImageFilterFunctions::BlitWithRects(texture, center - size * 0.5f, center + size * 0.5f, nullptr, Vector2f(0.0f, 0.0f), Vector2f(1.0f, 1.0f),
                                            array ? kBlitMaterialTexArraySlice : kBlitMaterialCopy, 0, 0);
    }

    int32_t EyeTextureDimension(void* userData)
    {
        const RenderTexture* texture = GetEyeTexture(userData, 0);
        return texture != nullptr ? texture->GetDimension() : 0;
    }

    float GetRenderScale(void*) { return XRDisplaySubsystem::GetRenderScale(); }
    void SetRenderScale(void*, float scale) { XRDisplaySubsystem::SetRenderScale(scale); }

    bool HasFrameBegun(void*) { return true; }
    // Layers: the registration entries and updates go into the hints the plug-in reads, which
    // hold 16 of each (script code chooses the indices and counts).
    void GetLayerSettings(void*, int32_t* out)
    {
        if (out != nullptr)
            out[0] = kXRMaxLayers;
    }

    bool RegisterLayers(void* userData, const VRLayerRegistration* entries, int32_t entryCount, int32_t count)
    {
        XRFrameHints& hints = static_cast<XRDisplaySubsystem*>(userData)->GetMainHints();
        // The smaller of the two counts is used, and null entries or negative counts become 0,
        // which clears the registration. A count of 20 with 18 entries gives 18, of which 16 are
        // kept.
        const int32_t given = entries != nullptr ? std::max(std::min(count, entryCount), 0) : 0;
        const int32_t kept = std::min(given, int32_t(kXRMaxLayers));
        if (kept < given)
            TRELM_WARNING("XR display: %d compositor layers registered, the display takes %d; the rest are ignored.", int(given), int(kXRMaxLayers));
        for (int32_t i = 0; i < kept; ++i)
        {
            XRLayerDesc& desc = hints.layerDescs[i];
            // Slots are reused between registrations, so fields not set below must not keep old
            // values.
            memset(&desc, 0, sizeof(desc));
            desc.kind = entries[i].colorFormatIndex == 4 ? 2 : entries[i].colorFormatIndex == 20 ? 1 : 0;
            desc.width = entries[i].width;
            desc.height = entries[i].height;
        }
        hints.layerDescCount = hints.layerCount = kept;
        // Or-ed in, so that other changes already flagged in the hints are kept.
        hints.changed |= kXRHintLayersRegistered;
        return true;
    }

    bool UpdateLayer(void* userData, int32_t index, const VRLayerUpdateRequest& request)
    {
        // Checked against the array's capacity, not the registered count, so a state may be
        // written for an index that has no registered layer yet.
        if (index < 0 || index >= kXRMaxLayers)
            return false;
        XRLayerState& state = static_cast<XRDisplaySubsystem*>(userData)->GetMainHints().layers[index];
        const Vector3f& p = request.position;
        const Vector3f& s = request.scale;
        const Quaternionf& r = request.rotation;
        // Spelled out member by member, so the record gets x, y, z, w order whatever the layout of
        // the math classes.
        const float position[3] = {p.x, p.y, p.z}, scale[3] = {s.x, s.y, s.z}, rotation[4] = {r.x, r.y, r.z, r.w};
        memcpy(state.position, position, sizeof(position));
        memcpy(state.scale, scale, sizeof(scale));
        memcpy(state.rotation, rotation, sizeof(rotation));
        state.layerValue = request.layerValue != 0 ? 1 : 0;
        state.layerFlag = request.layerFlag;
        return true;
    }

    RenderTexture* GetLayerTexture(void* userData, int32_t index)
    {
        if (index < 0 || index >= kXRMaxLayers)
            return nullptr;
        const XRDisplaySubsystem& display = Display(userData);
        // The ids come from the frame the plug-in filled, not from the hints written by the two
        // functions above.
        return display.GetTextures().GetTexture(Frame(display).layerTextureIds[index]);
    }

    bool IsEnabled(void*) { return true; }

    bool QueryTrackingValueA(void* userData, float* out)
    {
        // Starts at 0 because it is copied to the caller even when the stat is not found.
        float value = 0.0f;
        const bool found = XRStats::TryGetStat(userData, "gpuLastFrameTime", &value);
        if (out != nullptr)
            *out = value;
        return found;
    }
    bool QueryCount(void* userData, const char* name, int32_t* out)
    {
        float value = 0.0f;
        const bool found = XRStats::TryGetStat(userData, name, &value);
        // Converting a float outside the int range is undefined. 2147483520 is the largest float
        // below 2^31, and this value and anything beyond it become 0, as do NaN and infinities.
        // Fractions are cut off, so 3.9 gives 3.
        if (out != nullptr)
            *out = std::isfinite(value) && std::fabs(value) < 2147483520.0f ? int32_t(value) : 0;
        return found;
    }
    bool QueryTrackingValueB(void* userData, int32_t* out) { return QueryCount(userData, "droppedFrameCount", out); }
    bool QueryTrackingValueC(void* userData, int32_t* out) { return QueryCount(userData, "framePresentCount", out); }

    int32_t GetStereoRenderingSetting(void* userData)
    {
        const StereoFlags flags = ComputeStereoFlags(Display(userData));
        // Array slices count only together with single pass: a frame with one parameter set per
        // pass answers 0 even when its slices are not 0.
        return !flags.singlePass ? 0 : flags.instanced ? 2 : 1;
    }

    // The function pointer is stored without its type, so the slot number alone decides how it
    // will be called.
    struct Override
    {
        int slot;
        void* function;
    };
// The static_cast makes a signature that differs from the slot's declared type fail to compile.
// The slot number itself is not checked against the name, so the two have to be kept in step by
// hand.
#define TRELM_XR_OVERRIDE(slot, Name) Override{slot, reinterpret_cast<void*>(static_cast<VRDeviceShimFunction::Name>(&Name))}
    // Install and Uninstall both walk this table, so an entry added here is also reset. Slots 78
    // and 79 are written out because one function serves two type names, which the macro cannot
    // express.
    const Override kOverrides[] = {
        TRELM_XR_OVERRIDE(3, IsActive),
        TRELM_XR_OVERRIDE(24, BeginEye),
        TRELM_XR_OVERRIDE(27, DefaultFalseA),
        TRELM_XR_OVERRIDE(28, DefaultFalseB),
        TRELM_XR_OVERRIDE(29, AreEyeTexturesAllowed),
        TRELM_XR_OVERRIDE(30, GetEyeViewMatrix),
        TRELM_XR_OVERRIDE(31, GetEyeProjectionMatrix),
        TRELM_XR_OVERRIDE(32, GetCullingParameters),
        TRELM_XR_OVERRIDE(33, OwnsPresentPacing),
        TRELM_XR_OVERRIDE(34, OwnsPresent),
        TRELM_XR_OVERRIDE(39, GetEyeAspect),
        TRELM_XR_OVERRIDE(42, GetRenderViewportScale),
        TRELM_XR_OVERRIDE(43, SetRenderViewportScale),
        TRELM_XR_OVERRIDE(49, GetEyeTextureWidth),
        TRELM_XR_OVERRIDE(50, GetEyeTextureHeight),
        TRELM_XR_OVERRIDE(51, IsSinglePassLayout),
        TRELM_XR_OVERRIDE(54, GetEyeViewport),
        TRELM_XR_OVERRIDE(57, GetNodePosition),
        TRELM_XR_OVERRIDE(58, GetNodeRotation),
        TRELM_XR_OVERRIDE(60, ShouldShowSplash),
        TRELM_XR_OVERRIDE(61, ShowSplash),
        TRELM_XR_OVERRIDE(62, UpdateSplash),
        TRELM_XR_OVERRIDE(64, OwnsPause),
        TRELM_XR_OVERRIDE(74, GetEyeTextureDesc),
        TRELM_XR_OVERRIDE(75, GetEyeTexture),
        TRELM_XR_OVERRIDE(76, GetEyeTextureAt),
        TRELM_XR_OVERRIDE(77, MirrorToGameView),
        Override{78, reinterpret_cast<void*>(static_cast<VRDeviceShimFunction::GetEyeTextureDimension>(&EyeTextureDimension))},
        Override{79, reinterpret_cast<void*>(static_cast<VRDeviceShimFunction::GetCreatedEyeTextureDimension>(&EyeTextureDimension))},
        TRELM_XR_OVERRIDE(88, GetRenderScale),
        TRELM_XR_OVERRIDE(89, SetRenderScale),
        TRELM_XR_OVERRIDE(99, GetLayerSettings),
        TRELM_XR_OVERRIDE(100, HasFrameBegun),
        TRELM_XR_OVERRIDE(101, RegisterLayers),
        TRELM_XR_OVERRIDE(102, UpdateLayer),
        TRELM_XR_OVERRIDE(103, GetLayerTexture),
        TRELM_XR_OVERRIDE(110, IsEnabled),
        TRELM_XR_OVERRIDE(120, QueryTrackingValueA),
        TRELM_XR_OVERRIDE(121, QueryTrackingValueB),
        TRELM_XR_OVERRIDE(122, QueryTrackingValueC),
        TRELM_XR_OVERRIDE(129, GetStereoRenderingSetting),
    };
#undef TRELM_XR_OVERRIDE

    void UpdateHintsCallback(const void* display)
    {
        static_cast<XRDisplaySubsystem*>(const_cast<void*>(display))->UpdateHints();
    }
}

    StereoFlags ComputeStereoFlags(const XRDisplaySubsystem& display)
    {
        // The counts were clamped when the frame reached the main thread.
        const XRNextFrame& frame = Frame(display);
        // One pass with two parameter sets on slices 0 and 1 sets both flags. Two passes with one
        // set each, both on slice 0, set neither.
        StereoFlags flags = {false, false};
        for (int32_t p = 0; p < frame.renderPassCount; ++p)
        {
            const XRRenderPass& pass = frame.renderPasses[p];
            flags.singlePass |= pass.renderParamsCount > 1;
            for (int32_t i = 0; i < pass.renderParamsCount; ++i)
                flags.instanced |= pass.renderParams[i].textureArraySlice != 0;
        }
        return flags;
    }

    void Install(XRDisplaySubsystem& display)
    {
        XRFrameHooks::Get().onBeforeRender.Register(&UpdateHintsCallback, &display);
        IVRDeviceShim& shim = IVRDeviceShim::Get();
        // Each entry carries the display's address, which the slot functions cast back, so the
        // display must stay alive until Uninstall has reset them.
        for (const Override& entry : kOverrides)
            shim.SetEntry(VRDeviceShimEntryForSlot(entry.slot), VRDeviceShimEntry{entry.function, &display});
        s_Installed = &display;
        shim.Update();
        // Fills the hints at once instead of leaving them until the next onBeforeRender.
        display.UpdateHints();
    }

    void Uninstall(XRDisplaySubsystem& display)
    {
        // Makes a repeated call harmless and keeps one display from removing another's entries.
        if (s_Installed != &display)
            return;
        s_Installed = nullptr;
        if (XRFrameHooks* hooks = XRFrameHooks::GetIfCreated())
            hooks->onBeforeRender.Unregister(&UpdateHintsCallback, &display);
        if (IVRDeviceShim* shim = IVRDeviceShim::GetIfCreated())
        {
            for (const Override& entry : kOverrides)
                shim->ResetEntry(VRDeviceShimEntryForSlot(entry.slot));
            shim->Update();
        }
        // When the splash's own Update led here, this only marks it, and UpdateSplash deletes it
        // once that Update has returned.
        DestroySplash();
    }

    // Stays true while a destruction is pending, since the object still exists until its update
    // returns.
    bool HasSplash()
    {
        return s_Splash != nullptr;
    }

    bool IsInstalledFor(const XRDisplaySubsystem& display)
    {
        return s_Installed == &display;
    }
}
