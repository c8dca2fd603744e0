#pragma once
// AnimationPosePlayable: replays a pose. Told to hold, it captures the next stream handed to it
// (a layer's result) and plays it back in both passes; a state machine layer blends from it when
// a transition is interrupted.

#include "Modules/Animation/Director/AnimationPlayable.h"

class AnimationPosePlayable final : public AnimationPlayable
{
public:
    explicit AnimationPosePlayable(int32_t kind = 0);
    ~AnimationPosePlayable() override;

    // The script class "AnimationPosePlayable".
    ScriptingClassPtr GetScriptingClass() const override;
    void ProcessRootMotion(const AnimationPlayableBindingContext& context, const AnimationPlayableInput& input, AnimationPlayableStream& stream) override;
    void ProcessAnimation(const AnimationPlayableBindingContext& context, const AnimationPlayableInput& input, AnimationPlayableStream& stream) override;
    // With hold set: copies stream whole into the pose, then clears hold. Then forwards.
    void CaptureOutput(const AnimationPlayableBindingContext& context, orvane::AnimationNodeState* stream) override;
    void Allocate(const AnimationPlayableBindingContext& context) override;
    void Deallocate() override;

    void SetHoldPose(bool hold) { m_HoldPose = hold ? 1 : 0; }
    bool IsHoldingPose() const { return m_HoldPose != 0; }
    void SetIKOnFeet(bool ik) { m_IKOnFeet = ik ? 1 : 0; }
    bool GetIKOnFeet() const { return m_IKOnFeet != 0; }
    const orvane::AnimationNodeState* GetStream() const { return m_Stream; }

private:
    orvane::AnimationNodeState* m_Stream = nullptr;
    uint8_t m_HoldPose = 0;
    uint8_t m_IKOnFeet = 0;
};
