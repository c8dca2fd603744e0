// The time and input managers as the data builder writes them read back in the player's reader.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/TestLogCapture.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

#include <gtest/gtest.h>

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
    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(writer.Write(bytes));
    Object::DestroyObject(time);
    Object::DestroyObject(input);

    TestLogCapture log;
    SerializedFile* file = TRELM_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    ASSERT_EQ(0, file->InitializeRead(TRELM_NEW(MemoryCacheReader, kMemSerialization)(bytes), nullptr, 0));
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
    for (const std::string& message : log.Messages())
        ADD_FAILURE() << message;
    Object::DestroyObject(readTime);
    Object::DestroyObject(readInput);
    file->Release();
}
