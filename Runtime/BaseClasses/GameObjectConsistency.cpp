// The repair of a loaded game object: no duplicate or unloadable components, correct back
// references, exactly one transform, stored first. Each repair is logged as an error with the
// game object as context; loading goes on.

#include "Runtime/BaseClasses/GameObject.h"

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/SceneManager/SceneRootHooks.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/SceneManager/TrelmScene.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformMerge.h"

#define TRELM_LOG_SOURCE "Runtime/BaseClasses/GameObject"

namespace
{
    int32_t InstanceIDOf(const Component* component) { return component != nullptr ? component->GetInstanceID() : 0; }

    const char* ClassNameOfTypeIndex(int32_t typeIndex)
    {
        const TypeRecord* type = typeIndex >= 0 ? GetTypeManager().GetTypeByRuntimeIndex(uint32_t(typeIndex)) : nullptr;
        return type != nullptr ? type->className : "";
    }

    bool IsTransform(const Component* component) { return component != nullptr && component->IsDerivedFrom(Transform::GetTypeStatic()); }
    bool IsRect(const Component* component) { return component != nullptr && component->IsDerivedFrom(UI::RectTransform::GetTypeStatic()); }

    // The error for a game object whose EnsureSingleTransformFirst found several, while it exists.
    void ReportSurplusTransforms(GameObject& gameObject, bool several)
    {
        const int32_t instanceID = gameObject.GetInstanceID();
        if (!several || !Object::StillExists(instanceID, &gameObject))
            return;
        TRELM_ERROR_OBJECT(instanceID, "%s", gameObject.IsPersistent() ? "Prefab has multiple Transform components! Removing them automatically would not be safe."
                                              : "GameObject has multiple Transform components! Merged into single one.");
    }
}

void GameObject::CheckConsistency()
{
    Super::CheckConsistency();
    const int32_t instanceID = GetInstanceID();

    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const int32_t id = InstanceIDOf(m_Component[i].component);
        for (size_t j = m_Component.size(); j-- > i + 1;)
        {
            if (InstanceIDOf(m_Component[j].component) != id)
                continue;
            TRELM_ERROR_OBJECT(instanceID, "Object %s (named '%s') has multiple entries of the same %s component. Removing it!",
                GetType()->className, GetName(), ClassNameOfTypeIndex(m_Component[i].typeIndex));
            m_Component.erase(m_Component.begin() + j);
        }
    }

    for (size_t i = 0; i < m_Component.size();)
    {
        if (Object::IsInstanceIDKnown(InstanceIDOf(m_Component[i].component)))
        {
            ++i;
            continue;
        }
        TRELM_ERROR_OBJECT(instanceID, "Component could not be loaded when loading game object. Cleaning up!");
        m_Component.erase(m_Component.begin() + i);
    }

    for (ComponentPair& pair : m_Component)
        pair.typeIndex = pair.component != nullptr ? int32_t(pair.component->GetRuntimeTypeIndex()) : 0;

    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = m_Component[i].component;
        if (component != nullptr && component->m_GameObject == nullptr)
        {
            TRELM_ERROR_OBJECT(instanceID, "Component (%s) has a broken GameObject reference. Fixing!", component->GetType()->className);
            component->m_GameObject = this;
        }
        else if (component != nullptr && component->m_GameObject != this)
        {
            // The other game object keeps it: only this list lets go.
            TRELM_ERROR_OBJECT(instanceID, "Component (%s) added to multiple GameObjects! Removing it!", component->GetType()->className);
            m_Component.erase(m_Component.begin() + i);
            continue;
        }
        ++i;
    }

    ReportSurplusTransforms(*this, EnsureSingleTransformFirst());
}

