// The game's tests run as the script kits' do (ScriptKitTestMain), the game image holding the
// kits' classes, the game's and the tests' own.
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "TestSupport/ScriptKits/ScriptKitTestMain.h"
#include "Scripts/Game/GameScripts.h"
#include "Scripts/Game/GameTestSupport.h"
#include "Scripts/Game/Shell/Singletons.h"

int main(int argc, char** argv)
{
    static const ScriptKitTest::TestProgram s_Program{
        "the game's",
        [] {
            RegisterGameScriptImage();
            GameTest::RegisterTestScripts(Tarnix::Image::Find(Tarnix::kGameImageFileName));
        },
        Game::ReleaseSingletonLocks,
    };
    return ScriptKitTest::RunScriptKitTests(argc, argv, s_Program);
}
