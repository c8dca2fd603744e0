#include "Scripts/Game/Online/OnlineScripts.h"

#include "Scripts/Game/Online/JsonObject.h"

namespace Game
{
void RegisterOnlineScripts(Tarnix::Image* game)
{
    RegisterJsonObject(game);
}
} // namespace Game
