#pragma once
// Camera: the component through which the scene is seen. It holds the viewing data (stored as
// "Camera" version 2), builds the projection, view and culling matrices from it, maps its
// normalised viewport into its render target's pixels and converts points between world,
// viewport and screen space. While active and enabled it is listed by the render manager, on
// the off-screen list when its target texture resolves, else on the on-screen list.
// A camera that targets an eye renders stereo while a VR device renders (each eye in its own
// pass, CameraStereoRender.cpp); without one every stereo query answers false. Main thread only.
//
// Index: construction and life cycle · stored fields · matrices (CameraProjection.cpp) ·
//        culling parameters (CameraCulling.cpp) ·
//        viewport and conversions (CameraViewport.cpp)

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/RectInt.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeDeclaration.h"

#include <cstdint>

class Camera;
class CameraRenderLoop;
class Texture;
class CullResults;
class ImageFilters;
class RenderTexture;
struct ImageFilter;
typedef void ImageFilterCallback(Object* component, RenderTexture* source, RenderTexture* destination);
class RenderingCommandBuffer;
class RenderingEvents;
struct PersistentShadowMaps;
class Shader;
struct CameraCullingRequest;
struct ShaderPassContext;
struct Plane;
struct SceneCullingParameters;
template<class T>
class dynamic_array;

// The flags of one camera render, passed through every step.
enum CameraRenderFlags : uint32_t
{
    kRenderFlagEvenIfDisabled = 0x1,
    kRenderFlagSinglePassStereo = 0x2,
    kRenderFlagSetupRenderTarget = 0x4,
    kRenderFlagNoDeviceStateSave = 0x10,
    kRenderFlagNoScriptMessages = 0x40,
    kRenderFlagInstancedStereo = 0x100,
    kRenderFlagMultiviewStereo = 0x200,
};

// Bits of a camera's depth-texture mode: the textures its renders make for shaders to read.
enum DepthTextureMode : uint32_t
{
    kDepthTextureDepth = 1,
    kDepthTextureDepthNormals = 2,
    kDepthTextureMotionVectors = 4,
};

// The matrices and position a render loads (Camera::GetMatricesAndPosition).
struct CameraRenderMatrices
{
    Matrix4x4f worldToCamera;
    Matrix4x4f projection;
    Vector3f position;
};

// The step of a render that draws the culled objects: a function object, so that standalone
// renders and probes can draw their own way. Camera and cull results may be null.
class CameraPerformRenderFunction
{
public:
    virtual void operator()(Camera* camera, int renderingPath, CullResults* results) const = 0;
    virtual ~CameraPerformRenderFunction() = default;
};

// Hands the cull results to the camera's render loop.
class CameraDefaultPerformRenderFunction : public CameraPerformRenderFunction
{
public:
    void operator()(Camera* camera, int renderingPath, CullResults* results) const override;
};
const CameraPerformRenderFunction& GetDefaultPerformRenderFunction();

// The step of a stereo render that draws one eye (or both at once) from its cull results.
class CameraPerformEyeFunction
{
public:
    virtual void operator()(Camera* camera, CullResults* results, uint32_t flags) const = 0;
    virtual ~CameraPerformEyeFunction() = default;
};

// Renders the eye through Camera::Render with the camera's current matrices.
class CameraDefaultPerformEyeRenderFunction : public CameraPerformEyeFunction
{
public:
    void operator()(Camera* camera, CullResults* results, uint32_t flags) const override;
};

// Called between the lens flares and the image effects (pre), after the image effects (post).
typedef void CameraRenderCallback(Camera& camera);

class Camera : public Behaviour
{
    TRELM_DECLARE_OBJECT_CLASS(Camera, Behaviour)
    TRELM_DECLARE_SERIALIZE(Camera)
public:
    static constexpr int32_t kClassID = 20;

