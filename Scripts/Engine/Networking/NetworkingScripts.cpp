#include "Scripts/Engine/Networking/NetworkingScripts.h"

#include "Scripts/Engine/Networking/Match/MatchTypes.h"
#include "Scripts/Engine/Networking/Match/MatchmakerClient.h"
#include "Scripts/Engine/Networking/Transport/ITransportLayer.h"
#include "Scripts/Engine/Networking/Transport/SocketErrorCompat.h"
#include "Scripts/Engine/Networking/TransportApi/ConnectionConfig.h"
#include "Scripts/Engine/Networking/TransportApi/HostTopology.h"
#include "Scripts/Engine/Networking/TransportApi/NetworkTransport.h"
#include "Scripts/Engine/Networking/TransportApi/TransportEndPoints.h"
#include "Scripts/Engine/Networking/TransportApi/TransportInternals.h"
#include "Scripts/Engine/Networking/TransportApi/TransportTypes.h"

void RegisterNetworkingScripts(Tarnix::Image* image)
{
    using namespace TrelmEngine::Networking;
    RegisterTransportTypes(image);
    RegisterConnectionConfig(image);
    RegisterHostTopology(image);
    RegisterTransportInternals(image);
    RegisterTransportEndPoints(image);
    RegisterNetworkTransport(image);
    RegisterTransportLayer(image);
    RegisterSocketErrorCompat(image);
    Match::RegisterMatchTypes(image);
    Match::RegisterMatchmakerClient(image);
}
