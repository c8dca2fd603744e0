#pragma once
// Camera stacks: consecutive cameras of a render list that draw to the same place (viewport,
// target texture, display, stereo) form a stack, which decides once where its cameras draw.
// Without image effects, HDR tiers, deferred shading or VR here, a stack draws straight into
// its target: the target texture (type 1) or the back buffer (type 2). Main thread.

#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <vector>

class Camera;
class RenderTexture;

struct CameraStackKey
{
    Rectf viewport;
    RenderTexture* targetTexture = nullptr;
    int32_t targetDisplay = 0;
    bool stereo = false;

    bool operator==(const CameraStackKey& other) const;
    static CameraStackKey FromCamera(const Camera& camera);
};

struct CameraStack
{
    // Members in list order (instance IDs).
    std::vector<int32_t> cameras;
    CameraStackKey key;

    // The enabled cameras that resolve, grouped where consecutive keys are equal.
    static std::vector<CameraStack> BuildStacks(const dynamic_array<Camera*>& cameras);
};

enum CameraStackTargetType : int32_t
{
    kStackTargetIntermediate = 0,
    kStackTargetTexture = 1,
    kStackTargetBackBuffer = 2,
};

class CameraStackRenderingState
{
public:
    void BeginStack(const CameraStack& stack, bool firstStack);
    // A one-camera stack for a render outside the render manager.
    void InitForSingleCamera(Camera& camera);
    void SetCurrentCamera(Camera* camera) { m_Current = camera; }
    Camera* GetCurrentCamera() const { return m_Current; }
    int32_t GetTargetType() const { return m_TargetType; }
    bool IsFirstStack() const { return m_FirstStack; }
    // Where the current camera draws: its target texture, or null (the back buffer).
    RenderTexture* GetCameraTarget() const;

private:
    CameraStackKey m_Key;
    Camera* m_Current = nullptr;
    int32_t m_TargetType = kStackTargetBackBuffer;
    bool m_FirstStack = false;
};
