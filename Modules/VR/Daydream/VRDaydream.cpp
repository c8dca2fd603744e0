/*
 * Runs the "cardboard" VR device on the Google VR SDK's function table. RegisterCardboardDevice
 * publishes a definition whose initialise calls DaydreamInitialize; that loads the SDK, creates
 * its context and fills the engine's device context with the callbacks below. Main-thread events
 * then predict the head pose and copy settings into the render share, while render-thread events
 * create the swap chain and move frames through it. Everything hangs off s_State, made by the
 * initialise and freed at shutdown, so the callbacks that use it first check it for null.
 */
#include "Modules/VR/Daydream/VRDaydream.h"

#include "Modules/VR/Daydream/GoogleVRSdk.h"
#include "Modules/VR/VRDevice.h"
#include "Modules/VR/VRDeviceRecords.h"
#include "Modules/VR/VRDeviceRegistry.h"
#include "Modules/VR/VRInputRecords.h"
#include "Modules/VR/VRModule.h"
#include "Modules/VR/VRSplashScreen.h"
#include "Modules/XR/PluginIntegrations.h"
#include "Modules/XR/Subsystems/Input/XRInputDeviceDefinition.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Rendering/Cameras/ImageFilters.h"
#include "Runtime/Rendering/Cameras/ScreenManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/PlayerSettings.h"

#include <xxhash.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "Runtime/Logging/LogTiers.h"
#define TRELM_LOG_SOURCE "Modules/VR/Daydream/VRDaydream"

namespace
{
    const char* const kDeviceName = "cardboard";
    constexpr uint32_t kHashSeed = 0x8F37154Bu;
    constexpr uint32_t kXRDisplayKind = 2;
    constexpr float kDegreesToRadians = 2.0f * 3.1415927f / 360.0f;

    // Tags until an initialise replaces them: "DMHD", "RMRD", "LMRD".
    uint32_t s_HMDId = 0x44484D44u, s_RightControllerId = 0x44524D52u, s_LeftControllerId = 0x44524D4Cu;

    // The render thread's share of the state.
    struct RenderState
    {
        // The chain is kept until the size changes or rendering stops. The frame belongs to the
        // chain and is null between a submit and the next successful acquire.
        GoogleVRSdk::SwapChain chain = nullptr;
        GoogleVRSdk::Frame frame = nullptr;
        float viewports[2][4] = {};
        int32_t appliedWidth = 0, appliedHeight = 0;
        int32_t eyeWidth = 0, eyeHeight = 0;
        // The SDK's recommended eye size, which the device's eye textures are sized from; the
        // chain may be sized from the textures (scaled by the render scale) instead.
        int32_t recommendedWidth = 0, recommendedHeight = 0;
        // The SDK's frame buffer id seen for each of the engine's two buffers, recorded by
        // SubmitEyeTexture. EndFrame searches it to turn a frame's id back into a buffer index; -1
        // means not seen yet.
        int32_t bufferIds[2] = {-1, -1};
        int32_t bufferIndex = -1;
        int32_t samples = 1;
        float viewportScale = 1.0f;
        float headPose[16] = {};
        // What the SDK granted, as opposed to multiviewRequested, which is what the player
        // settings asked for. Only the granted value decides the layout of the chain.
        bool multiview = false;
        bool multiviewRequested = false;
        bool glInitialised = false;
        bool paused = false;
        bool acquireFailureLogged = false;
    };

    struct DaydreamState
    {
        // Indexed by mode: the first for mode 0, the second for any other.
        float renderScaleOffsets[2] = {-0.3f, -0.3f};
        VRDeviceContext* context = nullptr;
        GoogleVRSdk sdk = {};
        GoogleVRSdk::Context sdkContext = nullptr;
        float fieldOfView[2][4] = {}; // degrees: left, right, bottom, top
        // Set by ApplySize when the eye size changes and consumed at the next GPU sync that has no
        // XR display, where the engine is asked to make its eye textures again.
        bool recreatePending = false;
        RenderState render;
        int32_t sampleCount = 1;
        float renderViewportScale = 1.0f;
        float headPose[16] = {};
        bool distortionDirty = false;
        bool xrDisplayActive = false;
        bool loaded = false;
    };
    // Null before the initialise, after a failed one and after the shutdown event.
    DaydreamState* s_State = nullptr;

    // Swap chains and eye submission work only on OpenGL ES; on other renderers, or with no device
    // yet, the functions that ask this return early.
    bool IsGLES()
    {
        if (!IsGfxDeviceValid())
            return false;
        const GfxDeviceRenderer renderer = GetGfxDevice().GetRenderer();
        return renderer == GfxDeviceRenderer::kOpenGLES20 || renderer == GfxDeviceRenderer::kOpenGLES3x;
    }

    // The seed is fixed, so the same text gives the same device id in every run. Null text gives
    // 9.
    uint32_t Hash(const char* text)
    {
        return text != nullptr ? XXH32(text, strlen(text), kHashSeed) : 9u;
    }

