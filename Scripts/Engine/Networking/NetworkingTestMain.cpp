// The networking image's tests run as the script kits' do (ScriptKitTestMain): every binding bound
// first, the engine's images, then the networking image and the tests' own classes.
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Scripts/Engine/Networking/NetworkingScripts.h"
#include "Scripts/Engine/Networking/NetworkingTestScripts.h"
#include "TestSupport/ScriptKits/ScriptKitTestMain.h"

int main(int argc, char** argv)
{
    static const ScriptKitTest::TestProgram s_Program{
        "the networking image's",
        [] {
            RegisterNetworkingScripts(Tarnix::Image::Create(kNetworkingImageFileName));
            NetworkingTest::RegisterNetworkingTestScripts(Tarnix::Image::Create(Tarnix::kGameImageFileName));
        },
    };
    return ScriptKitTest::RunScriptKitTests(argc, argv, s_Program);
}
