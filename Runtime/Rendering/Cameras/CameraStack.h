#pragma once
// Camera stacks: consecutive cameras of a render list that draw to the same place (viewport,
// target texture, display, stereo) form a stack, which decides once where its cameras draw:
// straight into the target texture (type 1) or the back buffer (type 2), or into an
// intermediate render texture the stack owns (type 0), which the last camera resolves into the
// final target. A stereo stack draws through the VR device's eye textures (types 3 to 5). The
// stack also owns the built-in temporaries the render loops ask for while its cameras render.
// Main thread.

#include "Runtime/Graphics/RenderTexture/StereoRenderTexture.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <vector>

class Camera;
class RenderTexture;
struct ShaderPassContext;

struct CameraStackKey
{
    Rectf viewport;
    RenderTexture* targetTexture = nullptr;
    int32_t targetDisplay = 0;
    bool stereo = false;
    // Not compared: the camera's eye selection.
    int32_t stereoEyeMask = 0;

    bool operator==(const CameraStackKey& other) const;
    static CameraStackKey FromCamera(const Camera& camera);
};

struct CameraStack
{
    // Members in list order (instance IDs).
    std::vector<int32_t> cameras;
    CameraStackKey key;
    // Or-ed over the members (HDR and-ed with the tier's "useHDR", MSAA cleared for deferred
    // stacks and without multisampling).
    bool imageEffects = false;
    bool commandBufferImageEffects = false;
    bool hdr = false;
    bool deferred = false;
    bool msaa = false;
    bool dynamicResolution = false;
    bool commandBuffers = false;

    // The enabled cameras that resolve, grouped where consecutive keys are equal.
    static std::vector<CameraStack> BuildStacks(const dynamic_array<Camera*>& cameras);
    // A stack of the one camera with its flags.
    static CameraStack ForCamera(Camera& camera);
};

enum CameraStackTargetType : int32_t
{
    kStackTargetIntermediate = 0,
    kStackTargetTexture = 1,
    kStackTargetBackBuffer = 2,
    // Stereo: into the intermediate (per eye), copied into the VR eye texture; straight into the
    // eye texture; into a multisampled intermediate resolved into the eye texture.
    kStackTargetStereoIntermediate = 3,
    kStackTargetEyeTexture = 4,
    kStackTargetStereoMultisampled = 5,
};

// The built-in temporary types the render loops ask the stack for; the others are free.
enum BuiltinTemporaryType : int32_t
{
    kBuiltinTemporaryActiveTarget = 1,
    kBuiltinTemporaryDepthNormals = 4,
    kBuiltinTemporaryDeferredDepth = 5,
    kBuiltinTemporaryBasePassDepth = 6,
    kBuiltinTemporaryNormalsSpecular = 7,
    kBuiltinTemporaryLightBuffer = 8,
    kBuiltinTemporaryGBuffer0 = 10,
    kBuiltinTemporaryGBuffer1 = 11,
    kBuiltinTemporaryGBuffer2 = 12,
    kBuiltinTemporaryGBuffer3 = 13,
    kBuiltinTemporaryReflections = 14,
    kBuiltinTemporaryMotionVectors = 15,
    kBuiltinTemporaryGBuffer4 = 16,
};
constexpr int kBuiltinTemporaryCount = 20;

class CameraStackRenderingState
{
public:
    CameraStackRenderingState() = default;
    // Releases what ReleaseTemporaries has not.
    ~CameraStackRenderingState();
    CameraStackRenderingState(const CameraStackRenderingState&) = delete;
    CameraStackRenderingState& operator=(const CameraStackRenderingState&) = delete;

    void BeginStack(const CameraStack& stack, bool firstStack);
    // A one-camera stack for a render outside the render manager; sets the camera's target.
    void InitForSingleCamera(Camera& camera);
    // Stereo stacks hand their intermediate to the VR device.
    void EndStack();
    void SetCurrentCamera(Camera* camera) { m_Current = camera; }
    Camera* GetCurrentCamera() const { return m_Current; }
    void SetTargetTexture(RenderTexture* texture) { m_Key.targetTexture = texture; }
    int32_t GetTargetType() const { return m_TargetType; }
    void SetEye(int eye) { m_Eye = eye; }
    int GetEye() const { return m_Eye; }
    // The last member when it targets only the left (right) eye, and the member before it for
    // the other eye.
    Camera* GetLeftEyeCamera() const;
    Camera* GetRightEyeCamera() const;
    bool IsFirstStack() const { return m_FirstStack; }
    bool IsLastCamera() const;
    // The current member is the first, draws into the stack's intermediate (target type not 1
    // or 2) and keeps what is there (clear flags 3, depth only, or 4, don't clear).
    bool NeedsTargetCopy() const;
    // The stack's real target (the back buffer or the camera's target texture) over the
    // current camera's pixel rect into the intermediate, so that camera draws over the picture
    // already there; another colour format or sample count goes through a temporary and a blit.
    // With clear flags 4 the intermediate's depth and stencil are cleared to the far depth.
    // Leaves the camera's target active over its pixel rect.
    void CopyTargetIntoIntermediate(ShaderPassContext& context);
    bool HasImageEffects() const { return m_Stack.imageEffects; }
    bool IsHDR() const { return m_Stack.hdr; }

    // Where the current camera draws (null: the back buffer).
    RenderTexture* GetWorkingTarget();
    // Where its final image effects write.
    RenderTexture* GetFinalTarget();
    // Its render target when it starts drawing (the intermediate made on first use).
    RenderTexture* GetCameraTarget();
    // The stack's real final target.
    RenderTexture* GetResolveTarget() const;
    RenderTexture* GetIntermediate() const { return m_Intermediate.GetTexture(m_Eye); }

    // The pooled temporary of a built-in type (0..19; 1 is the active target, never stored),
    // requested with the pool's flags (TempBufferRequestFlags); null, with a warning, when the
    // pool refuses it.
    RenderTexture* GetOrCreateTemporaryBuiltin(int type, int width, int height, int depthFormat, int colorFormat, uint32_t flags, int memoryless,
                                               int antiAliasing);
    RenderTexture* GetTemporaryBuiltin(int type) const;
    // Every built-in temporary and the intermediate back to the pool.
    void ReleaseTemporaries();

private:
    RenderTexture* GetOrCreateIntermediate();
    RenderTextureDesc IntermediateDesc() const;
    int32_t ChooseTargetType() const;
    int32_t ChooseStereoTargetType() const;
    // Where stereo types draw: the intermediate for the working form, else the eye texture for
    // the last and the eye cameras.
    RenderTexture* GetStereoTarget(bool working);
    RenderTexture* GetEyeTexture() const;
    bool IsEyeCamera() const;
    bool UsesDynamicScaling() const;

    CameraStack m_Stack;
    CameraStackKey m_Key;
    Camera* m_Current = nullptr;
    // Instance IDs: a member may be destroyed while the stack renders.
    int32_t m_FirstID = 0;
    int32_t m_LastID = 0;
    int32_t m_LeftEyeID = 0;
    int32_t m_RightEyeID = 0;
    int m_Eye = 0;
    StereoRenderTexture m_Intermediate;
    RenderTexture* m_Builtin[kBuiltinTemporaryCount] = {};
    int32_t m_TargetType = kStackTargetBackBuffer;
    bool m_FirstStack = false;
};