    const char* ViewerText()
    {
        return s_State->sdk.getViewerModel(s_State->sdkContext);
    }

    // Also cleans up after a failed initialise, where the context or even its destroy entry may
    // still be null. The SDK context goes first, because the function table that destroys it is
    // part of the state being deleted. A second call does nothing.
    void FreeState()
    {
        if (s_State == nullptr)
            return;
        if (s_State->sdkContext != nullptr && s_State->sdk.destroyContext != nullptr)
            s_State->sdk.destroyContext(s_State->sdkContext);
        TRELM_DELETE(s_State, kMemVR);
        s_State = nullptr;
    }

    // A matrix of the SDK's into the engine's frame: z flipped on both sides, so the third row
    // and column change sign and their crossing stays.
    void FlipZ(Matrix4x4f& m)
    {
        // Works on row 2 and column 2 together, so a position (1, 2, 3) becomes (1, 2, -3). The
        // crossing at i = 2 is skipped, as it would be negated twice.
        for (int i = 0; i < 4; ++i)
            if (i != 2)
            {
                m.Get(2, i) = -m.Get(2, i);
                m.Get(i, 2) = -m.Get(i, 2);
            }
    }

    // The SDK's rigid eye matrix into the engine's frame, as a position and rotation.
    void EyePose(int32_t eye, Vector3f& position, Quaternionf& rotation)
    {
        // The head matrix is applied first and the eye offset second, which maps the world into
        // the eye. The inverse is therefore the eye's pose in the world, and only that result is
        // flipped into the engine's frame.
        Matrix4x4f eyeFromHead, head, eyeMatrix, inverse;
        s_State->sdk.getEyeFromHead(s_State->sdkContext, eye, eyeFromHead.m_Data);
        memcpy(head.m_Data, s_State->headPose, sizeof(head.m_Data));
        MultiplyMatrices4x4(eyeFromHead, head, eyeMatrix);
        Matrix4x4f::Invert_Affine(eyeMatrix, inverse);
        FlipZ(inverse);
        position = inverse.GetPosition();
        Matrix3x3f rotationPart;
        rotationPart.SetFromMatrix4x4(inverse);
        // Normalized so that rounding in the matrix product and inverse does not leave a
        // quaternion of a length other than one.
        rotation = Normalize(MatrixToQuaternion(rotationPart));
    }

    void SetNode(VRNodeState& node, const char* name, int32_t type, const Vector3f& position, const Quaternionf& rotation)
    {
        // Clearing the node first also ends the name: strncpy copies at most size - 1 bytes and
        // writes no terminator for a longer name.
        memset(&node, 0, sizeof(node));
        strncpy(node.name, name, sizeof(node.name) - 1);
        node.nodeType = type;
        node.position[0] = position.x;
        node.position[1] = position.y;
        node.position[2] = position.z;
        node.rotation[0] = rotation.x;
        node.rotation[1] = rotation.y;
        node.rotation[2] = rotation.z;
        node.rotation[3] = rotation.w;
        node.uniqueID = s_HMDId;
        node.availableFields = kVRNodePosition | kVRNodeRotation;
        node.tracked = 1;
    }

    void GetNodeStates(VRNodeState* states, uint32_t count)
    {
        if (s_State == nullptr || states == nullptr)
            return;
        // Both eyes are computed before any node is written, since the centre and head nodes are
        // derived from the pair.
        Vector3f positions[2];
        Quaternionf rotations[2];
        for (int32_t eye = 0; eye < 2; ++eye)
            EyePose(eye, positions[eye], rotations[eye]);
        // The centre is midway between the eyes: with eyes at x = -0.03 and 0.03 it lies at 0. The
        // rotation is likewise halfway between theirs.
        const Vector3f centre = (positions[0] + positions[1]) * 0.5f;
        const Quaternionf between = QuaternionSlerp(rotations[0], rotations[1], 0.5f);
        const char* const names[4] = {"Left Eye", "Right Eye", "Center Eye", "Head"};
        // A shorter array gets only the first nodes, and entries past the fourth are left
        // untouched. The index doubles as the node type.
        for (uint32_t i = 0; i < 4 && i < count; ++i)
        {
            if (i < 2)
                SetNode(states[i], names[i], int32_t(i), positions[i], rotations[i]);
            else
                SetNode(states[i], names[i], int32_t(i), centre, between);
        }
    }

    // The head predicted ahead by the nanoseconds, through the neck model.
    void PredictHead(int64_t ahead, float* out)
    {
        // The SDK's clock and the offset are both in nanoseconds. The raw pose goes into a local
        // matrix, and the neck model writes its result to out.
        const GoogleVRSdk& sdk = s_State->sdk;
        float head[16];
        sdk.getHeadPose(s_State->sdkContext, sdk.getTimeNow() + ahead, head);
        sdk.applyNeckModel(s_State->sdkContext, head, 1.0f, out);
    }

