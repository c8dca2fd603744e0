#include "Runtime/Camera/CameraStack.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"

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
    return key;
}

std::vector<CameraStack> CameraStack::BuildStacks(const dynamic_array<Camera*>& cameras)
{
    std::vector<CameraStack> stacks;
    for (Camera* camera : cameras)
    {
        if (camera == nullptr || !camera->GetEnabled() || camera->GetGameObjectPtr() == nullptr || !camera->GetGameObject().IsActive())
            continue;
        const CameraStackKey key = CameraStackKey::FromCamera(*camera);
        if (stacks.empty() || !(stacks.back().key == key))
        {
            stacks.emplace_back();
            stacks.back().key = key;
        }
        stacks.back().cameras.push_back(camera->GetInstanceID());
    }
    return stacks;
}

void CameraStackRenderingState::BeginStack(const CameraStack& stack, bool firstStack)
{
    m_Key = stack.key;
    m_FirstStack = firstStack;
    m_TargetType = m_Key.targetTexture != nullptr ? kStackTargetTexture : kStackTargetBackBuffer;
}

void CameraStackRenderingState::InitForSingleCamera(Camera& camera)
{
    m_Key = CameraStackKey::FromCamera(camera);
    m_FirstStack = true;
    m_Current = &camera;
    m_TargetType = m_Key.targetTexture != nullptr ? kStackTargetTexture : kStackTargetBackBuffer;
    camera.SetCurrentTargetTexture(GetCameraTarget());
}

RenderTexture* CameraStackRenderingState::GetCameraTarget() const
{
    return m_TargetType == kStackTargetTexture ? m_Key.targetTexture : nullptr;
}
