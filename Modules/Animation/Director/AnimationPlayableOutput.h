#pragma once
// AnimationPlayableOutput: connects an animation playable tree to the animator that evaluates
// it. It keeps the animation playable the animator reads (the source with playables of other
// kinds skipped) and registers the animator's forward and write passes as director stage
// callbacks: in the physics rows for an animator updated with physics, else in the
// animation-begin and -end rows. Main thread.

#include "Runtime/Director/Core/PlayableOutput.h"

#include <cstdint>

class AnimationOutputTarget;
class AnimationPlayable;

class AnimationPlayableOutput : public PlayableOutput
{
public:
    explicit AnimationPlayableOutput(PlayableGraph* graph);

    // The animator's two passes over every animation output of a stage; registered once by the
    // animator's code. Until then no output asks the director for a stage.
    static void SetUpdatePasses(DirectorStageCallback forwardPass, DirectorStageCallback writePass);

    // --- PlayableOutput slots ------------------------------------------------------------------
    // The script class "AnimationPlayableOutput".
    ScriptingClassPtr GetScriptingClass() const override;
    bool IsOfClass(ScriptingClassPtr klass) const override;
    void GetStageCallbacks(dynamic_array<StageCallbackRequest>& requests) override;
    bool SetSourcePlayable(Playable* playable) override;
    // A destroyed target is dropped.
    void OnObjectDestroyed(int32_t instanceID) override;
    void SetSourceOutputPort(int32_t port) override;
    void OnConnectionsChanged() override;
    // Leaves the target for good.
    void OnDestroy() override;

    // Leaves the old target, then registers with the new one (null for none).
    void SetTarget(AnimationOutputTarget* target);
    AnimationOutputTarget* GetTarget() const { return m_Target; }
    // Recomputes the effective source, then registers with the target.
    void Rebind();
    AnimationPlayable* GetEffectiveSource() const { return m_EffectiveSource; }

private:
    // Unregisters from the target, which stays set.
    void UnregisterFromTarget();
    void UpdateEffectiveSource();

    AnimationOutputTarget* m_Target = nullptr;
    AnimationPlayable* m_EffectiveSource = nullptr;
    int32_t m_Reserved = 0;
};
