// The sprite kit's tests run as the script kits' do (ScriptKitTestMain), the game image holding
// the kit's classes and the tests' own.
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "TestSupport/ScriptKits/ScriptKitTestMain.h"
#include "Scripts/Kits/Pennaro/PennaroScripts.h"
#include "Scripts/Kits/Pennaro/core/PennaroTestScripts.h"
#include "Scripts/Kits/Pennaro/sprites/AnimatorTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/ButtonTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/ShapedSpriteTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/SpriteTestSupport.h"
#include "Scripts/Kits/Pennaro/ui/LayoutTestSupport.h"
#include "Scripts/Kits/Pennaro/ui/TextInputTestSupport.h"
#include "Scripts/Kits/Pennaro/ui/UITestSupport.h"

// Describes the test program as a name and a set-up function, then hands both to the shared
// runner, which decides when the set-up runs.
int main(int argc, char** argv)
{
    // Static, so the record stays valid until the process ends, whatever the runner keeps of it.
    static const ScriptKitTest::TestProgram s_Program{
        "the sprite kit's",
        [] {
            Tarnix::Image* game = Tarnix::Image::Create(Tarnix::kGameImageFileName);
            RegisterPennaroScripts(game);
            // The test scripts follow the kit in the same image, so they can use its classes as
            // bases or field types.
            PennaroTest::RegisterTestScripts(game);
            PennaroTest::RegisterUITestScripts(game);
            PennaroTest::RegisterSpriteTestScripts(game);
            PennaroTest::RegisterShapedSpriteTestScripts(game);
            PennaroTest::RegisterAnimatorTestScripts(game);
            PennaroTest::RegisterLayoutTestScripts(game);
            PennaroTest::RegisterTextInputTestScripts(game);
            PennaroTest::RegisterButtonTestScripts(game);
        },
    };
    // The runner's result becomes the exit code of the process.
    return ScriptKitTest::RunScriptKitTests(argc, argv, s_Program);
}
