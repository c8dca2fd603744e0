// The canvas UI tests run as the script kits' do (ScriptKitTestMain), which registers the canvas
// UI image beside the engine's; the tests' own classes go into the game image. The display's
// relative-position call is bound here to this platform's answer (one display: zero) until its
// binding exists.
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/UI/CanvasUITestScripts.h"
#include "Scripts/Engine/UI/EventTestScripts.h"
#include "TestSupport/ScriptKits/ScriptKitTestMain.h"

#include <cstdint>

namespace
{
int32_t RelativeMouseAt(int32_t, int32_t, int32_t& x, int32_t& y)
{
    x = 0;
    y = 0;
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    static const ScriptKitTest::TestProgram s_Program{
        "the canvas UI's",
        [] {
            Tarnix::Image* game = Tarnix::Image::Create(Tarnix::kGameImageFileName);
            CanvasUITest::RegisterTestScripts(game);
            CanvasUITest::RegisterEventTestScripts(game);
        },
        nullptr,
        [] { Tarnix::AddInternalCall("TrelmEngine.Display::RelativeMouseAtImpl(System.Int32,System.Int32,System.Int32&,System.Int32&)", &RelativeMouseAt); },
    };
    return ScriptKitTest::RunScriptKitTests(argc, argv, s_Program);
}