    enum ProjectionMatrixMode
    {
        kProjectionMatrixModeExplicit = 0,
        kProjectionMatrixModeImplicit = 1,
        kProjectionMatrixModePhysical = 2,
    };
    enum GateFitMode
    {
        kGateFitNone = 0,
        kGateFitVertical = 1,
        kGateFitHorizontal = 2,
        kGateFitFill = 3,
        kGateFitOverscan = 4,
    };
    // The script enum of the conversion calls: anything above 1 is mono.
    enum MonoOrStereoscopicEye
    {
        kLeftEye = 0,
        kRightEye = 1,
        kMono = 2,
    };

    explicit Camera(MemLabelId label);

    // Registers the class ("is ortho graphic" reads as "orthographic").
    static void RegisterClass(const char* module);

    // --- Life cycle ---------------------------------------------------------------------------
    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(int mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Every constructed camera, enabled or not, in construction order (removal swaps the last
    // one into the gap).
    static const dynamic_array<Camera*>& GetAllCameras();

    // --- Stored fields ------------------------------------------------------------------------
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    float GetNear() const { return m_NearClip; }
    float GetFar() const { return m_FarClip; }
    // Unclamped (CheckConsistency repairs loaded values); both projection dirty flags.
    void SetNear(float value);
    void SetFar(float value);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value);
    bool GetOrthographic() const { return m_Orthographic; }
    // Only when it differs: implicit mode, both dirty flags.
    void SetOrthographic(bool orthographic);
    float GetDepth() const { return m_Depth; }
    // A registered camera is removed and added again, so its place follows.
    void SetDepth(float depth);
    uint32_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    int GetRenderingPath() const { return m_RenderingPath; }
    void SetRenderingPath(int path) { m_RenderingPath = path; }
    int32_t GetTargetTextureInstanceID() const { return m_TargetTexture.GetInstanceID(); }
    RenderTexture* GetTargetTexture() const;
    // A registered camera is removed and added again, so it moves between the lists.
    void SetTargetTexture(RenderTexture* texture);
    int GetTargetDisplay() const { return m_TargetDisplay; }
    int GetTargetEye() const { return m_TargetEye; }
    void SetTargetEye(int mask) { m_TargetEye = mask; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    bool GetAllowMSAA() const { return m_AllowMSAA; }
    void SetAllowMSAA(bool allow) { m_AllowMSAA = allow; }
    bool GetForceIntoRenderTexture() const { return m_ForceIntoRT; }
    bool GetAllowDynamicResolution() const { return m_AllowDynamicResolution; }
    bool GetOcclusionCulling() const { return m_OcclusionCulling; }
    void SetOcclusionCulling(bool on) { m_OcclusionCulling = on; }
    // A VR device that owns the eye separation answers it; else the camera's own.
    float GetStereoSeparation() const;
    void SetStereoSeparation(float separation) { m_StereoSeparation = separation; }
    float GetStereoConvergence() const { return m_StereoConvergence; }
    void SetStereoConvergence(float convergence) { m_StereoConvergence = convergence; }
    const Vector2f& GetSensorSize() const { return m_SensorSize; }
    void SetSensorSize(const Vector2f& size);
    const Vector2f& GetLensShift() const { return m_LensShift; }
    void SetLensShift(const Vector2f& shift);
    int GetGateFit() const { return m_GateFitMode; }
    void SetGateFit(int mode);
    int GetProjectionMatrixMode() const { return m_ProjectionMatrixMode; }
    // Switches the projection mode (physical recomputes the field of view from the focal length).
    void SetUsePhysicalProperties(bool physical);
    // Not stored: the layers whose objects take input events through this camera.
    uint32_t GetEventMask() const { return m_EventMask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    int GetTransparencySortMode() const { return m_TransparencySortMode; }
    // The camera's own mode (and axis) apply from now on, not the graphics settings'.
    void SetTransparencySortMode(int mode)
    {
        m_TransparencySortMode = mode;
        m_ImplicitTransparencySortSettings = false;
    }
    const Vector3f& GetTransparencySortAxis() const { return m_TransparencySortAxis; }
    // 1: the sort settings follow the graphics settings.
    bool GetSortSettingsImplicit() const { return m_ImplicitTransparencySortSettings; }
    // Not stored: 0 the device's default (front to back unless the GPU removes hidden surfaces
    // itself), 1 front to back, 2 no distance order; the deferred paths' opaque order reads it.
    int GetOpaqueSortMode() const { return m_OpaqueSortMode; }
    void SetOpaqueSortMode(int mode) { m_OpaqueSortMode = mode; }
    // Not stored: the deferred paths clear the target's stencil once the lights are drawn.
    bool GetClearStencilAfterLightingPass() const { return m_ClearStencilAfterLightingPass; }
    void SetClearStencilAfterLightingPass(bool clear) { m_ClearStencilAfterLightingPass = clear; }
    int GetCameraType() const { return m_CameraType; }
    // 16: the hidden camera that captures reflection probes.
    void SetCameraType(int type) { m_CameraType = type; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    // Per-layer cull distances (0: the far plane); spherical measures them from the camera.
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    void SetLayerCullDistances(const float distances[32]);
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool spherical) { m_LayerCullSpherical = spherical; }
    // Not stored: the textures a render makes (DepthTextureMode bits).
    uint32_t GetDepthTextureMode() const { return m_DepthTextureMode; }
    void SetDepthTextureMode(uint32_t mode) { m_DepthTextureMode = mode; }
    // 0: the camera's scene decides.
    void SetSceneCullingMaskOverride(uint64_t mask) { m_SceneCullingMaskOverride = mask; }

    // --- Matrices (CameraProjection.cpp) -------------------------------------------------------
    // Rebuilt first when dirty (explicit matrices stay).
    const Matrix4x4f& GetProjectionMatrix();
    // Explicit mode; a non-oblique matrix also becomes the skybox projection.
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetProjectionMatrix();
    // Rebuilt from the transform on every call while implicit.
    const Matrix4x4f& GetWorldToCameraMatrix();
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void ResetWorldToCameraMatrix();
    Matrix4x4f GetCameraToWorldMatrix();
    const Matrix4x4f& GetWorldToClipMatrix();
    const Matrix4x4f& GetCullingMatrix();
    void SetCullingMatrix(const Matrix4x4f& matrix);
    void ResetCullingMatrix();
    // Near and far as the projection has them (the stored values unless an explicit matrix
    // without off-diagonal terms says otherwise).
    float GetProjectionNear();
    float GetProjectionFar();
    // The skybox projection, its depth range set to (near, far plane).
    void GetSkyboxProjectionMatrix(float zNear, Matrix4x4f& out);
    // Orthographic box or perspective with the given planes, field of view and aspect.
    void CalculateProjectionMatrix(Matrix4x4f& out, float zNear, float zFar, float fieldOfView, float aspect) const;
    float GetFieldOfView() const { return m_FieldOfView; }
    // Clamped to [1e-5, 179]; in physical mode the focal length follows.
    void SetFieldOfView(float degrees);
    float GetFocalLength() const { return m_FocalLength; }
    void SetFocalLength(float millimetres);
    float GetAspect() const { return m_Aspect; }
    // Explicit aspect (the pixel rectangle no longer sets it).
    void SetAspect(float aspect);
    bool IsImplicitAspect() const { return m_ImplicitAspect; }
    float GetPhysicalFieldOfView() const { return m_PhysicalFieldOfView; }
    // Lens-shift offset per unit of distance (physical mode), else (0, 0, 1).
    Vector3f GetLensShiftOffsetPerDistance() const;
    // A VR device renders and the camera targets an eye: without a target texture, or with one
    // inside its per-eye loop (CameraStereoRender.cpp). The per-eye matrices are the stored
    // ones; the loop stores the device's.
    bool GetStereoEnabled() const;
    // Stereo with a VR device whose eye textures hold both eyes (double-wide or an array).
    bool IsSinglePassStereoSupported() const;
    // Both eyes may be drawn in one pass: stereo, and both eyes targeted or a single-pass layout.
    bool CanUseStereoSinglePass() const;
    // The device's stereo mode when both eyes may be drawn in one pass into its textures: 1
    // double-wide, 2 instanced, 3 multiview; else 0.
    int GetSinglePassStereoMode() const;
    bool IsInStereoEyeLoop() const { return m_InStereoEyeLoop; }
    bool IsRenderingStereo() const { return m_IsRenderingStereo; }
    const Matrix4x4f& GetStereoViewMatrix(int eye) const { return m_StereoViewMatrices[eye & 1]; }
    const Matrix4x4f& GetStereoProjectionMatrix(int eye) const { return m_StereoProjectionMatrices[eye & 1]; }
    // The eye's stereo projection with its depth range set to (zNear, far).
    void GetStereoSkyboxProjectionMatrix(int eye, Matrix4x4f& out, float zNear) const;
    const Matrix4x4f& GetStereoWorldToClipMatrix(int eye);
    bool GetProjectionDirty() const { return m_ProjectionDirty; }
    // The motion-vector history: set from the device projection x view when the camera is added.
    const Matrix4x4f& GetPreviousViewProjection() const { return m_PreviousViewProjection; }
    const Matrix4x4f& GetCurrentViewProjection() const { return m_CurrentViewProjection; }
    // The motion-vector loop stores each render's view-projection for the next.
    void SetPreviousViewProjection(const Matrix4x4f& matrix) { m_PreviousViewProjection = matrix; }

    // --- Viewport and conversions (CameraViewport.cpp) -----------------------------------------
    // (0, 0, target width, target height): the target texture's size, else the screen's.
    Rectf GetRenderTargetRect(bool useStereo, bool useScaledSize) const;
    // The normalised viewport over the target, cut to it.
    Rectf GetPixelRect(bool useScaledSize = false) const;
    RectInt GetPixelRectRounded(bool useScaledSize = false) const;
    // Where the camera draws in its current target: all of a current target other than its own
    // target texture (a stack's intermediate, made to the camera's rectangle), unless it is a VR
    // texture inside the per-eye loop that no plug-in draws both eyes of; else the pixel rect.
    Rectf GetCurrentTargetPixelRect() const;
    void SetPixelRect(const Rectf& rect);
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    // With useVR, for a texture that is not a VR eye texture, the VR device's eye viewport;
    // else the camera's own.
    Rectf GetNormalizedViewportRect(const RenderTexture* texture, bool useVR) const;
    // What the temporary-texture pool's stereo mode is while the camera sets up and runs its
    // final image effects: 0 mono, 1 stereo drawn an eye at a time, 2 both eyes in one pass.
    int GetTemporaryPoolStereoMode() const;
    void SetNormalizedViewportRect(const Rectf& rect);
    // Aspect from the pixel rectangle (1 for a height of 0); implicit from now on.
    void ResetAspect();
    bool IsValidToRender() const;
    Vector3f GetPosition() const;
    Vector3f WorldToScreenPoint(const Vector3f& point, int eye = kMono, bool* ok = nullptr);
    Vector3f WorldToViewportPoint(const Vector3f& point, int eye = kMono);
    Vector3f ScreenToWorldPoint(const Vector3f& point, int eye = kMono);
    Vector3f ViewportToWorldPoint(const Vector3f& point, int eye = kMono);
    Vector3f ScreenToViewportPoint(const Vector3f& point) const;
    Vector3f ViewportToScreenPoint(const Vector3f& point) const;
    Ray ScreenPointToRay(const Vector2f& point, int eye = kMono);
    Ray ViewportPointToRay(const Vector2f& point, int eye = kMono);
    Vector3f ViewportToCameraPoint(const Vector3f& point, int eye = kMono);
    // Bottom-left, top-left, top-right, bottom-right camera-space vectors with z = distance.
    void CalculateFrustumCorners(const Rectf& viewport, float distance, int eye, Vector3f* corners);
    Vector2f CalculateFrustumSizeAtDistance(float distance);
    float CalculateFarPlaneWidth();

    // --- Culling (CameraCulling.cpp) -----------------------------------------------------------
    // Culls for the render manager: lights and reflection probes, occlusion data when asked.
    void Cull(CullResults& results, uint32_t extraFlags = 0);
    // Culls even while the camera is disabled; replacement may be null.
    void StandaloneCull(Shader* replacement, const char* replacementTag, CullResults& results);
    // Logs and does nothing while this camera is already culling (from its own "OnPreCull"
    // too). Scripts run from here; the camera may be gone when it returns.
    void CustomCull(const CameraCullingRequest& request, CullResults& results, bool firePreCull);
    // Sends "OnPreCull"; whether culling goes on (false also when the camera was destroyed).
    bool FireOnPreCull(const CameraCullingRequest& request);
    void PrepareCullingParameters(const CameraCullingRequest& request, int renderingPath, CullResults& results);
    // The renderer sources from the renderer scene and this camera's one-frame list, their
    // visible lists and the LOD data.
    void PrepareRendererSources(const CameraCullingRequest& request, CullResults& results);
    // Renderers added or removed since results were culled (scripts run between a cull and
    // its render) moved the sources' nodes: the sources are taken again and culled with the
    // same parameters, so the visible indices name the nodes they did. Nothing otherwise.
    void RecullIfSourcesChanged(CullResults& results);
    void CalculateCullingParameters(SceneCullingParameters& parameters);
    // Left, right, bottom, top, near, far. farBase: the distance added to a layer's cull
    // distance to give its far plane.
    void CalculateFrustumPlanes(Plane planes[6], const Matrix4x4f& cullingMatrix, float& farBase, bool force, float farPlane);
    uint64_t GetSceneCullingMask() const;
    int CalculateRenderingPath();
    bool IsCulling() const { return m_IsCulling; }

    // --- Rendering (CameraRender.cpp, CameraRenderSetup.cpp) ------------------------------------
    // The fixed step order of one render over cull results a cull filled; matrices null: the
    // camera's own. Refused with a warning while this camera renders (from its own
    // "OnPreRender" too). Scripts run from here; the camera may be gone when it returns.
    void Render(CullResults& results, ShaderPassContext& context, const CameraRenderMatrices* matrices, uint32_t flags,
                const CameraPerformRenderFunction& perform, CameraRenderCallback* preImageEffects, CameraRenderCallback* postImageEffects);
    // A render outside the render manager's lists with a cull of its own; the device state is
    // saved and restored around it (unless kRenderFlagNoDeviceStateSave).
    void StandaloneRender(uint32_t flags, Shader* replacement, const char* replacementTag, const CameraPerformRenderFunction& perform);
    void StandaloneRenderWithDefaults(uint32_t flags, Shader* replacement, const char* replacementTag);
    // The render manager's render of a stereo camera: each targeted eye (left first) culled
    // with cullFlags and drawn by performEye with the device's eye matrices between the VR
    // device's eye begin and end; matrices, viewport and aspect restored after. With a
    // single-pass mode both eyes are culled together (the device's culling matrices) and drawn
    // in one pass under that mode's stereo flag, to the targeted eyes only.
    void StereoRender(uint32_t flags, uint32_t cullFlags, const CameraPerformEyeFunction* performEye);
    // Around the drawing and the final image effects of a render with a stereo flag: the
    // device's stereo mode, its keyword, the eyes' stored matrices and their viewports (each
    // eye's half of the viewport's span in a double-wide target); the end puts mode 0 back and
    // clears the keyword the begin set.
    void BeginStereoStep(ShaderPassContext& context, uint32_t flags);
    void EndStereoStep(ShaderPassContext& context, uint32_t flags);
    // Matrices, viewport (kRenderFlagSetupRenderTarget), sRGB writes, "TRELM_HDR_ON" and the
    // camera's built-in shader constants.
    void SetupRender(ShaderPassContext& context, const CameraRenderMatrices& matrices, uint32_t flags);
    void SetupRenderWithCurrentMatrices(ShaderPassContext& context, uint32_t flags);
    void GetMatricesAndPosition(CameraRenderMatrices& out);
    // Makes the camera's target active and sets the viewport from it.
    void SetupRenderTarget();
    // The current target (or the back buffer) active; true when that is the back buffer.
    bool SetActiveTargetBuffers();
    // Clears the current target by the clear flags inside the target pixel rect (scissored);
    // colorOnly keeps only the colour bit.
    void Clear(bool colorOnly = false);
    // The skybox of clear flags 1 (none exists without a skybox material).
    void RenderSkybox();
    bool GetIsRendering() const { return m_IsRendering; }
    bool IsInStandaloneRender() const { return m_IsInStandaloneRender; }
    RenderTexture* GetCurrentTargetTexture() const;
    void SetCurrentTargetTexture(RenderTexture* texture);
    // velocity = (position - last position) / frame time; last position = position.
    void UpdateVelocity();
    CameraRenderLoop& GetRenderLoop() { return *m_RenderLoop; }
    // The graphics format of intermediate targets: the tier's HDR format when HDR is wanted and
    // the tier has it (not on OpenGL ES 2 with the hint), else the device's default format.
    static uint32_t GetCameraTargetFormat(bool hdr, bool gles2Hint, bool noHDRFallback);

    // --- Depth textures (CameraDepthTextures.cpp) ----------------------------------------------
    // The mode a render on the path acts on: a deferred path draws depth and no depth-normals; a
    // forward one adds depth for the screen-space shadows of the cull's shadowed main light.
    uint32_t CalculateDepthTextureMode(int renderingPath, const CullResults& results) const;
    // Before the drawing: the soft-particle keyword, then the depth and depth-normals textures
    // the mode asks for (temporaries until ReleaseTemporaryTextures).
    void UpdateDepthTextures(CullResults& results, ShaderPassContext& context, uint32_t flags);
    void UpdateDepthTexture(CullResults& results, ShaderPassContext& context, uint32_t flags);
    void UpdateDepthNormalsTexture(CullResults& results, ShaderPassContext& context, uint32_t flags);
    // The world positions of a stereo cube capture (keyword "STEREO_CUBEMAP_RENDER_ON").
    void UpdateODSWorldTexture(CullResults& results, ShaderPassContext& context, uint32_t flags);
    // The active texture cleared to clearColor, the visible objects drawn with the shader's
    // "RenderType" sub-shaders between the two events, the texture under both properties.
    void RenderDepthReplacement(CullResults& results, ShaderPassContext& context, uint32_t flags, Shader* shader, RenderTexture* texture,
                                int32_t propertyID, const ColorRGBAf& clearColor, int32_t secondPropertyID, int beforeEvent, int afterEvent);
    // This render's textures (null outside a render or when not made).
    RenderTexture* GetDepthTexture() const;
    RenderTexture* GetDepthNormalsTexture() const;
    // The depth, depth-normals and world-position textures back to the pool.
    void ReleaseTemporaryTextures();

    // --- Cube maps (CameraCubemapRender.cpp) ---------------------------------------------------
    // The faces of faceMask (bit i: face i) rendered from the camera's position into a readable
    // cube map (read back) or a cube render texture (blitted), at sizeMultiplier times the face
    // size; every camera field it changes is restored. False, with an error, for an unusable
    // target or when no temporary texture can be had.
    bool RenderToCubemap(Texture* target, int faceMask, float sizeMultiplier = 1.0f, int stereoEye = kMono);

    // --- Image filters (ImageFilters.cpp) ---------------------------------------------------------
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(Object* component, ImageFilterCallback* callback);
    bool HasImageFilters() const;
    bool HasCommandBufferImageFilters() const;
    const ImageFilters& GetImageFilters() const;
    RenderingEvents& GetRenderingEvents() { return *m_RenderingEvents; }
    // Command buffers at the camera's events (CameraEvent); each attachment holds a reference.
    void AddCommandBuffer(int event, RenderingCommandBuffer* buffer);
    void RemoveCommandBuffer(int event, RenderingCommandBuffer* buffer);
    void RemoveCommandBuffers(int event);
    void RemoveAllCommandBuffers();
    // The shadow maps this render's lights already have; emptied when a render begins and at
    // clean-up.
    PersistentShadowMaps& GetPersistentShadowMaps() { return *m_PersistentShadowMaps; }

protected:
    ~Camera() override;
    // Drops the camera's one-frame list.
    void CleanupOnUnregister() override;

private:
    void MarkProjectionDirty()
    {
        m_ProjectionDirty = true;
        m_SkyboxProjectionDirty = true;
    }
    void ApplyResetDefaults();
    // Both lists and the place in them follow a change of depth or target.
    void ReAddToManager();
    // Field of view from focal length (clamped), then the physical parameters.
    void ComputeFieldOfViewFromFocalLength();
    void ComputePhysicalParameters();
    void BuildPhysicalProjection(Matrix4x4f& out) const;
    // The matrices a conversion uses for the eye (mono above 1).
    void GetConversionMatrices(int eye, Matrix4x4f& cameraToWorld, Matrix4x4f& worldToClip);

    // --- Stored ---
    Vector2f m_SensorSize;
    Vector2f m_LensShift;
    float m_FocalLength;
    int32_t m_GateFitMode;
    uint32_t m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;
    uint32_t m_CullingMask;
    float m_Depth;
    float m_OrthographicSize;
    float m_NearClip;
    float m_FarClip;
    float m_FieldOfView;
    int32_t m_RenderingPath;
    PPtr<RenderTexture> m_TargetTexture;
    int32_t m_TargetDisplay;
    int32_t m_TargetEye;
    int32_t m_ProjectionMatrixMode;
    bool m_Orthographic;
    bool m_OcclusionCulling;
    bool m_HDR;
    bool m_AllowMSAA;
    bool m_AllowDynamicResolution;
    bool m_ForceIntoRT;
    float m_StereoSeparation;
    float m_StereoConvergence;

    // --- Not stored ---
    Matrix4x4f m_WorldToCameraMatrix;
    Matrix4x4f m_ProjectionMatrix;
    Matrix4x4f m_WorldToClipMatrix;
    Matrix4x4f m_SkyboxProjectionMatrix;
    Matrix4x4f m_CullingMatrix;
    Matrix4x4f m_StereoViewMatrices[2];
    Matrix4x4f m_StereoProjectionMatrices[2];
    Matrix4x4f m_StereoWorldToClipMatrices[2];
    Matrix4x4f m_PreviousViewProjection;
    Matrix4x4f m_CurrentViewProjection;
    uint32_t m_EventMask;
    float m_LayerCullDistances[32];
    Vector3f m_Velocity;
    Vector3f m_LastPosition;
    float m_Aspect;
    int32_t m_TransparencySortMode;
    Vector3f m_TransparencySortAxis;
    uint32_t m_DepthTextureMode;
    int32_t m_CameraType;
    int32_t m_OpaqueSortMode;
    bool m_ClearStencilAfterLightingPass;
    uint64_t m_SceneCullingMaskOverride;
    float m_PhysicalFieldOfView;
    Vector2f m_PhysicalLensShift;
    bool m_ImplicitTransparencySortSettings;
    bool m_ProjectionDirty;
    bool m_SkyboxProjectionDirty;
    bool m_ImplicitWorldToCameraMatrix;
    bool m_ImplicitSkyboxProjection;
    bool m_ImplicitCullingMatrix;
    bool m_ImplicitAspect;
    bool m_LayerCullSpherical;
    bool m_IsCulling = false;
    bool m_IsRendering = false;
    bool m_IsInStandaloneRender = false;
    bool m_IsRenderingStereo = false;
    bool m_InStereoEyeLoop = false;
    int32_t m_CurrentTargetTexture = 0;
    CameraRenderLoop* m_RenderLoop = nullptr;
    RenderingEvents* m_RenderingEvents = nullptr;
    PersistentShadowMaps* m_PersistentShadowMaps = nullptr;
    // This render's pooled depth textures (instance IDs: scripts may destroy temporaries).
    int32_t m_DepthTexture = 0;
    int32_t m_DepthNormalsTexture = 0;
    int32_t m_ODSWorldTexture = 0;
};

// Particle geometry, renderer update callbacks and the light manager before a render.
void PrepareSceneForRender();
// Shadows can be drawn: built, supported, on in the quality level, a distance above 0.
bool AreRealtimeShadowsPossible();
// The rotation of cube face 0..5 (+x, -x, +y, -y, +z, -z) that RenderToCubemap views it through.
const Matrix4x4f& GetCubemapFaceRotation(int face);
