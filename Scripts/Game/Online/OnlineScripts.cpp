/*
 * Adds online play's script classes to the game image by handing it to one registration function
 * after another. The work is split into two passes: the first runs from JSON and sockets through
 * client and session to web fetch, the second covers records, match widgets, room screens and the
 * chat panel. Neither pass keeps state or checks for a second call.
 */
#include "Scripts/Game/Online/OnlineScripts.h"

#include "Scripts/Game/Online/EngineValueJson.h"
#include "Scripts/Game/Online/JsonObject.h"
#include "Scripts/Game/Online/OnlineClient.h"
#include "Scripts/Game/Online/OnlineProbe.h"
#include "Scripts/Game/Online/OnlineRecords.h"
#include "Scripts/Game/Online/OnlineRoutines.h"
#include "Scripts/Game/Online/OnlineSession.h"
#include "Scripts/Game/Online/ChatPanel.h"
#include "Scripts/Game/Online/MatchWidgets.h"
#include "Scripts/Game/Online/RoomScreens.h"
#include "Scripts/Game/Online/SocketPacket.h"
#include "Scripts/Game/Online/WebFetch.h"
#include "Scripts/Game/Online/WebSocket.h"

namespace Game
{
void RegisterOnlineScripts(Tarnix::Image* game)
{
    RegisterJsonObject(game);
    RegisterEngineValueJson(game);
    RegisterSocketPacket(game);
    RegisterWebSocket(game);
    RegisterOnlineClient(game);
    RegisterOnlineSession(game);
    RegisterOnlineRoutines(game);
    RegisterOnlineProbe(game);
    RegisterWebFetch(game);
}

void RegisterOnlineScreens(Tarnix::Image* game)
{
    RegisterOnlineRecords(game);
    RegisterMatchWidgets(game);
    RegisterRoomScreens(game);
    RegisterChatPanel(game);
}
} // namespace Game
