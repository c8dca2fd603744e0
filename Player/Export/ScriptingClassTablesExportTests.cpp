// Every module's scripting-class table against the engine's own script images (the pending
// modules' registrations included): every required entry is found, so no build reports.
#include "Modules/Animation/AnimationScriptingClasses.h"
#include "Modules/Audio/AudioScriptingClasses.h"
#include "Modules/GameCenter/GameCenterScriptingClasses.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Modules/IMGUI/IMGUIScriptingClasses.h"
#include "Modules/Physics2D/Physics2DScriptingClasses.h"
#include "Modules/TextRendering/Public/TextRenderingScriptingClasses.h"
#include "Modules/Tilemap/TilemapScriptingClasses.h"
#include "Modules/TrelmAnalytics/TrelmAnalyticsScriptingClasses.h"
#include "Modules/UI/UIScriptingClasses.h"
#include "Modules/VR/VRScriptingClasses.h"
#include "Modules/XR/XRScriptingClasses.h"
#include "Player/Input/NativeInputScriptCalls.h"
#include "Runtime/Interfaces/IIMGUI.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Scripting/ClassProxyList.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingClassProxy.h"
#include "Runtime/Scripting/ScriptingClassTable.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

// Checks each table in two steps: its shape against the counts written below, then a real build
// that must find the required classes and log nothing. Adding, removing or re-marking an entry in
// a table means updating its row here.
TEST(ScriptingClassTablesExportTests, EveryTableBuildsWithoutAMessageOnTheEngineImages)
{
    const struct
    {
        ScriptingClassTable& table;
        // Expected number of entries, required or not.
        size_t slots;
        // Expected number of entries marked required, so at most the slot count; the core table
        // has 270 of 361.
        size_t required;
    } tables[] = {
        { GetCoreScriptingClasses(), 361, 270 },
        { GetIMGUIScriptingClasses(), 14, 13 },
        { GetInputScriptingClasses(), 4, 4 },
        { GetAnimationScriptingClasses(), 35, 20 },
        { GetGameCenterScriptingClasses(), 26, 26 },
        { GetTilemapScriptingClasses(), 10, 10 },
        { GetUIScriptingClasses(), 1, 1 },
        { GetAudioScriptingClasses(), 9, 8 },
        { GetPhysics2DScriptingClasses(), 6, 2 },
        { GetTextRenderingScriptingClasses(), 6, 1 },
        { GetTrelmAnalyticsScriptingClasses(), 8, 8 },
        { GetXRScriptingClasses(), 62, 25 },
        { GetVRScriptingClasses(), 1, 1 },
    };
    for (const auto& t : tables)
    {
        // Adds the assembly name to a failure, since the same checks repeat for each table.
        SCOPED_TRACE(t.table.GetAssembly());
        // An assertion ends the whole test, so tables after a wrong slot count are not checked;
        // the expectations below let the loop go on.
        ASSERT_EQ(t.slots, t.table.GetCount());
        size_t required = 0;
        for (size_t i = 0; i < t.table.GetCount(); ++i)
            required += t.table.GetEntry(i).required ? 1 : 0;
        EXPECT_EQ(t.required, required);

        // Created before Build so that it captures what the build logs; a new one per table keeps
        // messages apart.
        TestLogCapture log;
        t.table.Build();
        EXPECT_EQ(0u, t.table.GetMissingRequiredCount());
        for (const std::string& message : log.Messages())
            ADD_FAILURE() << message;
    }
}

// The style class must be the same pointer by three routes: the class proxy, the module interface
// and the table slot.
TEST(ScriptingClassTablesExportTests, TheGUIModuleAnswersTheGUIStyleProxysClass)
{
    // True when the module was not loaded yet and this test loads it; just then is it unloaded at
    // the end, so a module loaded by others stays.
    const bool loaded = GetIIMGUI() == nullptr;
    if (loaded)
        kIMGUIModule.load();
    IIMGUI* gui = GetIIMGUI();
    ASSERT_NE(nullptr, gui);
    const ScriptingClassPtr style = ClassProxyList::GetGUIStyleProxy().klass;
    ASSERT_NE(nullptr, style);
    EXPECT_STREQ("GUIStyle", Scripting::GetClassName(style));
    EXPECT_EQ(style, gui->GetGUIStyleClass());
    EXPECT_EQ(GetIMGUIScriptingClasses().GetClass(IMGUIScriptingClasses::kGUIStyle), style);
    if (loaded)
        kIMGUIModule.unload();
}
