#pragma once
// UI::CanvasGroup: the behaviour that scales the opacity of the canvas UI below its game
// object, and carries the interactable and blocks-raycasts switches script code reads. A group
// may cut itself off from the groups above it. Changes reach the canvas renderers below by the
// message "OnCanvasGroupChanged". Main thread.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Serialize/SerializeDeclaration.h"

class Transform;

namespace UI
{
    class CanvasGroup : public Behaviour
    {
        TRELM_DECLARE_OBJECT_CLASS(CanvasGroup, Behaviour)
        TRELM_DECLARE_SERIALIZE(CanvasGroup)
    public:
        explicit CanvasGroup(MemLabelId label);

        void AwakeFromLoad(int mode) override;
        // The alpha within 0..1 (a loaded NaN becomes 1).
        void CheckConsistency() override;
        void AddToManager() override { NotifyGroupChanged(); }
        void RemoveFromManager() override { NotifyGroupChanged(); }

        float GetAlpha() const { return m_Alpha; }
        // Clamped to 0..1; NaN is ignored (it would reach every vertex colour below). A change
        // on an enabled group tells the subtree.
        void SetAlpha(float alpha);
        bool GetInteractable() const { return m_Interactable; }
        bool GetBlocksRaycasts() const { return m_BlocksRaycasts; }
        bool GetIgnoreParentGroups() const { return m_IgnoreParentGroups; }
        // The stored switches as loaded data sets them.
        void SetStoredSwitches(bool interactable, bool blocksRaycasts, bool ignoreParentGroups);

        // "OnCanvasGroupChanged" to the game object's subtree, when it is active.
        void NotifyGroupChanged();

        // The product of the enabled groups' alphas from start up to stop (included; null: to
        // the top), times base; a group ignoring its parents ends the walk without the base.
        static float GetGroupAlpha(Transform* start, Transform* stop, float base);

    protected:
        ~CanvasGroup() override = default;

    private:
        // The values the subtree was last told (a NaN alpha: never told).
        bool SubtreeKnowsValues() const;

        float m_Alpha;
        bool m_Interactable;
        bool m_BlocksRaycasts;
        bool m_IgnoreParentGroups;
        float m_ToldAlpha;
        bool m_ToldIgnoreParentGroups;
    };
}
