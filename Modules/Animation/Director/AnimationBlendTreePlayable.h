#pragma once
// AnimationBlendTreePlayable: the playable of one state on one motion set of a state machine. A
// mixer whose inputs are clip playables, one per leaf of the state's blend tree, and, last, a
// pose playable the state falls back to when no clip weighs anything. The state machine
// evaluation gives it the state's clips, weighs them by the tree and sets their times.

#include "Modules/Animation/AnimatorStateInfo.h"
#include "Modules/Animation/Director/AnimationMixerPlayable.h"

class PlayableGraph;
namespace orvane
{
struct BlendTreeConstant;
struct BlendTreeInput;
struct BlendTreeNodeWorkspace;
struct BlendTreeOutput;
struct ControllerClipTable;
struct StateConstant;
}

// The times SetChildTimes hands the clips, normalised to the state (1 = one state duration).
struct BlendTreeChildTimes
{
    float time = 0;         // where the clips play: the state's time parameter, else stateTime
    float stateTime = 0;    // the state's own time this frame
    float previousTime = 0; // the state's time last frame
    float duration = 0;     // seconds per normalised unit
    float speedMultiplier = 1;
    bool timeParameter = false; // a parameter drives the time: the clips' event windows follow it
};

class AnimationBlendTreePlayable final : public AnimationMixerPlayable
{
public:
    explicit AnimationBlendTreePlayable(int32_t kind = 0);

    // count clip inputs (node kind 7), each at weight 0; the caller appends the pose input.
    void CreateClipInputs(PlayableGraph& graph, int32_t count);
    // The tree's leaves, in node order, take the clip inputs in input order, each the clip of its
    // clip index; the clip inputs beyond them lose their clips. The clips take the state's foot
    // IK; its speed and identifiers are kept for their time scales and events.
    void SetClips(const orvane::BlendTreeConstant& tree, const orvane::StateConstant& state, const orvane::ControllerClipTable& clips);
    // Weighs the clip inputs by the tree over the input's parameters (the output and workspace
    // are the evaluation's scratch); each weighted clip gets the state's speed over its leaf
    // duration as time scale, its leaf's mirror flipped by mirror, and its leaf's cycle offset
    // plus cycleOffset (half a cycle more when mirror is set).
    void UpdateWeights(const orvane::BlendTreeConstant& tree, const orvane::BlendTreeInput& input, orvane::BlendTreeOutput& output,
                       orvane::BlendTreeNodeWorkspace& workspace, const orvane::ControllerClipTable& clips, bool mirror, float cycleOffset);
    // Every weighted clip input with a clip plays at times.time (and had times.previousTime), in
    // its clip's seconds, with the state's data for its events. True when some input weighs.
    bool SetChildTimes(const BlendTreeChildTimes& times);
    // The pose input (the last) at weight 1, told to capture the layer's next result; or 0.
    void SetPoseInputActive(bool active);

    int32_t GetActiveClipCount() const { return m_ActiveClipCount; }
    const AnimatorStateInfo& GetStateInfo() const { return m_StateInfo; }

private:
    // All inputs but the last (the pose).
    int32_t ClipInputCount() const;

    int32_t m_ActiveClipCount = 0;
    float m_StateSpeed = 1.0f;
    // The state's data every clip's events carry; times updated every frame.
    AnimatorStateInfo m_StateInfo{};
};
