// Game.Spawner inside the binding tests' engine, frame by frame on the manual clock: Start
// clones the scene's "Capsule", the coroutine moves the clone every frame, Destroy ends it after
// 0.5 s, and the coroutine then sees it equal null and stops.
#include "Scripts/Game/Spawner.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Scripts/Engine/Core/EngineObjectsTestScripts.h"
#include "Scripts/Game/GameScriptsTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace TE = TrelmEngine;

struct SpawnerTests : EngineObjectsTest::Fixture
{
    void SetUp() override
    {
        Fixture::SetUp();
        RegisterGameScriptsForTests();
    }
};

// The spawner's lines out of what the frames wrote to standard output.
std::vector<std::string> SpawnerLines(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Spawner: ", 0) == 0)
            lines.push_back(line.substr(9));
    return lines;
}

TEST_F(SpawnerTests, TheCloneMovesEveryFrameUntilItsDestructionAndThenEqualsNull)
{
    TE::GameObject* capsule = NewWrapped("Capsule");
    testing::internal::CaptureStdout();
    TE::GameObject* host = NewWrapped("Spawner");
    host->AddComponent<Game::Spawner>();
    // Start runs before the first frame's updates; the coroutine's first step runs as it
    // starts, then one a frame of 0.02 s. The clone goes at the end of the frame that passes
    // 0.5 s, and the next step sees null.
    for (int frame = 0; frame < 30; ++frame)
        Frame();
    const std::vector<std::string> lines = SpawnerLines(testing::internal::GetCapturedStdout());
    ASSERT_EQ(28u, lines.size());
    EXPECT_EQ("spawned Capsule(Clone)", lines[0]);
    EXPECT_EQ("frame 1: Capsule(Clone) at y 9", lines[1]);
    EXPECT_EQ("frame 2: Capsule(Clone) at y 8", lines[2]);
    EXPECT_EQ("frame 26: Capsule(Clone) at y -16", lines[26]);
    EXPECT_EQ("frame 27: obj == null", lines[27]);
    EXPECT_TRUE(TE::Object::op_Inequality(capsule, nullptr));
}

TEST_F(SpawnerTests, WithoutATemplateItSaysSoAndSpawnsNothing)
{
    testing::internal::CaptureStdout();
    NewWrapped("Spawner")->AddComponent<Game::Spawner>();
    Frame();
    EXPECT_EQ(std::vector<std::string>({"no 'Capsule' to clone"}), SpawnerLines(testing::internal::GetCapturedStdout()));
}
} // namespace
