#include "Player/Input/InputModuleInterfaceImpl.h"
#include "Player/Input/NativeInputSystemTestSupport.h"

#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Player/PlayerLoop.h"

TEST_F(NativeInputSystemFixture, ModuleFillsAndClearsTheThreeCellsAndTheInterface)
{
    PlayerLoopFunctionTable& table = GetPlayerLoopFunctionTable();
    const int fixedCell = GetPlayerLoopCellIndex("FixedUpdate/NewInputFixedUpdate");
    const int dynamicCell = GetPlayerLoopCellIndex("PreUpdate/NewInputUpdate");
    InitializeInputModule();
    ASSERT_NE(nullptr, GetIInput());
    ASSERT_NE(nullptr, table.systems[fixedCell]);
    ASSERT_NE(nullptr, table.systems[dynamicCell]);
    ASSERT_NE(nullptr, table.frameStartedSecond);
    table.systems[fixedCell]();
    table.systems[dynamicCell]();
    table.frameStartedSecond();
    EXPECT_EQ((std::vector<uint32_t>{ kNativeInputUpdateFixed, kNativeInputUpdateDynamic, kNativeInputUpdateBeforeRender }), script.beforeUpdates);

    // The interface forwards in slot order's meaning.
    IInput& input = *GetIInput();
    const int32_t device = input.RegisterDeviceFromFields("iOS", "Test", "", "", "", "");
    EXPECT_EQ(2, input.RegisterDevice("{}"));
    EXPECT_EQ(3, input.RegisterDeviceFromFieldsWithCapabilities("iOS", "Pad", "", "", "", "", "{}"));
    input.QueueDeviceConfigurationChanged(device, 1.0);
    EXPECT_TRUE(input.QueueIntEvent(kInputEventText, device, 65, 2.0));
    input.RemoveDevice(device, 3.0);
    EXPECT_GE(input.GetCurrentTime(), 0.0);
    script.delivered.clear();
    NativeInputSystem::Update(kNativeInputUpdateDynamic);
    ASSERT_EQ(3u, script.delivered.size());
    EXPECT_EQ(kInputEventDeviceConfigurationChanged, script.delivered[0].header.type);
    EXPECT_EQ(kInputEventText, script.delivered[1].header.type);
    EXPECT_EQ(kInputEventDeviceRemoved, script.delivered[2].header.type);

    CleanupInputModule();
    EXPECT_EQ(nullptr, GetIInput());
    EXPECT_EQ(nullptr, table.systems[fixedCell]);
    EXPECT_EQ(nullptr, table.systems[dynamicCell]);
    EXPECT_EQ(nullptr, table.frameStartedSecond);
}