    // Hands the main thread's choices to the render share. It runs at GPU sync and at the end of
    // the initialise, so render code reads only its own copies.
    void CopyRenderSettings()
    {
        s_State->render.samples = s_State->sampleCount;
        s_State->render.viewportScale = s_State->renderViewportScale;
    }

    void OnEvent(int32_t event, uint64_t data)
    {
        if (s_State == nullptr || event >= 18)
            return;
        VRDeviceContext* context = s_State->context;
        switch (event)
        {
            case kVREventEarlyUpdate:
                // 50 ms ahead, as the frame's scripts run well before its image is shown. The GPU
                // sync replaces this with a closer 33 ms prediction.
                PredictHead(50000000, s_State->headPose);
                break;
            case kVREventGpuSync:
            {
                // Read before CopyRenderSettings below, so that a changed quality setting reaches
                // the render share in the same sync.
                s_State->sampleCount = ImageFilterFunctions::GetQualityAntiAliasing();
                PredictHead(33000000, s_State->headPose);
                // This copy is what submitFrame receives, so the SDK is told the pose of this sync
                // even if the main thread has since predicted a newer one.
                memcpy(s_State->render.headPose, s_State->headPose, sizeof(s_State->headPose));
                CopyRenderSettings();
                // With an active XR display the eye textures are not this back end's to describe,
                // so the sizes and the recreate request are skipped. FillContext draws the same
                // line.
                if (!s_State->xrDisplayActive && context != nullptr)
                {
                    // The sizes are signed in the state, and a negative one would turn into a huge
                    // unsigned width.
                    context->eyeTextureWidth = uint32_t(std::max(s_State->render.recommendedWidth, 0));
                    context->eyeTextureHeight = uint32_t(std::max(s_State->render.recommendedHeight, 0));
                    context->frameIndex = uint32_t(s_State->render.bufferIndex);
                    if (s_State->render.multiview)
                    {
                        context->deviceFlags |= 0x2;
                        context->supportedLayouts |= 0x10;
                    }
                    if (s_State->recreatePending)
                    {
                        // Cleared as the request is made, so one change of size asks for one
                        // recreate.
                        s_State->recreatePending = false;
                        GetVRPluginInterface().RequestEyeTextureRecreate();
                    }
                }
                break;
            }
            case kVREventViewportScale:
            {
                // The scale travels as the bit pattern of a float in the low 32 bits of data:
                // 0x3F000000 arrives as 0.5. It takes effect on the render side at the next GPU
                // sync.
                float scale = 1.0f;
                const uint32_t bits = uint32_t(data);
                memcpy(&scale, &bits, sizeof(scale));
                s_State->renderViewportScale = scale;
                break;
            }
            case kVREventStartRenderingSynced:
            case kVREventStopRendering:
                NotifyCardboardEnabled(event == kVREventStartRenderingSynced);
                break;
            case kVREventRecenter:
                s_State->sdk.recenter(s_State->sdkContext);
                break;
            // Deletes s_State, so nothing after this case may touch it; later callbacks find null
            // and return.
            case kVREventShutdown:
                FreeState();
                break;
            case kVREventWindowRecreated:
                if (data == 0)
                    s_State->distortionDirty = true;
                break;
            default: break;
        }
    }

    // ---------------------------------------------------------------- the render thread

    void RefreshViewports()
    {
        // The viewports are read from the SDK anew each time, so the scale is never applied twice.
        // Only the width and height shrink: (0.5, 0, 0.5, 1) at scale 0.5 becomes (0.5, 0, 0.25,
        // 0.5).
        RenderState& render = s_State->render;
        for (int32_t eye = 0; eye < 2; ++eye)
        {
            float* viewport = render.viewports[eye];
            s_State->sdk.getEyeViewport(s_State->sdkContext, eye, viewport);
            viewport[2] *= render.viewportScale;
            viewport[3] *= render.viewportScale;
        }
    }

    // The frame pointer is dropped together with the chain that handed it out, without a submit.
    // Calling this with no chain is harmless.
    void ReleaseChain()
    {
        RenderState& render = s_State->render;
        if (render.chain != nullptr)
            s_State->sdk.destroySwapChain(render.chain);
        render.chain = nullptr;
        render.frame = nullptr;
    }

    void CreateChain(int32_t width, int32_t height)
    {
        RenderState& render = s_State->render;
        if (!IsGLES())
            return;
        // A chain has a fixed size, so a new size needs a new chain. With the same size the
        // existing one is kept and only the viewports are refreshed.
        if (width != render.appliedWidth || height != render.appliedHeight)
            ReleaseChain();
        render.appliedWidth = width;
        render.appliedHeight = height;
        if (render.chain == nullptr)
        {
            const PlayerSettings* settings = GetPlayerSettingsPtr();
            const int32_t colorFormat = settings != nullptr && settings->use32BitDisplayBuffer ? 0 : 1;
            // Multiview uses one buffer with two views; otherwise there are two buffers, one per
            // eye, with a single view each. SubmitEyeTexture relies on this when it chooses the
            // buffer to bind. The 255 asks for no depth buffer.
            render.chain = s_State->sdk.createSwapChain(s_State->sdkContext, render.multiview ? 1 : 2, width, height, render.samples, colorFormat, 255,
                                                        render.multiview ? 2 : 1);
        }
        RefreshViewports();
    }

