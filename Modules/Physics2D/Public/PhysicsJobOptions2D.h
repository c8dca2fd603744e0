#pragma once
// PhysicsJobOptions2D: how the world step would spread over job workers (stored version 2). The
// step here is Box2D's serial one whatever these say; they are stored, transferred, repaired and
// copied into the tuning record, and the pose jobs read m_InterpolationPosesPerJob.

#include <cstdint>

struct PhysicsJobOptions2D
{
    static constexpr int kIntegerCount = 15;
    static constexpr int32_t kMaximumPerJob = 1000000;

    bool useMultithreading = false;
    bool useConsistencySorting = false;
    int32_t m_InterpolationPosesPerJob = 100;
    int32_t m_NewContactsPerJob = 30;
    int32_t m_CollideContactsPerJob = 100;
    int32_t m_ClearFlagsPerJob = 200;
    int32_t m_ClearBodyForcesPerJob = 200;
    int32_t m_SyncDiscreteFixturesPerJob = 50;
    int32_t m_SyncContinuousFixturesPerJob = 50;
    int32_t m_FindNearestContactsPerJob = 100;
    int32_t m_UpdateTriggerContactsPerJob = 100;
    int32_t m_IslandSolverCostThreshold = 100;
    int32_t m_IslandSolverBodyCostScale = 1;
    int32_t m_IslandSolverContactCostScale = 10;
    int32_t m_IslandSolverJointCostScale = 10;
    int32_t m_IslandSolverBodiesPerJob = 50;
    int32_t m_IslandSolverContactsPerJob = 50;

    static const char* GetTypeString() { return "PhysicsJobOptions2D"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The fifteen integers in stored order.
    static int32_t PhysicsJobOptions2D::* const kIntegers[kIntegerCount];
    // Each integer into [1, 1000000].
    void Clamp();
};
