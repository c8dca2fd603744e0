// The modules' cells as the player installs them from the module table: every row's cell fills
// its loop system with a runner of its own, and the animation module's cells run its hooks only
// while the world plays.

#include "Modules/Animation/AnimationManager.h"
#include "Modules/Animation/AnimationModule.h"
#include "Modules/Animation/Constraints/ConstraintManager.h"
#include "Player/PlayerLoop.h"
#include "Player/PlayerLoopSystems.h"
#include "Player/Registration/ModuleTable.h"
#include "Runtime/Interfaces/ModuleDescriptor.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
    int s_Runs = 0;
    void CountRun() { ++s_Runs; }
}

TEST(PlayerLoopModuleCellsTests, EveryRowsCellFillsItsSystemWithARunnerOfItsOwn)
{
    InstallPlayerLoopSystems();
    const PlayerLoopFunctionTable& table = GetPlayerLoopFunctionTable();
    std::set<PlayerLoopSystem::UpdateFunction> runners;
    std::set<std::string> systems;
    for (const ModuleDescriptor* module : GetModuleTable())
        for (size_t i = 0; i < module->cellCount; ++i)
        {
            const int cell = GetPlayerLoopCellIndex(module->cells[i].system);
            ASSERT_GE(cell, 0) << module->cells[i].system;
            EXPECT_NE(nullptr, table.systems[cell]) << module->cells[i].system;
            EXPECT_TRUE(runners.insert(table.systems[cell]).second) << module->cells[i].system << " shares a runner";
            systems.insert(module->cells[i].system);
        }
    // The animation module's three, from its row: no hand-written cells in the player.
    for (const char* system : {"FixedUpdate/LegacyFixedAnimationUpdate", "PreLateUpdate/LegacyAnimationUpdate", "PreLateUpdate/ConstraintManagerUpdate"})
        EXPECT_EQ(1u, systems.count(system)) << system;
    EXPECT_EQ(23u, systems.size());
}

TEST(PlayerLoopModuleCellsTests, AnimationCellsRunTheirHooksOnlyWhileTheWorldPlays)
{
    AnimationPlayerLoopHooks& hooks = GetAnimationPlayerLoopHooks();
    const AnimationPlayerLoopHooks saved = hooks;
    ConstraintManagerHook& constraints = GetConstraintManagerUpdateHookSlot();
    const ConstraintManagerHook savedConstraints = constraints;
    hooks.update = &CountRun;
    hooks.fixedUpdate = &CountRun;
    constraints = &CountRun;
    s_Runs = 0;
    ModuleFrame frame;
    for (const char* system : {"FixedUpdate/LegacyFixedAnimationUpdate", "PreLateUpdate/LegacyAnimationUpdate", "PreLateUpdate/ConstraintManagerUpdate"})
    {
        frame.worldPlaying = false;
        EXPECT_TRUE(RunModuleCell(kAnimationModule, system, frame)) << system;
        frame.worldPlaying = true;
        EXPECT_TRUE(RunModuleCell(kAnimationModule, system, frame)) << system;
    }
    EXPECT_EQ(3, s_Runs);
    // Before the module made its hooks, the cells do nothing.
    hooks = {};
    constraints = nullptr;
    EXPECT_TRUE(RunModuleCell(kAnimationModule, "PreLateUpdate/LegacyAnimationUpdate", frame));
    EXPECT_TRUE(RunModuleCell(kAnimationModule, "PreLateUpdate/ConstraintManagerUpdate", frame));
    EXPECT_EQ(3, s_Runs);
    hooks = saved;
    constraints = savedConstraints;
}