bool GameObject::EnsureSingleTransformFirst()
{
    const int32_t instanceID = GetInstanceID();
    int kept = -1;
    bool several = false;
    bool mixedSeen = false;
    for (int i = 0; i < int(m_Component.size());)
    {
        Component* component = m_Component[size_t(i)].component;
        if (!IsTransform(component))
        {
            ++i;
            continue;
        }
        if (kept < 0)
        {
            kept = i++;
            continue;
        }
        several = true;
        if (IsPersistent())
            return true;
        Transform& keptTransform = *static_cast<Transform*>(m_Component[size_t(kept)].component);
        Transform& extra = *static_cast<Transform*>(component);
        int removed = i;
        if (keptTransform.GetType() != extra.GetType() && !mixedSeen && (IsRect(&keptTransform) || IsRect(&extra)))
        {
            // A rect transform wins over a plain one and takes its place and values.
            mixedSeen = true;
            if (IsRect(&keptTransform))
                MergeTransformInto(extra, keptTransform, true);
            else
            {
                MergeTransformInto(keptTransform, extra, true);
                removed = kept;
                kept = i - 1;
            }
        }
        else
            MergeTransformInto(extra, keptTransform, false);
        // The removal is told to the components, whose callbacks may destroy this game object.
        if (!Object::StillExists(instanceID, this))
            return true;
        // Either removal moves the next pair into place i.
        RemoveComponentAtIndex(removed);
        if (!Object::StillExists(instanceID, this))
            return true;
    }

    if (kept < 0)
    {
        TRELM_ERROR_OBJECT(instanceID, "Transform component could not be found on game object. Adding one!");
        AddMissingTransform();
        return several;
    }
    if (kept > 0)
    {
        const ComponentPair pair = m_Component[size_t(kept)];
        m_Component.erase(m_Component.begin() + kept);
        m_Component.insert(m_Component.begin(), pair);
    }
    return several;
}

void GameObject::AddMissingTransform()
{
    const int32_t instanceID = GetInstanceID();
    Object* made = Object::CreateByType(Component::GetTypeStatic(), Transform::GetTypeStatic(), 0, GetMemoryLabel(), kCreateObjectDefault);
    if (made == nullptr)
        return;
    made->Reset();
    Transform* transform = static_cast<Transform*>(made);
    const int32_t transformID = transform->GetInstanceID();
    InsertComponentFirst(transform);
    if (!Object::StillExists(instanceID, this) || !Object::StillExists(transformID, transform))
        return;
    SendMessageAny(EngineMessages::kOnDidAddComponentMessage, transform);
    if (!Object::StillExists(instanceID, this) || !Object::StillExists(transformID, transform))
        return;

    // A loaded object belongs to the last loaded scene.
    const SceneRootHooks& hooks = GetSceneRootHooks();
    TrelmScene* target = hooks.targetSceneForLoadedRoot != nullptr ? hooks.targetSceneForLoadedRoot() : nullptr;
    TrelmScene* current = transform->GetRootSceneHandle();
    if (target == nullptr || current == target || transform->GetParent() != nullptr || IsPersistent())
        return;
    transform->UnlinkSceneRoot();
    transform->LinkSceneRoot(*target);
    if (hooks.sceneChanged != nullptr)
        hooks.sceneChanged(*this, current, target);
}

void Trelm::Component::CheckConsistency()
{
    Super::CheckConsistency();
    GameObject* gameObject = m_GameObject;
    if (gameObject == nullptr || gameObject->GetComponentIndex(this) >= 0)
        return;
    TRELM_ERROR_OBJECT(gameObject->GetInstanceID(), "CheckConsistency: GameObject does not reference component %s. Fixing.", GetType()->className);
    // Listed only: the load wakes this component with everything else it read, after its game
    // object's own repair and transform. Woken now it would meet a hierarchy not built yet.
    gameObject->AppendComponentRaw(this);
    SetHideFlags(gameObject->GetHideFlags());
    gameObject->SetSupportedMessagesDirty();
    // A transform joins as the game object's one transform, first: beside another (the one the
    // game object's own repair added) the two are merged as that repair merges them.
    if (IsTransform(this))
        ReportSurplusTransforms(*gameObject, gameObject->EnsureSingleTransformFirst());
}
