#pragma once
// UI::CanvasGroup: the behaviour that scales the opacity of the canvas UI below its game
// object. Here: its values and stored form; the alpha's reach into the renderers comes with
// them.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Serialize/SerializeDeclaration.h"

namespace UI
{
    class CanvasGroup : public Behaviour
    {
        TRELM_DECLARE_OBJECT_CLASS(CanvasGroup, Behaviour)
        TRELM_DECLARE_SERIALIZE(CanvasGroup)
    public:
        explicit CanvasGroup(MemLabelId label);

        void AddToManager() override {}
        void RemoveFromManager() override {}

        float GetAlpha() const { return m_Alpha; }
        bool GetInteractable() const { return m_Interactable; }
        bool GetBlocksRaycasts() const { return m_BlocksRaycasts; }
        bool GetIgnoreParentGroups() const { return m_IgnoreParentGroups; }

    protected:
        ~CanvasGroup() override = default;

    private:
        float m_Alpha;
        bool m_Interactable;
        bool m_BlocksRaycasts;
        bool m_IgnoreParentGroups;
    };
}
