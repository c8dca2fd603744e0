/*
 * Keeps a canvas group's opacity and switches and tells the transforms below when they change.
 * Enabling, disabling, loading and SetAlpha all lead to NotifyGroupChanged, which records the
 * values it announces; AwakeFromLoad compares against that record to avoid a second message.
 * SetStoredSwitches stores without telling anyone. GetGroupAlpha works the other way, walking up
 * from a transform to collect the opacity that applies to it.
 */
#include "Modules/UI/CanvasGroup.h"

#include "Modules/UI/CanvasMessages.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace UI
{
TRELM_IMPLEMENT_OBJECT_CLASS(CanvasGroup)

    CanvasGroup::CanvasGroup(MemLabelId label)
        : Behaviour(label), m_Alpha(1.0f), m_Interactable(true), m_BlocksRaycasts(true), m_IgnoreParentGroups(false),
          m_ToldAlpha(std::numeric_limits<float>::quiet_NaN()), m_ToldIgnoreParentGroups(false)
    {
    }

    bool CanvasGroup::SubtreeKnowsValues() const
    {
        // NaN equals nothing, so a group that has told nobody yet compares as changed.
        return m_ToldAlpha == m_Alpha && m_ToldIgnoreParentGroups == m_IgnoreParentGroups;
    }

    void CanvasGroup::AwakeFromLoad(int mode)
    {
        // Taken first because waking can run message receivers that destroy this group. Afterwards
        // the ID shows whether the members may still be read.
        const int32_t self = GetInstanceID();
        Super::AwakeFromLoad(mode);
        if (Object::IDToPointer(self) != this)
            return;
        // Being enabled may just have told the subtree (and an object gets more than one awake
        // as a component is added): only values the subtree has not seen are a change.
        if ((mode & 5) != 5 && !SubtreeKnowsValues())
            NotifyGroupChanged();
    }

    void CanvasGroup::CheckConsistency()
    {
        Super::CheckConsistency();
        // std::clamp would hand a NaN back unchanged, so it is replaced beforehand.
        m_Alpha = std::isnan(m_Alpha) ? 1.0f : std::clamp(m_Alpha, 0.0f, 1.0f);
    }

    void CanvasGroup::SetAlpha(float alpha)
    {
        if (std::isnan(alpha))
            return;
        // Compared after the clamp: 1.5 on a group at 1 changes nothing and tells nobody.
        alpha = std::clamp(alpha, 0.0f, 1.0f);
        if (alpha == m_Alpha)
            return;
        m_Alpha = alpha;
        // A disabled group only stores the value; enabling it later sends the message.
        if (GetEnabled())
            NotifyGroupChanged();
    }

    void CanvasGroup::SetStoredSwitches(bool interactable, bool blocksRaycasts, bool ignoreParentGroups)
    {
        m_Interactable = interactable;
        m_BlocksRaycasts = blocksRaycasts;
        m_IgnoreParentGroups = ignoreParentGroups;
    }

    void CanvasGroup::NotifyGroupChanged()
    {
        GameObject* gameObject = GetGameObjectPtr();
        if (gameObject == nullptr || !gameObject->IsActive())
            return;
        Transform* transform = gameObject->GetTransformPtr();
        if (transform == nullptr)
            return;
        // Recorded before sending, so a receiver that changes the group again is compared with the
        // current values. The early returns above leave the record alone, since nobody was told.
        m_ToldAlpha = m_Alpha;
        m_ToldIgnoreParentGroups = m_IgnoreParentGroups;
        SendToTransformSubtree(transform->GetInstanceID(), EngineMessages::kOnCanvasGroupChangedMessage);
    }

    float CanvasGroup::GetGroupAlpha(Transform* start, Transform* stop, float base)
    {
        if (start == nullptr)
            return base;
        float product = 1.0f;
        for (Transform* transform = start; transform != nullptr; transform = transform->GetParent())
        {
            GameObject* gameObject = transform->GetGameObjectPtr();
            CanvasGroup* group = gameObject != nullptr ? static_cast<CanvasGroup*>(gameObject->FindComponentByTypeIndex(GetTypeStatic())) : nullptr;
            if (group != nullptr && group->GetEnabled())
            {
                product *= group->m_Alpha;
                // Tested after the group's own alpha is multiplied in: 0.5 below an ignoring 0.5
                // gives 0.25, whatever the base.
                if (group->m_IgnoreParentGroups)
                    return product;
            }
            if (transform == stop)
                break;
        }
        return product * base;
    }

    template<class TransferFunction>
    void CanvasGroup::Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Alpha, "m_Alpha");
        transfer.Transfer(m_Interactable, "m_Interactable");
        transfer.Transfer(m_BlocksRaycasts, "m_BlocksRaycasts");
        transfer.Transfer(m_IgnoreParentGroups, "m_IgnoreParentGroups");
        transfer.Align();
    }
    TRELM_IMPLEMENT_SERIALIZE(CanvasGroup)
}
