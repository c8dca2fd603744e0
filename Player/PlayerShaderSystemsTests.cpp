// The shaders' cell of the player loop.

#include "Player/PlayerLoop.h"
#include "Player/PlayerLoopSystems.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>

// "PostLateUpdate/ShaderHandleErrors" empties the re-check queue once a frame: without it the
// queue grew by a shader at each failed selection.
TEST(PlayerShaderSystemsTests, ShaderHandleErrorsDrainsTheRecheckQueue)
{
    InstallPlayerLoopSystems();
    const int cell = GetPlayerLoopCellIndex("PostLateUpdate/ShaderHandleErrors");
    ASSERT_GE(cell, 0);
    PlayerLoopSystem::UpdateFunction system = GetPlayerLoopFunctionTable().systems[cell];
    ASSERT_NE(nullptr, system);
    Shader::QueueRecheck(nullptr);
    Shader::QueueRecheck(nullptr);
    system();
    dynamic_array<int32_t> left(kMemTempAlloc);
    Shader::TakeQueuedRechecks(left);
    EXPECT_TRUE(left.empty());
}
