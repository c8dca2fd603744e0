/*
 * Keeps an animation output registered with its target and its cached source up to date. Changes
 * of source, port or target follow one path: leave the target, change the field, then Rebind,
 * which finds the effective source and registers again. Connection changes deeper in the tree only
 * refresh that source and notify the target. The two stage callbacks are shared by all outputs.
 */
#include "Modules/Animation/Director/AnimationPlayableOutput.h"

#include "Modules/Animation/AnimationScriptingClasses.h"
#include "Modules/Animation/Director/AnimationOutputTarget.h"
#include "Modules/Animation/Director/AnimationPlayable.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"

namespace
{
DirectorStageCallback s_ForwardPass = nullptr;
DirectorStageCallback s_WritePass = nullptr;

// The director rows of the physics step and of the frame's animation begin and end.
constexpr int32_t kPhysicsForwardStage = 0;
constexpr int32_t kPhysicsWriteStage = 1;
constexpr int32_t kAnimationBeginStage = 3;
constexpr int32_t kAnimationEndStage = 4;
} // namespace

AnimationPlayableOutput::AnimationPlayableOutput(PlayableGraph* graph) : PlayableOutput(graph, 0)
{
}

void AnimationPlayableOutput::SetUpdatePasses(DirectorStageCallback forwardPass, DirectorStageCallback writePass)
{
    s_ForwardPass = forwardPass;
    s_WritePass = writePass;
}

ScriptingClassPtr AnimationPlayableOutput::GetScriptingClass() const
{
    return AnimationScriptingClasses::GetClass(AnimationScriptingClasses::kAnimationPlayableOutput);
}

bool AnimationPlayableOutput::IsOfClass(ScriptingClassPtr klass) const
{
    return klass == GetScriptingClass() || klass == GetCoreScriptingClasses().GetClass(CoreScriptingClassSlot::kPlayableOutput);
}

void AnimationPlayableOutput::GetStageCallbacks(dynamic_array<StageCallbackRequest>& requests)
{
    // Both passes are needed; with either one missing, nothing is requested.
    if (s_ForwardPass == nullptr || s_WritePass == nullptr)
        return;
    // A target in physics mode gets rows 0 and 1; any other mode, or no target, gets 3 and 4.
    const bool physics = m_Target != nullptr && m_Target->GetUpdateMode() == AnimationOutputTarget::kUpdateModePhysics;
    requests.push_back(StageCallbackRequest{ s_ForwardPass, physics ? kPhysicsForwardStage : kAnimationBeginStage });
    requests.push_back(StageCallbackRequest{ s_WritePass, physics ? kPhysicsWriteStage : kAnimationEndStage });
}

bool AnimationPlayableOutput::SetSourcePlayable(Playable* playable)
{
    UnregisterFromTarget();
    const bool accepted = PlayableOutput::SetSourcePlayable(playable);
    // Runs even when the source was refused, as the output has already left its target and must be
    // put back.
    Rebind();
    return accepted;
}

void AnimationPlayableOutput::SetSourceOutputPort(int32_t port)
{
    UnregisterFromTarget();
    PlayableOutput::SetSourceOutputPort(port);
    Rebind();
}

void AnimationPlayableOutput::OnObjectDestroyed(int32_t instanceID)
{
    // SetTarget still calls RemovePlayableOutput on the old target, so this notice must arrive
    // while the target can be called.
    if (m_Target != nullptr && m_Target->GetTargetInstanceID() == instanceID)
        SetTarget(nullptr);
}

void AnimationPlayableOutput::OnConnectionsChanged()
{
    // Refreshed first, so the target finds the new source when it is notified.
    UpdateEffectiveSource();
    if (m_Target != nullptr)
        m_Target->OnOutputSourceChanged(*this, GetSourceOutputPort());
}

void AnimationPlayableOutput::OnDestroy()
{
    UnregisterFromTarget();
    m_Target = nullptr;
}

void AnimationPlayableOutput::SetTarget(AnimationOutputTarget* target)
{
    UnregisterFromTarget();
    // Set only after unregistering, which needs the old target.
    m_Target = target;
    Rebind();
}

void AnimationPlayableOutput::Rebind()
{
    // The source is found before registering, so the target never adds an output with an outdated
    // one. Nothing is unregistered here; the setters do that beforehand.
    UpdateEffectiveSource();
    if (m_Target != nullptr)
        m_Target->AddPlayableOutput(*this);
}

void AnimationPlayableOutput::UnregisterFromTarget()
{
    if (m_Target != nullptr)
        m_Target->RemovePlayableOutput(*this);
}

void AnimationPlayableOutput::UpdateEffectiveSource()
{
    // Null when the chain reaches no animation playable; the output stays registered all the same.
    m_EffectiveSource = FindAnimationSource(GetSourcePlayable(), GetSourceOutputPort());
}
