#pragma once
// AnimationLayerMixerPlayable: blends its inputs as layers, each over the result of the layers
// below it, override or additive, restricted by the layer's masks: a skeleton mask (which
// transforms the layer may write) and a human body mask. Each layer evaluates into its own stream,
// which keeps the layer's last result. Built by the controller playable; main thread, or the
// animator's job for the two passes.

#include "Modules/Animation/Director/AnimationPlayable.h"
#include "Modules/Animation/orvane/HumanPoseArithmetic.h"

namespace orvane
{
struct SkeletonMask;
struct ValueArray;
struct ValueArrayMask;
}

class AnimationLayerMixerPlayable : public AnimationPlayable
{
public:
    struct LayerRecord
    {
        orvane::SkeletonMask* skeletonMask = nullptr; // null: the whole skeleton
        orvane::HumanPoseMask bodyMask = orvane::HumanPoseFullMask();
        float weight = 0;
        uint8_t reserved = 0;
        uint8_t additive = 0;
    };

    explicit AnimationLayerMixerPlayable(int32_t kind = 0);
    ~AnimationLayerMixerPlayable() override;

    // --- Playable slots ------------------------------------------------------------------------
    void SetInputCount(int32_t count) override;
    // Also the weight of layer index.
    void SetInputWeight(int32_t index, float weight) override;
    // The script class "AnimationLayerMixerPlayable".
    ScriptingClassPtr GetScriptingClass() const override;
    // Frees the layers' skeleton masks, then as AnimationPlayable.
    void Destroy() override;
    bool ConnectInput(Playable* source, int32_t inputPort, int32_t sourceOutputPort) override;

    // --- Animation passes ----------------------------------------------------------------------
    void ProcessRootMotion(const AnimationPlayableBindingContext& context, const AnimationPlayableInput& input, AnimationPlayableStream& stream) override;
    void ProcessAnimation(const AnimationPlayableBindingContext& context, const AnimationPlayableInput& input, AnimationPlayableStream& stream) override;
    // Layers of weight 0 report nothing; the others hand their inputs input weight x weight.
    void CollectAnimationEvents(dynamic_array<ClipEventWindow>& events, float weight) override;
    // One stream, one mask and one root-motion flag per input, from the context.
    void Allocate(const AnimationPlayableBindingContext& context) override;
    void Deallocate() override;

    // --- Layers --------------------------------------------------------------------------------
    // Resizes the layers to the input count (new ones empty); a change asks for new data.
    void EnsureLayerCount();
    // The setters grow the layers first and ignore an index past them.
    void SetLayerWeight(int32_t index, float weight);
    void SetLayerAdditive(int32_t index, bool additive);
    // skeletonMask (copied; null for none) replaces the layer's; asks for new data.
    void SetLayerMasks(int32_t index, const orvane::HumanPoseMask& bodyMask, const orvane::SkeletonMask* skeletonMask);
    // 0 for an index past the layers.
    float GetLayerWeight(int32_t index) const;
    size_t GetLayerCount() const { return m_Layers.size(); }
    const LayerRecord* GetLayer(int32_t index) const;
    // After allocation: what layer index may write, and whether it gives root motion.
    const orvane::ValueArrayMask* GetLayerMask(int32_t index) const;
    bool GetLayerRootMotion(int32_t index) const;
    orvane::AnimationNodeState* GetLayerStream(int32_t index) const;

    // The layer blends of the floats and of every value: source (masked) over destination, by
    // the child input's additive flag and defaults (else the context's).
    static void BlendLayerFloats(const orvane::AnimationNodeState& source, orvane::AnimationNodeState& destination,
                                 const AnimationPlayableBindingContext& context, const AnimationPlayableInput& child, float weight);
    static void BlendLayerValues(const orvane::AnimationNodeState& source, orvane::AnimationNodeState& destination,
                                 const AnimationPlayableBindingContext& context, const AnimationPlayableInput& child, float weight);

private:
    enum Pass
    {
        kRootMotionPass,
        kPosePass
    };
    void Evaluate(Pass pass, const AnimationPlayableBindingContext& context, const AnimationPlayableInput& input, AnimationPlayableStream& stream);
    void RootMotionLayerStep(size_t layer, const AnimationPlayableBindingContext& context, const AnimationPlayableInput& child,
                             orvane::AnimationNodeState& layerStream, orvane::AnimationNodeState& stream, float weight);
    void PoseLayerStep(size_t layer, const AnimationPlayableBindingContext& context, const AnimationPlayableInput& child,
                       const AnimationPlayableStream& layerStream, AnimationPlayableStream& stream, float weight);
    void BuildLayerMask(size_t layer, const AnimationPlayableBindingContext& context);
    void FreeSkeletonMasks();

    dynamic_array<orvane::AnimationNodeState*> m_LayerStreams;
    orvane::ValueArrayMask** m_LayerMasks = nullptr;
    uint32_t m_LayerMaskCount = 0;
    uint8_t* m_RootMotionFlags = nullptr;
    orvane::ValueArray* m_ScratchValues = nullptr;
    dynamic_array<LayerRecord> m_Layers;
};