    // The recommended size, half its width an eye; the chain made again when it changed.
    void ApplySize(int32_t width, int32_t height)
    {
        // The width covers both eyes, so 2400 x 1200 means 1200 x 1200 an eye.
        RenderState& render = s_State->render;
        const int32_t eyeWidth = width / 2;
        if (eyeWidth == render.eyeWidth && height == render.eyeHeight && render.chain != nullptr)
            return;
        // A chain that is only missing, at an unchanged size, is made again without asking the
        // engine for new eye textures.
        if (eyeWidth != render.eyeWidth || height != render.eyeHeight)
            s_State->recreatePending = true;
        render.eyeWidth = eyeWidth;
        render.eyeHeight = height;
        CreateChain(eyeWidth, height);
    }

    void ApplyRecommendedSize()
    {
        int32_t width = 0, height = 0;
        s_State->sdk.getRecommendedRenderTargetSize(s_State->sdkContext, &width, &height);
        // Kept apart from eyeWidth and eyeHeight, which SubmitEyeTexture may overwrite with scaled
        // sizes. Sizing the textures from those would apply the render scale again on every round.
        s_State->render.recommendedWidth = width / 2;
        s_State->render.recommendedHeight = height;
        ApplySize(width, height);
    }

    void EndFrame()
    {
        RenderState& render = s_State->render;
        if (render.chain == nullptr)
            return;
        // The finished frame is submitted with the pose of the last GPU sync, and only then is the
        // next one acquired.
        if (render.frame != nullptr)
        {
            s_State->sdk.submitFrame(render.frame, render.headPose);
            render.frame = nullptr;
        }
        // An SDK that stops handing out frames must not hold rendering: the frame is given up.
        for (int tries = 0; tries < kDaydreamAcquireTries && render.frame == nullptr; ++tries)
        {
            render.frame = s_State->sdk.acquireFrame(render.chain);
            // Waits 10 ms between tries, but not after the last one, when there is nothing left to
            // wait for.
            if (render.frame == nullptr && tries + 1 < kDaydreamAcquireTries)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (render.frame == nullptr)
        {
            // Logged once for a run of failures; the next frame that is handed out arms the
            // message again.
            if (!render.acquireFailureLogged)
            {
                render.acquireFailureLogged = true;
                TRELM_ERROR("[VRDaydream] The Google VR SDK handed out no frame for a second; the frame is not shown");
            }
            return;
        }
        render.acquireFailureLogged = false;
        const int32_t id = s_State->sdk.getFrameBufferId(render.frame);
        // Finds which of the engine's buffers this frame is. An id that has not been recorded yet
        // leaves the index as it was. The next GPU sync passes the index on as frameIndex.
        for (int32_t i = 0; i < 2; ++i)
            if (render.bufferIds[i] == id)
                render.bufferIndex = i;
    }

    void OnRenderThreadEvent(int32_t event, uint64_t data, void* services)
    {
        // The loaded flag is set only once the SDK context exists, so an event that arrives during
        // the initialise cannot call into an unfilled table.
        if (s_State == nullptr || !s_State->loaded)
            return;
        const VRDevice::RenderThreadServices* table = static_cast<const VRDevice::RenderThreadServices*>(services);
        RenderState& render = s_State->render;
        switch (event)
        {
            // While tracking is paused the SDK is not asked, and the last viewports stay in use.
            case kVRRenderEventPreRender:
                if (!render.paused)
                    RefreshViewports();
                break;
            case kVRRenderEventEndOfFrame:
                // The services let the engine set its graphics state aside around the SDK's own GL
                // calls. Without a table the calls run unbracketed.
                if (table != nullptr)
                    table->beginPluginRendering();
                EndFrame();
                if (table != nullptr)
                    table->endPluginRendering();
                break;
            case kVRRenderEventStartRendering:
                if (!IsGLES())
                    break;
                // GL set-up happens once per initialise, and here because it needs the render
                // thread's context. Multiview is enabled after it and before ApplyRecommendedSize,
                // whose new chain depends on the answer.
                if (!render.glInitialised)
                {
                    render.glInitialised = true;
                    s_State->sdk.initializeGL(s_State->sdkContext);
                    if (render.multiviewRequested)
                        render.multiview = s_State->sdk.enableMultiview(s_State->sdkContext, true);
                }
                ApplyRecommendedSize();
                break;
            case kVRRenderEventStopRendering:
                if (table != nullptr)
                    table->beginPluginRendering();
                ReleaseChain();
                break;
            case kVRRenderEventWindowRecreated:
                if (table != nullptr)
                    table->beginPluginRendering();
                // A value of 1 means the window is going away: tracking pauses and
                // kVRRenderEventPreRender stops asking for viewports. Any other value means it is
                // back, and the size is applied before tracking resumes.
                render.paused = data == 1;
                if (data == 1)
                    s_State->sdk.pauseTracking(s_State->sdkContext);
                else
                {
                    ApplyRecommendedSize();
                    s_State->sdk.resumeTracking(s_State->sdkContext);
                }
                break;
            default: break;
        }
    }

    int32_t SubmitEyeTexture(int32_t eye, int32_t buffer, int32_t, uint32_t, const uint8_t* description, int32_t)
    {
        if (s_State == nullptr || !IsGLES() || description == nullptr)
            return 0;
        RenderState& render = s_State->render;
        // The left eye opens a new frame and the right eye draws into the same one. If the left
        // eye got no frame, the right eye tries once more.
        if (eye == 0 || render.frame == nullptr)
        {
            // A frame still held at this point is submitted before its pointer is cleared, so that
            // it goes back to the SDK.
            if (render.frame != nullptr)
                s_State->sdk.submitFrame(render.frame, render.headPose);
            render.frame = nullptr;
            // The description starts with width and height as 16-bit values and a sample count in
            // the fifth byte. memcpy is used because the byte pointer need not be aligned. A
            // sample count of 0 is raised to 1.
            uint16_t width = 0, height = 0;
            memcpy(&width, description, 2);
            memcpy(&height, description + 2, 2);
            render.samples = std::max<int32_t>(description[4], 1);
            // ApplySize expects the width of both eyes and halves it, hence the doubling here.
            ApplySize(2 * int32_t(width), int32_t(height));
            // A single try without waiting, unlike EndFrame. On failure the function returns 0 and
            // nothing is bound.
            if (render.chain != nullptr)
                render.frame = s_State->sdk.acquireFrame(render.chain);
        }
        if (render.frame == nullptr)
            return 0;
        // With multiview both eyes share buffer 0; otherwise the eye number is the buffer number,
        // matching how CreateChain laid the chain out.
        s_State->sdk.bindFrameBuffer(render.frame, render.multiview ? 0 : eye);
        if (eye == 0 && buffer >= 0 && buffer < 2)
            render.bufferIds[buffer] = s_State->sdk.getFrameBufferId(render.frame);
        return 1;
    }

    uint32_t AcquireEyeTarget(int32_t, int32_t, uint8_t)
    {
        return 1;
    }

    // ---------------------------------------------------------------- the main thread's queries

    bool OverrideEyeProjection(int32_t eye, float* matrix, float nearPlane, float farPlane)
    {
        if (s_State == nullptr || matrix == nullptr)
            return false;
        // Eye 1 takes the right eye's angles and every other value the left eye's. For eye 2 the
        // horizontal angles are replaced below.
        const float* angles = s_State->fieldOfView[eye == 1 ? 1 : 0];
        float l = angles[0], r = angles[1], b = angles[2], t = angles[3];
        if (eye == 2)
        {
            // One frustum for both eyes takes the wider angle on each side, so that neither eye's
            // view is cut off there. Bottom and top stay the left eye's.
            l = std::max(s_State->fieldOfView[0][0], s_State->fieldOfView[1][0]);
            r = std::max(s_State->fieldOfView[0][1], s_State->fieldOfView[1][1]);
        }
        // The angles are measured outwards from the view axis, so left and bottom are negated. 45
        // degrees at a near plane of 0.1 gives -0.1 on the left.
        const float left = -std::tan(l * kDegreesToRadians) * nearPlane, right = std::tan(r * kDegreesToRadians) * nearPlane;
        const float bottom = -std::tan(b * kDegreesToRadians) * nearPlane, top = std::tan(t * kDegreesToRadians) * nearPlane;
        Matrix4x4f frustum;
        frustum.SetFrustum(left, right, bottom, top, nearPlane, farPlane);
        memcpy(matrix, frustum.m_Data, sizeof(frustum.m_Data));
        return true;
    }

    void RefreshDeviceInfo(VRDeviceContext* context)
    {
        if (s_State == nullptr || context == nullptr)
            return;
        const char* vendor = s_State->sdk.getViewerVendor(s_State->sdkContext);
        const char* model = ViewerText();
        // Either text may be null and is then printed as empty; snprintf cuts a long result to fit
        // the field.
        snprintf(context->deviceModel, sizeof(context->deviceModel), "%s - %s", vendor != nullptr ? vendor : "", model != nullptr ? model : "");
        context->refreshRate = float(GetScreenManager().GetCurrentResolution().refreshRate);
        // The vertical field is twice the largest bottom or top angle of either eye, so an uneven
        // view is covered on both sides: a largest angle of 45 gives 90.
        float largest = 0.0f;
        for (const float* eye : s_State->fieldOfView)
            largest = std::max({largest, eye[2], eye[3]});
        context->fieldOfView = 2.0f * largest;
        // The average of the two outer angles, left eye's left and right eye's right. With 60 and
        // 60 across and a vertical field of 90, the aspect is tan 60 / tan 45 = 1.73.
        const float halfHorizontal = 0.5f * (s_State->fieldOfView[0][0] + s_State->fieldOfView[1][1]) * kDegreesToRadians;
        const float halfVertical = 0.5f * context->fieldOfView * kDegreesToRadians;
        context->aspectRatio = std::tan(halfHorizontal) / std::tan(halfVertical);
    }

    // Carries the eye number through the user pointer of InvertDistortion, whose callback has no
    // eye parameter. It lives on GetDistortionMesh's stack and is used only during the call.
    struct DistortArguments
    {
        int32_t eye;
    };

    void SdkDistort(void* user, const float* in, float* out)
    {
        s_State->sdk.distort(s_State->sdkContext, static_cast<DistortArguments*>(user)->eye, in, out);
    }

    bool GetDistortionMesh(int32_t eye, uint32_t width, uint32_t height, float* positions, float* uvs, int32_t* indices)
    {
        // At least two vertices each way are needed, as the texture coordinates divide by width -
        // 1 and height - 1. The caller's arrays must hold 2 * width * height floats each, and 6 *
        // (width - 1) * (height - 1) indices.
        if (s_State == nullptr || width < 2 || height < 2)
            return false;
        DistortArguments arguments{eye};
        for (uint32_t i = 0; i < height; ++i)
            for (uint32_t j = 0; j < width; ++j)
            {
                const size_t k = size_t(i) * width + j;
                const float uv[2] = {float(j) / float(width - 1), float(i) / float(height - 1)};
                uvs[2 * k] = uv[0];
                uvs[2 * k + 1] = uv[1];
                // The vertex goes where the lens distortion will move it onto its texture
                // coordinate, so the image looks straight through the lens.
                InvertDistortion(&SdkDistort, &arguments, uv, 0.001f, positions + 2 * k);
            }
        int32_t* out = indices;
        for (uint32_t i = 1; i < height; ++i)
            for (uint32_t j = 1; j < width; ++j)
            {
                // Each cell is named by its last corner. For width 3, i = 1 and j = 1, v is 4 and
                // up is 1, giving the triangles 4, 1, 0 and 0, 3, 4.
                const int32_t v = int32_t(i * width + j), up = v - int32_t(width);
                const int32_t cell[6] = {v, up, up - 1, up - 1, v - 1, v};
                memcpy(out, cell, sizeof(cell));
                out += 6;
            }
        return true;
    }

    bool UpdateDistortionMaterial(Material*)
    {
        if (s_State == nullptr)
            return false;
        // Reading the flag clears it, so a recreated window is reported to one caller, once.
        const bool dirty = s_State->distortionDirty;
        s_State->distortionDirty = false;
        return dirty;
    }

    void DescribeInputDevice(uint32_t deviceId, TrelmXRInputDeviceDefinition* definition)
    {
        // Only the headset is described here. If its hashed id happens to equal a controller's,
        // nothing is written, because the id would be ambiguous.
        if (s_State == nullptr || definition == nullptr || deviceId != s_HMDId || deviceId == s_RightControllerId || deviceId == s_LeftControllerId)
            return;
        definition->SetName("Daydream HMD");
        definition->SetRole(1);
        if (const char* viewer = ViewerText())
            definition->SetManufacturer(viewer);
        struct Feature
        {
            const char* name;
            int32_t type;
            const char* usage;
        };
        const Feature features[] = {{"TrackingState", 2, nullptr},
                                    {"IsTracked", 1, nullptr},
                                    {"Device - Position", 5, "DevicePosition"},
                                    {"Device - Rotation", 6, "DeviceRotation"},
                                    {"LeftEye - Position", 5, "LeftEyePosition"},
                                    {"LeftEye - Rotation", 6, "LeftEyeRotation"},
                                    {"RightEye - Position", 5, "RightEyePosition"},
                                    {"RightEye - Rotation", 6, "RightEyeRotation"},
                                    {"CenterEye - Position", 5, "CenterEyePosition"},
                                    {"CenterEye - Rotation", 6, "CenterEyeRotation"}};
        for (const Feature& feature : features)
        {
            // The two state features carry no usage; the poses do. The order of the table is the
            // order in which the features are added.
            if (feature.usage != nullptr)
                definition->AddFeatureWithUsage(feature.name, feature.type, feature.usage);
            else
                definition->AddFeature(feature.name, feature.type);
        }
    }

    int32_t ExtensionF(uint64_t, uint64_t)
    {
        return 0;
    }

    // A matrix of the SDK's into the state, z flipped into the engine's frame.
    int32_t ExtensionH(uint64_t matrixAddress, uint64_t)
    {
        // The matrix address arrives as an integer. It must point to 16 floats; a zero address is
        // refused.
        const float* matrix = reinterpret_cast<const float*>(matrixAddress);
        if (s_State == nullptr || matrix == nullptr)
            return 0;
        // Flipped in a local copy, so the caller's matrix stays unchanged.
        Matrix4x4f m;
        memcpy(m.m_Data, matrix, sizeof(m.m_Data));
        FlipZ(m);
        memcpy(s_State->headPose, m.m_Data, sizeof(m.m_Data));
        return 1;
    }

    // The device this back end is initialised for: the one published before its initialise.
    VRDevice* CurrentDevice()
    {
        if (VRModule* module = VRModule::Get())
            if (VRDevice* device = module->GetDevice())
                return device;
        // The cast yields null when the published device is of another kind, so callers must check
        // the result.
        return dynamic_cast<VRDevice*>(GetIVRDevice());
    }

    void FillContext(VRDeviceContext& context, int32_t mode)
    {
        context.ownsPresentPacing = 0;
        context.ownsPresent = uint8_t(mode);
        context.gpuSyncMode = 2;
        context.metalFrameHooks = 0;
        context.updateWhileInactive = 1;
        context.eyePosesFromTracking = 1;
        context.ownsFieldOfView = 1;
        context.ownsAspect = 1;
        context.ownsStereoSeparation = 1;
        // Needs s_State, so the context can be filled only after the state has been made.
        context.initialRenderScaleOffset = s_State->renderScaleOffsets[mode != 0 ? 1 : 0];
        context.inputTableA = s_State->sdkContext;
        context.mirrorEyeLocked = 1;
        if (!IsGLES())
            context.mirrorEye = 5;
        context.onEvent = &OnEvent;
        context.onRenderThreadEvent = &OnRenderThreadEvent;
        context.getNodeStates = &GetNodeStates;
        context.refreshDeviceInfo = &RefreshDeviceInfo;
        // The context stores these entries under one generic function type. Whoever calls them
        // must cast back to the exact signature, so a changed parameter list here needs the same
        // change there.
        context.submitEyeTexture = reinterpret_cast<VRDeviceContext::Entry>(&SubmitEyeTexture);
        context.acquireEyeTarget = reinterpret_cast<VRDeviceContext::Entry>(&AcquireEyeTarget);
        context.overrideEyeProjection = &OverrideEyeProjection;
        context.getDistortionMesh = &GetDistortionMesh;
        context.updateDistortionMaterial = &UpdateDistortionMaterial;
        context.describeInputDevice = &DescribeInputDevice;
        context.extensionF = reinterpret_cast<VRDeviceContext::Entry>(&ExtensionF);
        context.extensionH = reinterpret_cast<VRDeviceContext::Entry>(&ExtensionH);
        // What follows describes the eye textures, which an active XR display provides itself.
        if (s_State->xrDisplayActive)
            return;
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        context.supportedLayouts = 1;
        context.eyeTextureCount = mode != 0 ? 3 : 1;
        // Bytes 128-135: the colour and depth kinds of the eye textures.
        const bool colourFlag = settings != nullptr && settings->use32BitDisplayBuffer;
        const uint32_t colorKind = colourFlag ? 0 : 4;
        const int32_t depth = settings == nullptr ? 0 : mode != 0 ? settings->vrSettings.daydream.depthFormat : settings->vrSettings.cardboard.depthFormat;
        // The setting runs the other way round from the kind: 0, 1 and 2 become 2, 1 and 0, and
        // anything else becomes 3.
        const uint32_t depthKind = depth >= 0 && depth < 3 ? uint32_t(2 - depth) : 3u;
        memcpy(context.eyeTextureReserved, &colorKind, 4);
        memcpy(context.eyeTextureReserved + 4, &depthKind, 4);
        context.deviceFlags = 0;
    }
}

void InvertDistortion(void (*distort)(void* user, const float* in, float* out), void* user, const float* target, float tolerance, float* out)
{
    // Solves distort(p) = target with a damped secant step on each axis, keeping the current point
    // p and the previous one g. The search starts at the target itself, which is close when the
    // distortion is mild.
    const float dx = 0.5f - target[0], dy = 0.5f - target[1];
    float p[2] = {target[0], target[1]};
    float g[2] = {0.5f, 0.5f};
    // Within about 0.32 of the centre, the second point moves from 0.5 to 0.7. Otherwise a target
    // at the centre would start with both points equal and have no slope to follow.
    if (dx * dx + dy * dy < 0.1f)
        g[0] = g[1] = 0.7f;
    float dp[2], dg[2];
    distort(user, p, dp);
    distort(user, g, dg);
    // Bounded: an SDK whose distortion does not converge leaves the closest point reached.
    for (int step = 0; step < 200; ++step)
    {
        if (std::fabs(dp[0] - target[0]) <= tolerance && std::fabs(dp[1] - target[1]) <= tolerance)
            break;
        float next[2];
        for (int axis = 0; axis < 2; ++axis)
        {
            const float denominator = dp[axis] - dg[axis];
            // The inverse slope between the two points, damped to 0.7 of a full step: a move of
            // 0.1 that shifted the result by 0.2 gives 0.35. A flat slope falls back to 0.01, and
            // the clamp stops a nearly flat one from throwing the point far away.
            float s = denominator != 0.0f ? (p[axis] - g[axis]) / denominator * 0.7f : 0.01f;
            s = std::clamp(s, -1.0f, 1.0f);
            // Points that have all but met give no usable slope, so a small fixed step is taken.
            // Testing for zero first also keeps the division from dividing by it.
            if (p[axis] == 0.0f || std::fabs(p[axis] - g[axis]) / std::fabs(p[axis]) < 1e-8f)
                s = 0.01f;
            next[axis] = p[axis] + (target[axis] - dp[axis]) * s;
        }
        // Moved on only after both axes are computed, since distort mixes x and y and the step
        // must use one consistent pair of points.
        g[0] = p[0];
        g[1] = p[1];
        dg[0] = dp[0];
        dg[1] = dp[1];
        p[0] = next[0];
        p[1] = next[1];
        distort(user, p, dp);
    }
    out[0] = p[0];
    out[1] = p[1];
}

void RegisterCardboardDevice()
{
    VRDeviceDefinition definition;
    // Clears the fields that are not set below.
    memset(&definition, 0, sizeof(definition));
    strcpy(definition.deviceName, kDeviceName);
    strcpy(definition.deviceAlias, "Cardboard");
    strcpy(definition.libraryNames[0], "gvr");
    strcpy(definition.libraryNames[1], "libprotobuf-java-nano");
    strcpy(definition.libraryNames[2], "trelmgvr");
    definition.libraryCount = 3;
    definition.capabilityA = 1;
    // The definition's initialise has no mode parameter, so the mode is bound to 0 here. The
    // lambda captures nothing and can serve as a plain function pointer.
    definition.initialize = [](VRDeviceContext* context) { return DaydreamInitialize(context, 0); };
    definition.isConnected = [] { return true; };
    GetVRPluginInterface().RegisterVRDeviceDefinition(&definition);
}

bool DaydreamInitialize(VRDeviceContext* context, int32_t mode)
{
    // A state left from an earlier initialise is reused, not replaced.
    if (s_State == nullptr)
        s_State = TRELM_NEW(DaydreamState, kMemVR)();
    s_State->context = context;
    // Found out before FillContext runs, which leaves the eye texture fields alone when the
    // display is active.
    if (GetVRPluginInterface().AreSubsystemKindsCreated(kXRDisplayKind))
    {
        s_State->xrDisplayActive = true;
        printf_console("[VRDaydream] XR Display Subsystem Active\n");
    }
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // A null context fails before anything is loaded, which is why it can be dereferenced further
    // down.
    bool ok = context != nullptr && LoadCardboardPlugin(&s_State->sdk, "gvr");
    if (ok)
    {
        SetCardboardTransitionView(mode == 0 && settings != nullptr && settings->vrSettings.cardboard.enableTransitionView);
        s_State->sdkContext = s_State->sdk.createContext();
        ok = s_State->sdkContext != nullptr;
    }
    // Failure leaves no state behind, so every callback acts as if the device had never been
    // started.
    if (!ok)
    {
        FreeState();
        return false;
    }
    s_State->loaded = true;
    FillContext(*context, mode);
    if (VRDevice* device = CurrentDevice())
        device->SetSplashFactory(&CreateDaydreamSplash);
    // Resets the render share before the viewports and the multiview request are written into it;
    // done later, it would wipe them.
    s_State->render = RenderState();
    s_State->render.samples = 1;
    s_State->render.viewportScale = 1.0f;
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        s_State->sdk.getEyeFieldOfView(s_State->sdkContext, eye, s_State->fieldOfView[eye]);
        s_State->sdk.getEyeViewport(s_State->sdkContext, eye, s_State->render.viewports[eye]);
    }
    s_State->sampleCount = ImageFilterFunctions::GetQualityAntiAliasing();
    s_State->render.multiviewRequested = settings != nullptr && settings->m_StereoRenderingPath == 2;
    CopyRenderSettings();
    // The viewer's model text names the headset, so changing the viewer changes the id.
    // DescribeInputDevice and the node states use the same value.
    context->hmdDeviceId = Hash(ViewerText());
    s_HMDId = context->hmdDeviceId;
    s_RightControllerId = Hash("Daydream Controller Right");
    s_LeftControllerId = Hash("Daydream Controller Left");
    return true;
}

// Makes a new screen with fixed settings on each call. The initialise registers it as the device's
// splash factory.
VRSplashScreen* CreateDaydreamSplash()
{
    VRSplashSettings settings;
    settings.followMode = 0;
    settings.loadFirstSceneAsync = 1;
    settings.minDisplayTime = 4.5f;
    settings.distance = 2.0f;
    settings.fadeDuration = 1.5f;
    settings.quitOnEscape = 1;
    return TRELM_NEW(VRSplashScreen, kMemVR)(settings);
}
