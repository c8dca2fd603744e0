/*
 * Exercises the input module through its descriptor, the way the engine would: cells are found by
 * name and run with a hand-made frame. One test follows a full load, use and unload cycle and
 * checks the slot, the updates and the forwarded calls; the other checks that the frame's focus
 * reaches the default query. The fixture's script object records what the native side reports.
 */
#include "Player/Input/InputModule.h"
#include "Player/Input/NativeInputSystemTestSupport.h"

#include "Runtime/Interfaces/IInput.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

namespace
{
    void RunCell(const char* system, const ModuleFrame& frame)
    {
        const ModuleCell* cell = FindModuleCell(kInputModule, system);
        // A failed ASSERT leaves only this helper, not the calling test, but it keeps the null
        // cell from being run.
        ASSERT_NE(nullptr, cell) << system;
        cell->run(frame);
    }

    void RunEveryUpdate(const ModuleFrame& frame)
    {
        RunCell("FixedUpdate/NewInputFixedUpdate", frame);
        RunCell("PreUpdate/NewInputUpdate", frame);
        // The before-render update has no cell name, so it is run through the frameStarted
        // pointer.
        kInputModule.frameStarted(frame);
    }
}

TEST_F(NativeInputSystemFixture, ModuleRowFillsTheSlotAndItsThreeUpdatesRunOnlyWhileLoaded)
{
    ModuleFrame frame;
    frame.playerFocused = true;
    EXPECT_STREQ("Input", kInputModule.name);
    RunEveryUpdate(frame);
    EXPECT_TRUE(script.beforeUpdates.empty()) << "not loaded";

    kInputModule.load();
    ASSERT_NE(nullptr, GetIInput());
    EXPECT_EQ(GetIInput(), kInputModule.interfaceSlot());
    RunEveryUpdate(frame);
    // The expected order is simply the order in which RunEveryUpdate runs them, one notification
    // for each update.
    EXPECT_EQ((std::vector<uint32_t>{ kNativeInputUpdateFixed, kNativeInputUpdateDynamic, kNativeInputUpdateBeforeRender }), script.beforeUpdates);

    // The interface forwards in slot order's meaning.
    IInput& input = *GetIInput();
    const int32_t device = input.RegisterDeviceFromFields("iOS", "Test", "", "", "", "");
    // The first registration took an id already, so the next two answer 2 and 3: ids rise by one
    // whichever registration call is used.
    EXPECT_EQ(2, input.RegisterDevice("{}"));
    EXPECT_EQ(3, input.RegisterDeviceFromFieldsWithCapabilities("iOS", "Pad", "", "", "", "", "{}"));
    input.QueueDeviceConfigurationChanged(device, 1.0);
    EXPECT_TRUE(input.QueueIntEvent(kInputEventText, device, 65, 2.0));
    input.RemoveDevice(device, 3.0);
    EXPECT_GE(input.GetCurrentTime(), 0.0);
    // Drops whatever the earlier updates delivered, so the count of 3 below covers only the
    // configuration change, the text and the removal queued above.
    script.delivered.clear();
    // Queued events reach the script side only in an update, and in queueing order.
    NativeInputSystem::Update(kNativeInputUpdateDynamic);
    ASSERT_EQ(3u, script.delivered.size());
    EXPECT_EQ(kInputEventDeviceConfigurationChanged, script.delivered[0].header.type);
    EXPECT_EQ(kInputEventText, script.delivered[1].header.type);
    EXPECT_EQ(kInputEventDeviceRemoved, script.delivered[2].header.type);

    kInputModule.unload();
    EXPECT_EQ(nullptr, GetIInput());
    EXPECT_EQ(nullptr, kInputModule.interfaceSlot());
    // The list still holds the three entries of the loaded run; without clearing, the emptiness
    // check could not tell old from new.
    script.beforeUpdates.clear();
    RunEveryUpdate(frame);
    EXPECT_TRUE(script.beforeUpdates.empty()) << "unloaded";
}

// The default focus query answers the focus of the frame the cells last ran in.
TEST_F(NativeInputSystemFixture, TheCellsHandTheFramesFocusToTheFallback)
{
    kInputModule.load();
    ModuleFrame frame;
    frame.playerFocused = false;
    RunCell("PreUpdate/NewInputUpdate", frame);
    EXPECT_FALSE(NativeInputSystem::ShouldUpdateFallback(kNativeInputUpdateDynamic));
    // The second run flips the focus, which shows that the stored value is replaced by each frame
    // and not merely set once.
    frame.playerFocused = true;
    RunCell("PreUpdate/NewInputUpdate", frame);
    EXPECT_TRUE(NativeInputSystem::ShouldUpdateFallback(kNativeInputUpdateDynamic));
    kInputModule.unload();
}
