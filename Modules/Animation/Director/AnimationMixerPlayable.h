#pragma once
// AnimationMixerPlayable: blends its inputs by their input weights, in both evaluation passes.
// Inputs with weight 0, no animation playable or a pending delay take no part; a lone input at
// weight exactly 1 evaluates straight into the caller's stream; otherwise each input evaluates
// into the mixer's workspace and is accumulated, the rest completed with the defaults.

#include "Modules/Animation/Director/AnimationPlayable.h"

namespace orvane
{
struct ValueArrayMask;
struct ValueArrayWeight;
}

class AnimationMixerPlayable : public AnimationPlayable
{
public:
    explicit AnimationMixerPlayable(int32_t kind = 0);
    ~AnimationMixerPlayable() override;

    // The script class "AnimationMixerPlayable".
    ScriptingClassPtr GetScriptingClass() const override;
    bool ConnectInput(Playable* source, int32_t inputPort, int32_t sourceOutputPort) override;
    void ProcessRootMotion(const AnimationPlayableBindingContext& context, const AnimationPlayableInput& input, AnimationPlayableStream& stream) override;
    void ProcessAnimation(const AnimationPlayableBindingContext& context, const AnimationPlayableInput& input, AnimationPlayableStream& stream) override;
    // Makes the workspace from the context's value constant when not yet allocated.
    void Allocate(const AnimationPlayableBindingContext& context) override;
    void Deallocate() override;

private:
    enum Pass
    {
        kRootMotionPass,
        kPosePass
    };
    void Mix(Pass pass, const AnimationPlayableBindingContext& context, const AnimationPlayableInput& input, AnimationPlayableStream& stream);
    void CollectActiveInputs();

    // This update's inputs that take part, with their weights; a few fit in the playable itself,
    // so a pass touches no separate block for them. The list's header and its first entries come
    // first, as a pass with one full-weight input reads nothing else of the mixer's own.
    struct ActiveInput
    {
        AnimationPlayable* playable;
        float weight;
    };
    static constexpr size_t kInlineActiveInputs = 4;
    dynamic_array<ActiveInput> m_Active;
    ActiveInput m_InlineActive[kInlineActiveInputs];
    orvane::AnimationNodeState* m_WorkspaceState = nullptr;
    orvane::ValueArrayWeight* m_WorkspaceWeights = nullptr;
    orvane::ValueArrayMask* m_WorkspaceMask = nullptr;
};
