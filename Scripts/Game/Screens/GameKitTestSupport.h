#pragma once
// The game's tests over the Game Center back end and the GameKit stand-in: while a scope lives,
// the platform's Game Center calls are the back end's, a key window with a root controller takes
// the views, service records are kept, and the profile is the one set. Settle lets every answer
// arrive. Main thread.
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Scripts/Game/Shell/WebTestSupport.h"

#include <string>
#include <vector>

class UIViewController;
class UIWindow;

namespace GameTest
{
class GameKitScope
{
public:
    // The "gamekit" section's JSON; a profile that does not parse fails the test.
    explicit GameKitScope(const std::string& profileJson);
    ~GameKitScope();
    GameKitScope(const GameKitScope&) = delete;
    GameKitScope& operator=(const GameKitScope&) = delete;

    // Every GameKit completion, main-thread answer and queued script answer run.
    static void Settle();
    // The records kept since the last take, the GameKit ones only.
    static std::vector<std::string> TakeGameKitRecords();

private:
    // The local player's picture is a texture.
    TextureDevice m_Device;
    PlatformHooks m_Previous;
    UIWindow* m_Window = nullptr;
    UIViewController* m_Root = nullptr;
};
} // namespace GameTest
