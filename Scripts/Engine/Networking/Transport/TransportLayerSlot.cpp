/*
 * Holds the one active transport layer, creating the engine's on demand, and counts running users
 * to decide whether it may be exchanged. Starts and stops must be reported in pairs: after two
 * starts and one stop the count is 1 and Replace still refuses.
 */
#include "Scripts/Engine/Networking/Transport/TransportLayerSlot.h"

#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Networking/Transport/EngineTransportLayer.h"

namespace TrelmEngine
{
namespace Networking
{
namespace TransportLayerSlot
{
namespace
{
// Static storage: the collector sees it.
ITransportLayer* s_Layer = nullptr;
int32_t s_Started = 0;
} // namespace

ITransportLayer* Get()
{
    if (s_Layer == nullptr)
        Tarnix::Collector::Store(&s_Layer, static_cast<ITransportLayer*>(EngineTransportLayer::New()));
    return s_Layer;
}

bool Replace(ITransportLayer* layer)
{
    if (s_Started > 0)
        return false;
    Tarnix::Collector::Store(&s_Layer, layer);
    return true;
}

void NoteStarted()
{
    ++s_Started;
}

void NoteStopped()
{
    // Without this guard a stray stop would leave -1, and the next start would bring the count to
    // 0 and let Replace through during use.
    if (s_Started > 0)
        --s_Started;
}

bool AnythingStarted()
{
    return s_Started > 0;
}
} // namespace TransportLayerSlot
} // namespace Networking
} // namespace TrelmEngine
