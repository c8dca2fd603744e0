#include "Modules/Physics2D/Public/PhysicsJobOptions2D.h"

#include "Runtime/Serialize/SerializeTransfer.h"

#include <algorithm>

int32_t PhysicsJobOptions2D::* const PhysicsJobOptions2D::kIntegers[kIntegerCount] = {
    &PhysicsJobOptions2D::m_InterpolationPosesPerJob, &PhysicsJobOptions2D::m_NewContactsPerJob,
    &PhysicsJobOptions2D::m_CollideContactsPerJob, &PhysicsJobOptions2D::m_ClearFlagsPerJob,
    &PhysicsJobOptions2D::m_ClearBodyForcesPerJob, &PhysicsJobOptions2D::m_SyncDiscreteFixturesPerJob,
    &PhysicsJobOptions2D::m_SyncContinuousFixturesPerJob, &PhysicsJobOptions2D::m_FindNearestContactsPerJob,
    &PhysicsJobOptions2D::m_UpdateTriggerContactsPerJob, &PhysicsJobOptions2D::m_IslandSolverCostThreshold,
    &PhysicsJobOptions2D::m_IslandSolverBodyCostScale, &PhysicsJobOptions2D::m_IslandSolverContactCostScale,
    &PhysicsJobOptions2D::m_IslandSolverJointCostScale, &PhysicsJobOptions2D::m_IslandSolverBodiesPerJob,
    &PhysicsJobOptions2D::m_IslandSolverContactsPerJob,
};

void PhysicsJobOptions2D::Clamp()
{
    for (int32_t PhysicsJobOptions2D::* field : kIntegers)
        this->*field = std::max(std::min(this->*field, kMaximumPerJob), 1);
}

template<class TransferFunction>
void PhysicsJobOptions2D::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(useMultithreading, "useMultithreading");
    transfer.Transfer(useConsistencySorting, "useConsistencySorting");
    transfer.Align();
    transfer.Transfer(m_InterpolationPosesPerJob, "m_InterpolationPosesPerJob");
    transfer.Transfer(m_NewContactsPerJob, "m_NewContactsPerJob");
    transfer.Transfer(m_CollideContactsPerJob, "m_CollideContactsPerJob");
    transfer.Transfer(m_ClearFlagsPerJob, "m_ClearFlagsPerJob");
    transfer.Transfer(m_ClearBodyForcesPerJob, "m_ClearBodyForcesPerJob");
    transfer.Transfer(m_SyncDiscreteFixturesPerJob, "m_SyncDiscreteFixturesPerJob");
    transfer.Transfer(m_SyncContinuousFixturesPerJob, "m_SyncContinuousFixturesPerJob");
    transfer.Transfer(m_FindNearestContactsPerJob, "m_FindNearestContactsPerJob");
    transfer.Transfer(m_UpdateTriggerContactsPerJob, "m_UpdateTriggerContactsPerJob");
    transfer.Transfer(m_IslandSolverCostThreshold, "m_IslandSolverCostThreshold");
    transfer.Transfer(m_IslandSolverBodyCostScale, "m_IslandSolverBodyCostScale");
    transfer.Transfer(m_IslandSolverContactCostScale, "m_IslandSolverContactCostScale");
    transfer.Transfer(m_IslandSolverJointCostScale, "m_IslandSolverJointCostScale");
    transfer.Transfer(m_IslandSolverBodiesPerJob, "m_IslandSolverBodiesPerJob");
    transfer.Transfer(m_IslandSolverContactsPerJob, "m_IslandSolverContactsPerJob");
}

template void PhysicsJobOptions2D::Transfer<BinaryStreamWrite>(BinaryStreamWrite&);
template void PhysicsJobOptions2D::Transfer<BinaryStreamRead>(BinaryStreamRead&);
template void PhysicsJobOptions2D::Transfer<PPtrRemapper>(PPtrRemapper&);
template void PhysicsJobOptions2D::Transfer<TypeTreeBuilder>(TypeTreeBuilder&);
template void PhysicsJobOptions2D::Transfer<SafeBinaryRead>(SafeBinaryRead&);
