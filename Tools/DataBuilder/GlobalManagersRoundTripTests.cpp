// The global managers as the data builder writes them read back in the player's reader.
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/GlobalGameManagersWriter.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(GlobalManagersRoundTripTests, TimeAndInputManagersReadBackThePlainWay)
{
    TimeManager* time = CreateObjectFromCode<TimeManager>();
    time->SetFixedDeltaTime(1.0f / 60.0f);
    time->SetMaximumDeltaTime(0.1f);
    time->SetTimeScale(1.5f);
    InputManager* input = CreateObjectFromCode<InputManager>();
    input->RemoveAllAxes();
    InputAxis drop;
    drop.SetName("Drop");
    drop.positiveButton = StringToKey("down");
    drop.altPositiveButton = StringToKey("joystick 2 button 5");
    drop.sensitivity = 7.0f;
    input->AddAxis(drop);
    input->AddSubmitCancelAxes();

    SerializedFileWriter writer("/data/Data");
    EXPECT_EQ(1, writer.AddObject(*input));
    EXPECT_EQ(2, writer.AddObject(*time));
    WrittenFile file;
    ASSERT_TRUE(writer.Write(file.bytes));
    Object::DestroyObject(time);
    Object::DestroyObject(input);

    TestLogCapture log;
    ASSERT_TRUE(file.Open());
    ASSERT_EQ(2u, file->GetObjects().size());

    InputManager* readInput = CreateObjectFromCode<InputManager>();
    TimeManager* readTime = CreateObjectFromCode<TimeManager>();
    bool withTypeTree = true;
    file->ReadObject(1, 0, false, nullptr, &withTypeTree, *readInput);
    EXPECT_FALSE(withTypeTree);
    withTypeTree = true;
    file->ReadObject(2, 0, false, nullptr, &withTypeTree, *readTime);
    EXPECT_FALSE(withTypeTree);

    ASSERT_EQ(4u, readInput->GetAxisCount());
    const InputAxis& readDrop = readInput->GetAxis(0);
    EXPECT_STREQ("Drop", readDrop.GetName().c_str());
    EXPECT_EQ(InputAxis::HashName("Drop"), readDrop.GetNameHash());
    EXPECT_EQ(StringToKey("down"), readDrop.positiveButton);
    EXPECT_EQ(JoystickButtonToKey(2, 5), readDrop.altPositiveButton);
    EXPECT_EQ(7.0f, readDrop.sensitivity);
    EXPECT_STREQ("Cancel", readInput->GetAxis(3).GetName().c_str());
    EXPECT_EQ(1.0f / 60.0f, readTime->GetFixedDeltaTime());
    EXPECT_EQ(0.1f, readTime->GetMaximumDeltaTime());
    EXPECT_EQ(1.5f, readTime->GetTimeScale());
    EXPECT_EQ(0.03f, readTime->GetMaximumParticleDeltaTime());
    ExpectNothingLogged(log);
    Object::DestroyObject(readTime);
    Object::DestroyObject(readInput);
}

