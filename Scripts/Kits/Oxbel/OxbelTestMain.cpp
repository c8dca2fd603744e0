// The widget kit's tests run as the script kits' do (ScriptKitTestMain), the game image holding
// the kit's classes and the tests' own.
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "TestSupport/ScriptKits/ScriptKitTestMain.h"
#include "Scripts/Kits/Oxbel/OxbelScripts.h"
#include "Scripts/Kits/Oxbel/core/OxbelTestScripts.h"
#include "Scripts/Kits/Oxbel/events/BindingTestScripts.h"
#include "Scripts/Kits/Oxbel/events/EventTestScripts.h"
#include "Scripts/Kits/Oxbel/localisation/LocalisationTestScripts.h"
#include "Scripts/Kits/Oxbel/tweens/AnimationTestScripts.h"
#include "Scripts/Kits/Oxbel/tweens/TweenTestScripts.h"
#include "Scripts/Kits/Oxbel/widgets/EffectsTestScripts.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestScripts.h"

// main never runs the lambda itself: it passes s_Program on, and the runner's result becomes the
// process's exit code.
int main(int argc, char** argv)
{
    static const ScriptKitTest::TestProgram s_Program{
        "the widget kit's",
        [] {
            // Every registration below adds to this one image, made under the game image's own
            // file name, so kit classes and test classes are found in the same place.
            Tarnix::Image* game = Tarnix::Image::Create(Tarnix::kGameImageFileName);
            // The kit goes in before any test classes, just as it goes in before the game's own
            // scripts elsewhere; keep new test registrations below this line.
            RegisterOxbelScripts(game);
            OxbelTest::RegisterTestScripts(game);
            OxbelTest::RegisterWidgetTestScripts(game);
            OxbelTest::RegisterEventTestScripts(game);
            OxbelTest::RegisterTweenTestScripts(game);
            OxbelTest::RegisterAnimationTestScripts(game);
            OxbelTest::RegisterLocalisationTestScripts(game);
            OxbelTest::RegisterEffectsTestScripts(game);
            OxbelTest::RegisterBindingTestScripts(game);
        },
    };
    return ScriptKitTest::RunScriptKitTests(argc, argv, s_Program);
}
