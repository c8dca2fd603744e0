/*
 * Supplies the out-of-line parts of the test constraint template, instantiates it for six kinds
 * and registers the types. The header declares these instantiations extern, so they have to exist
 * here.
 */
#include "Modules/Animation/Constraints/ConstraintTestTypes.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "TestSupport/Core/TestClassIDs.h"

template<class Kind>
TypeRecord TestConstraint<Kind>::s_TypeRecord = TRELM_UNREGISTERED_TYPE_RECORD;
// The factory function of each type; the second argument is ignored.
template<class Kind>
Object* TestConstraint<Kind>::Produce(MemLabelId label, int)
{
    return TRELM_NEW(TestConstraint<Kind>, label)(label);
}

// These follow the member definitions above, which an explicit instantiation needs to see.
template class TestConstraint<PositionConstraint>;
template class TestConstraint<RotationConstraint>;
template class TestConstraint<ScaleConstraint>;
template class TestConstraint<ParentConstraint>;
template class TestConstraint<AimConstraint>;
template class TestConstraint<LookAtConstraint>;

namespace
{
// The class ID is the base plus offset, so two types must not share an offset.
template<class T>
void Register(const char* name, int offset, uint32_t flags = 0)
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<T>(name, "", "Tests", TestClassIDs::kConstraints + offset, flags));
}
} // namespace

void RegisterConstraintTestTypes()
{
    // Bases go before the classes derived from them. The abstract kinds use 2 to 7 and their test
    // classes the same number plus 10, so position has 2 and 12.
    Register<ConstraintComponent>("ConstraintComponent", 1, kTypeIsAbstract);
    Register<PositionConstraint>("PositionConstraint", 2, kTypeIsAbstract);
    Register<RotationConstraint>("RotationConstraint", 3, kTypeIsAbstract);
    Register<ScaleConstraint>("ScaleConstraint", 4, kTypeIsAbstract);
    Register<ParentConstraint>("ParentConstraint", 5, kTypeIsAbstract);
    Register<AimConstraint>("AimConstraint", 6, kTypeIsAbstract);
    Register<LookAtConstraint>("LookAtConstraint", 7, kTypeIsAbstract);
    Register<TestPositionConstraint>("TestPositionConstraint", 12);
    Register<TestRotationConstraint>("TestRotationConstraint", 13);
    Register<TestScaleConstraint>("TestScaleConstraint", 14);
    Register<TestParentConstraint>("TestParentConstraint", 15);
    Register<TestAimConstraint>("TestAimConstraint", 16);
    Register<TestLookAtConstraint>("TestLookAtConstraint", 17);
}