TEST(GlobalManagersRoundTripTests, PlayerAndBuildSettingsAtTheirSlotsWithoutTheToken)
{
    PlayerSettings* player = CreateObjectFromCode<PlayerSettings>();
    player->companyName = "Trelm Games";
    player->productName = "Capsules";
    player->defaultScreenOrientation = 1;
    player->runInBackground = true;
    player->m_ActiveColorSpace = 1;
    BuildSettings* build = CreateObjectFromCode<BuildSettings>();
    build->scenes.push_back(core::string("Assets/Scenes/Menu.trelm"));
    build->scenes.push_back(core::string("Assets/Scenes/Game.trelm"));
    build->m_GraphicsAPIs.push_back(16);
    build->m_GraphicsAPIs.push_back(8);
    build->m_AuthToken = "a-build-credential";
    build->m_Version = "4.6.1f1";
    TimeManager* time = CreateObjectFromCode<TimeManager>();

    GlobalGameManagersWriter managers("/data/Data");
    EXPECT_TRUE(managers.SetManager(ManagerContext::kPlayerSettings, *player));
    EXPECT_TRUE(managers.SetManager(ManagerContext::kBuildSettings, *build));
    EXPECT_TRUE(managers.SetManager(ManagerContext::kTimeManager, *time));
    {
        TestLogCapture log;
        EXPECT_FALSE(managers.SetManager(ManagerContext::kTimeManager, *build));
        EXPECT_FALSE(managers.SetManager(ManagerContext::kGlobalManagerCount, *build));
        EXPECT_EQ(2u, log.Count());
    }
    WrittenFile file;
    ASSERT_TRUE(managers.Write(file.bytes));
    // The token never reaches the data.
    EXPECT_EQ(nullptr, memmem(file.bytes.data(), file.bytes.size(), "a-build-credential", 18));
    Object::DestroyObject(player);
    Object::DestroyObject(build);
    Object::DestroyObject(time);

    TestLogCapture log;
    ASSERT_TRUE(file.Open());
    ASSERT_EQ(3u, file->GetObjects().size());
    EXPECT_EQ(PlayerSettings::GetTypeStatic(), file->GetTypeOfObject(1));
    EXPECT_EQ(TimeManager::GetTypeStatic(), file->GetTypeOfObject(8));
    EXPECT_EQ(BuildSettings::GetTypeStatic(), file->GetTypeOfObject(11));

    PlayerSettings* readPlayer = CreateObjectFromCode<PlayerSettings>();
    BuildSettings* readBuild = CreateObjectFromCode<BuildSettings>();
    bool withTypeTree = true;
    file->ReadObject(1, 0, false, nullptr, &withTypeTree, *readPlayer);
    EXPECT_FALSE(withTypeTree);
    withTypeTree = true;
    file->ReadObject(11, 0, false, nullptr, &withTypeTree, *readBuild);
    EXPECT_FALSE(withTypeTree);
    readBuild->AwakeFromLoad(kDidLoadFromDisk);

    EXPECT_STREQ("Trelm Games", readPlayer->companyName.c_str());
    EXPECT_STREQ("Capsules", readPlayer->productName.c_str());
    EXPECT_EQ(1, readPlayer->defaultScreenOrientation);
    EXPECT_TRUE(readPlayer->runInBackground);
    EXPECT_EQ(ColorSpace::Linear, readPlayer->GetColorSpace());
    EXPECT_STREQ("1.0", readPlayer->bundleVersion.c_str());
    EXPECT_STREQ("2019.1.12f1", readBuild->m_Version.c_str());
    EXPECT_STREQ("", readBuild->m_AuthToken.c_str());
    EXPECT_TRUE(readBuild->IsLoadAccepted());
    EXPECT_EQ(1, readBuild->FindSceneIndex(core::string("Game")));
    EXPECT_EQ("level1", std::string(readBuild->GetLevelFileName(1).c_str()));
    ASSERT_EQ(2u, readBuild->m_GraphicsAPIs.size());
    EXPECT_EQ(16, readBuild->m_GraphicsAPIs[0]);
    ExpectNothingLogged(log);
    Object::DestroyObject(readPlayer);
    Object::DestroyObject(readBuild);
}

TEST(GlobalManagersRoundTripTests, AManagerDestroyedBeforeWritingFailsTheFile)
{
    PlayerSettings* player = CreateObjectFromCode<PlayerSettings>();
    GlobalGameManagersWriter managers("/data/Data");
    EXPECT_TRUE(managers.SetManager(ManagerContext::kPlayerSettings, *player));
    Object::DestroyObject(player);
    TestLogCapture log;
    dynamic_array<uint8_t> bytes(kMemSerialization);
    EXPECT_FALSE(managers.Write(bytes));
    EXPECT_EQ(1u, log.Count());
}

// The 2-D settings at slot 14 (local identifier 15), read back by the player's reader.
TEST(GlobalManagersRoundTripTests, Physics2DSettingsAtSlot14)
{
    Physics2DSettings* physics = CreateObjectFromCode<Physics2DSettings>();
    physics->m_Gravity = Vector2f(0.0f, -20.0f);
    physics->m_AutoSyncTransforms = true;
    physics->m_LayerCollisionMatrix[8] = 0xFFFFFEFFu;
    GlobalGameManagersWriter managers("/data/Data");
    EXPECT_TRUE(managers.SetManager(ManagerContext::kPhysics2DSettings, *physics));
    WrittenFile file;
    ASSERT_TRUE(managers.Write(file.bytes));
    Object::DestroyObject(physics);

    TestLogCapture log;
    ASSERT_TRUE(file.Open());
    ASSERT_EQ(1u, file->GetObjects().size());
    EXPECT_EQ(Physics2DSettings::GetTypeStatic(), file->GetTypeOfObject(15));
    Physics2DSettings* read = CreateObjectFromCode<Physics2DSettings>();
    bool withTypeTree = true;
    file->ReadObject(15, 0, false, nullptr, &withTypeTree, *read);
    EXPECT_FALSE(withTypeTree);
    read->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(Vector2f(0.0f, -20.0f), read->m_Gravity);
    EXPECT_TRUE(read->m_AutoSyncTransforms);
    EXPECT_TRUE(read->GetIgnoreLayerCollision(8, 8));
    EXPECT_FALSE(read->GetIgnoreLayerCollision(8, 9));
    ExpectNothingLogged(log);
    Object::DestroyObject(read);
}
