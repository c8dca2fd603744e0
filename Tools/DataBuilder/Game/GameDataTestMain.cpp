// The data check's tests run as the game's do (ScriptKitTestMain): every binding bound, the
// engine's images and the game image with the kits' classes and the game's.
#include "Scripts/Game/GameScripts.h"
#include "Scripts/Game/Shell/Singletons.h"
#include "TestSupport/ScriptKits/ScriptKitTestMain.h"

int main(int argc, char** argv)
{
    static const ScriptKitTest::TestProgram s_Program{"the game data check's", &RegisterGameScriptImage, Game::ReleaseSingletonLocks};
    return ScriptKitTest::RunScriptKitTests(argc, argv, s_Program);
}
