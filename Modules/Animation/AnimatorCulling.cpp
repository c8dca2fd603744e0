// The animator's visibility culling: the renderers on its game object and below it are watched,
// and an animator culled completely pauses its outputs' sources while none of them is visible.

#include "Modules/Animation/Animator.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableOutput.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Modules/Animation/orvane/AvatarMemory.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Appends the renderers of this object first and then descends into each child, so the whole
// hierarchy below is covered, inactive objects included.
void CollectRenderers(Transform& transform, dynamic_array<Renderer*>& renderers)
{
    const GameObject& gameObject = transform.GetGameObject();
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Trelm::Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component->IsDerivedFrom(Renderer::GetTypeStatic()))
            renderers.push_back(static_cast<Renderer*>(component));
    }
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        CollectRenderers(transform.GetChild(i), renderers);
}

// Renderers are kept by ID and looked up on each use, so one that has been destroyed gives null
// instead of a stale pointer.
Renderer* FindRenderer(int32_t id)
{
    return dynamic_cast<Renderer*>(Object::IDToPointer(id));
}
} // namespace

void Animator::InitializeVisibilityCulling()
{
    GameObject* gameObject = GetGameObjectPtr();
    // Without an active game object nothing changes: the present watches and the present
    // visibility stay as they are.
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    // Has to come before the new watches, or a renderer that was already watched would be
    // registered twice.
    StopWatchingRenderers();
    // This mode counts as visible whatever the renderers do, so none are watched.
    if (m_CullingMode == kCullAlwaysAnimate)
    {
        SetVisible(true);
        return;
    }
    dynamic_array<Renderer*> renderers(kMemTempAlloc);
    if (Transform* transform = gameObject->GetTransformPtr())
        CollectRenderers(*transform, renderers);
    for (Renderer* renderer : renderers)
    {
        // The event holds this as a bare pointer, and the ID stored beside it is what
        // StopWatchingRenderers needs to take the event off again.
        Object::AddEvent(renderer, &Animator::OnRendererVisibilityEvent, this);
        m_WatchedRendererIDs.push_back(renderer->GetInstanceID());
    }
    RecomputeVisibility();
}

void Animator::StopWatchingRenderers()
{
    for (int32_t id : m_WatchedRendererIDs)
        if (Renderer* renderer = FindRenderer(id))
            Object::RemoveEvent(renderer, &Animator::OnRendererVisibilityEvent, this);
    m_WatchedRendererIDs.clear();
}

void Animator::OnRendererVisibilityEvent(void* userData, Object* sender, int event)
{
    Animator& animator = *static_cast<Animator*>(userData);
    // Event 0 settles the matter at once, since one visible renderer is enough. After event 1
    // another renderer may still be visible, so all are asked. Event 2 takes the sender off the
    // list.
    switch (event)
    {
        case 0:
            animator.SetVisible(true);
            break;
        case 1:
            animator.RecomputeVisibility();
            break;
        case 2:
        {
            dynamic_array<int32_t>& ids = animator.m_WatchedRendererIDs;
            const int32_t id = sender != nullptr ? sender->GetInstanceID() : 0;
            for (size_t i = 0; i < ids.size(); ++i)
            {
                if (ids[i] == id)
                {
                    // The last ID fills the gap, as the order has no meaning: removing 4 from { 4,
                    // 7, 9 } leaves { 9, 7 }.
                    ids[i] = ids.back();
                    ids.pop_back();
                    break;
                }
            }
            // Runs after the removal, so the sender no longer has a say in the result.
            animator.RecomputeVisibility();
            break;
        }
        default:
            break;
    }
}

void Animator::RecomputeVisibility()
{
    // Stays false when nothing is watched, so an animator without renderers counts as not visible.
    bool visible = false;
    for (int32_t id : m_WatchedRendererIDs)
        if (const Renderer* renderer = FindRenderer(id))
            visible = visible || (renderer->IsInScene() && renderer->IsVisibleInScene());
    SetVisible(visible);
}

void Animator::SetVisible(bool visible)
{
    // Must be worked out before m_Visible is overwritten on the next line.
    const bool becameVisible = visible && m_Visible == 0;
    m_Visible = visible ? 1 : 0;
    // Outside the manager only the flag is recorded; no pose is made and no source is paused.
    if (!IsAddedToManager())
        return;
    const int32_t id = GetInstanceID();
    // Posed at once, so the first frame it is seen in does not show its culled pose.
    if (becameVisible && GetTimeSource().GetDeltaTime() != 0.0f && Prepare() && Object::IDToPointer(id) == this)
    {
        // Read before the flag is set, because the UpdateAvatars call below needs to know whether
        // evaluation had already been forced.
        const bool wasForced = m_ForcedEvaluation;
        m_ForcedEvaluation = true;
        m_AvatarDataSet.memory->m_PoseWritten = false;
        dynamic_array<PlayableOutput*> outputs(kMemTempAlloc);
        for (const AnimatorBoundOutput& bound : m_BoundOutputs)
            if (auto* output = static_cast<PlayableOutput*>(bound.output.GetObject()))
                outputs.push_back(output);
        UpdateAvatars(outputs.data(), outputs.size(), m_CullingMode == kCullCompletely || wasForced, true, true);
        // The update may end with this animator destroyed. The ID was taken beforehand, so the
        // test touches no member.
        if (Object::IDToPointer(id) != this)
            return;
    }
    if (Object::IsWorldPlaying())
        ApplyCullingPause();
}

void Animator::ApplyCullingPause()
{
    // In the other culling modes pause is false, so the sources are played; this also resumes them
    // after a change from kCullCompletely.
    const bool pause = m_CullingMode == kCullCompletely && m_Visible == 0;
    for (const AnimatorBoundOutput& bound : m_BoundOutputs)
    {
        Playable* source = bound.source.Resolve();
        // A bound output may have no source left to resolve; the remaining ones are still handled.
        if (source == nullptr)
            continue;
        if (pause)
            source->Pause();
        else
            source->Play();
    }
}
