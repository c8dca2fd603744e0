// The canvas UI tests run as the script kits' do (ScriptKitTestMain): the canvas UI image beside
// the engine's, the tests' own classes in the game image.
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Scripts/Engine/UI/CanvasUIScripts.h"
#include "Scripts/Engine/UI/CanvasUITestScripts.h"
#include "TestSupport/ScriptKits/ScriptKitTestMain.h"

int main(int argc, char** argv)
{
    static const ScriptKitTest::TestProgram s_Program{
        "the canvas UI's",
        [] {
            RegisterCanvasUIScripts(Tarnix::Image::Create("TrelmEngine.CanvasUI.dll"));
            CanvasUITest::RegisterTestScripts(Tarnix::Image::Create(Tarnix::kGameImageFileName));
        },
    };
    return ScriptKitTest::RunScriptKitTests(argc, argv, s_Program);
}
