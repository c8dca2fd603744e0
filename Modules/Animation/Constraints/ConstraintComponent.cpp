/*
 * Ties constraint components to the constraint manager: each embeds a list node that points back
 * to it, and the add and remove overrides pass that same node, so it has to live inside the
 * component.
 */
#include "Modules/Animation/Constraints/ConstraintComponent.h"

#include "Modules/Animation/Constraints/ConstraintManager.h"
#include "Runtime/BaseClasses/ObjectFactory.h"

// Abstract, because none of these classes implements the five pure virtual operations.
TRELM_IMPLEMENT_ABSTRACT_OBJECT_CLASS(ConstraintComponent)
TRELM_IMPLEMENT_ABSTRACT_OBJECT_CLASS(PositionConstraint)
TRELM_IMPLEMENT_ABSTRACT_OBJECT_CLASS(RotationConstraint)
TRELM_IMPLEMENT_ABSTRACT_OBJECT_CLASS(ScaleConstraint)
TRELM_IMPLEMENT_ABSTRACT_OBJECT_CLASS(ParentConstraint)
TRELM_IMPLEMENT_ABSTRACT_OBJECT_CLASS(AimConstraint)
TRELM_IMPLEMENT_ABSTRACT_OBJECT_CLASS(LookAtConstraint)

ConstraintComponent::ConstraintComponent(MemLabelId label)
    : Behaviour(label), m_ManagerNode(this)
{
}

ConstraintComponent::~ConstraintComponent()
{
}

void ConstraintComponent::AddToManager()
{
    GetConstraintManager().AddBehaviour(m_ManagerNode, 0);
}

void ConstraintComponent::RemoveFromManager()
{
    GetConstraintManager().RemoveBehaviour(m_ManagerNode);
}

// Both offset arrays allocate under the component's own memory label.
ParentConstraint::ParentConstraint(MemLabelId label)
    : ConstraintComponent(label), m_TranslationOffsets(label), m_RotationOffsets(label)
{
}
