// The shipped state: the constraint classes are declared but never registered, so the manager's
// type tests match nothing; its update integrates and walks its lists, collects nothing and
// schedules no job. This program starts no job system, so a scheduled job would crash it.

#include "Modules/Animation/Constraints/ConstraintComponent.h"
#include "Modules/Animation/Constraints/ConstraintManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestClassIDs.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

#include <gtest/gtest.h>

namespace
{
// A behaviour in the constraint manager's list that is no constraint.
class ListedBehaviour : public Behaviour
{
    TRELM_DECLARE_OBJECT_CLASS(ListedBehaviour, Behaviour)
public:
    explicit ListedBehaviour(MemLabelId label) : Behaviour(label), m_Node(this) {}
    void AddToManager() override { GetConstraintManager().AddBehaviour(m_Node, 0); }
    void RemoveFromManager() override { GetConstraintManager().RemoveBehaviour(m_Node); }
    bool IsListed() const { return m_Node.IsInList(); }

protected:
    ~ListedBehaviour() override {}

private:
    BehaviourListNode m_Node;
};
TRELM_IMPLEMENT_OBJECT_CLASS(ListedBehaviour)

TEST(ConstraintShippedTests, TheUnregisteredClassesLeaveTheManagerNothingToRun)
{
    for (const TypeRecord* type : { ConstraintComponent::GetTypeStatic(), PositionConstraint::GetTypeStatic(), RotationConstraint::GetTypeStatic(),
                                    ScaleConstraint::GetTypeStatic(), ParentConstraint::GetTypeStatic(), AimConstraint::GetTypeStatic(),
                                    LookAtConstraint::GetTypeStatic() })
    {
        EXPECT_STREQ("[UNREGISTERED]", type->className);
        EXPECT_EQ(TypeRecord::kUnnumbered, type->runtimeTypeIndex);
        EXPECT_EQ(0u, type->descendantCount);
    }

    GameObject* gameObject = CreateObjectFromCode<GameObject>();
    GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic());
    ListedBehaviour& listed = *static_cast<ListedBehaviour*>(GameObjectUtility::AddComponent(*gameObject, ListedBehaviour::GetTypeStatic()));
    gameObject->Activate();
    ASSERT_TRUE(listed.IsListed());
    EXPECT_FALSE(listed.IsDerivedFrom(ConstraintComponent::GetTypeStatic()));

    // The player loop's cell runs the manager through the hook its construction stored.
    ASSERT_NE(nullptr, GetConstraintManagerUpdateHookSlot());
    GetConstraintManagerUpdateHookSlot()();
    GetConstraintManager().Update();
    EXPECT_TRUE(listed.IsListed());
    EXPECT_EQ(Vector3f::zero, gameObject->GetTransformPtr()->GetPosition());
    GameObjectUtility::DestroyObjectFully(gameObject);
}
} // namespace

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterGameCodeTypes();
        GetTypeManager().RegisterType(MakeObjectTypeRegistration<ListedBehaviour>("ListedBehaviour", "", "Tests", TestClassIDs::kConstraints + 30));
    });
}
