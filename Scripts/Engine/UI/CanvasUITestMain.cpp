// The canvas UI tests run as the script kits' do (ScriptKitTestMain), which registers the canvas
// UI image beside the engine's; the tests' own classes go into the game image.
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Scripts/Engine/UI/CanvasUITestScripts.h"
#include "Scripts/Engine/UI/EventTestScripts.h"
#include "Scripts/Engine/UI/GraphicTestScripts.h"
#include "Scripts/Engine/UI/InputFieldTestScripts.h"
#include "Scripts/Engine/UI/LayoutTestScripts.h"
#include "Scripts/Engine/UI/RebuildTestScripts.h"
#include "Scripts/Engine/UI/SelectableTestScripts.h"
#include "TestSupport/ScriptKits/ScriptKitTestMain.h"

int main(int argc, char** argv)
{
    static const ScriptKitTest::TestProgram s_Program{
        "the canvas UI's",
        [] {
            Tarnix::Image* game = Tarnix::Image::Create(Tarnix::kGameImageFileName);
            CanvasUITest::RegisterTestScripts(game);
            CanvasUITest::RegisterEventTestScripts(game);
            CanvasUITest::RegisterRebuildTestScripts(game);
            CanvasUITest::RegisterLayoutTestScripts(game);
            CanvasUITest::RegisterGraphicTestScripts(game);
            CanvasUITest::RegisterSelectableTestScripts(game);
            CanvasUITest::RegisterInputFieldTestScripts(game);
        },
    };
    return ScriptKitTest::RunScriptKitTests(argc, argv, s_Program);
}
