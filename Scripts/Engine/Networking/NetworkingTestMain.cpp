// The networking image's tests run as the script kits' do (ScriptKitTestMain): every binding bound
// first, the engine's images, then the networking image and the tests' own classes.
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Scripts/Engine/Networking/Components/LobbyTestScripts.h"
#include "Scripts/Engine/Networking/Components/MigrationTestScripts.h"
#include "Scripts/Engine/Networking/Components/SessionTestSupport.h"
#include "Scripts/Engine/Networking/Components/SyncTestScripts.h"
#include "Scripts/Engine/Networking/Match/MatchTestScripts.h"
#include "Scripts/Engine/Networking/NetworkingScripts.h"
#include "Scripts/Engine/Networking/Objects/ObjectTestScripts.h"
#include "Scripts/Engine/Networking/NetworkingTestScripts.h"
#include "Scripts/Engine/Networking/Peers/PeerTestScripts.h"
#include "Scripts/Engine/Networking/Transport/TransportLayerTestScripts.h"
#include "Scripts/Engine/Networking/Wire/WireTestScripts.h"
#include "TestSupport/ScriptKits/ScriptKitTestMain.h"

// Hands the shared test runner a description of this program: a label for its output and a
// function that registers the images. The runner's result becomes the exit code of the process.
int main(int argc, char** argv)
{
    // Static, so the description lasts as long as the process; the lambda captures nothing and can
    // be called at any time.
    static const ScriptKitTest::TestProgram s_Program{
        "the networking image's",
        [] {
            // The networking image must be filled before the game image, because test classes
            // derive from its types: NativeSocketEndPoint, for one, has TransportEndPoint as its
            // base.
            RegisterNetworkingScripts(Tarnix::Image::Create(kNetworkingImageFileName));
            // One game image takes the classes of all the test groups, so a namespace and class
            // name pair should be used by one group only.
            Tarnix::Image* game = Tarnix::Image::Create(Tarnix::kGameImageFileName);
            NetworkingTest::RegisterNetworkingTestScripts(game);
            NetworkingTest::RegisterTransportLayerTestScripts(game);
            NetworkingTest::RegisterMatchTestScripts(game);
            NetworkingTest::RegisterWireTestScripts(game);
            NetworkingTest::RegisterPeerTestScripts(game);
            NetworkingTest::RegisterObjectTestScripts(game);
            NetworkingTest::RegisterSessionTestScripts(game);
            NetworkingTest::RegisterMigrationTestScripts(game);
            NetworkingTest::RegisterSyncTestScripts(game);
            NetworkingTest::RegisterLobbyTestScripts(game);
        },
    };
    return ScriptKitTest::RunScriptKitTests(argc, argv, s_Program);
}
