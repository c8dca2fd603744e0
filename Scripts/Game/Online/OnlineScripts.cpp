#include "Scripts/Game/Online/OnlineScripts.h"

#include "Scripts/Game/Online/EngineValueJson.h"
#include "Scripts/Game/Online/JsonObject.h"
#include "Scripts/Game/Online/OnlineClient.h"
#include "Scripts/Game/Online/OnlineProbe.h"
#include "Scripts/Game/Online/SocketPacket.h"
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
    RegisterOnlineProbe(game);
}
} // namespace Game
