#pragma once
// TrelmEngine.Networking.HandlerTable: message kind -> NetMessageHandler. Its map is shared by
// reference with the connections given the table, so a later registration reaches all of them.
// Register refuses kinds below 32 (the package's own, which it registers with
// RegisterIfAbsent). Main thread.
#include "Platform/Tarnix/Dictionary.h"
#include "Scripts/Engine/Networking/Wire/ReceivedMessage.h"

#include <cstdint>

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
namespace Networking
{
class HandlerTable : public Tarnix::Object
{
    TARNIX_CLASS(HandlerTable, Tarnix::Object)
public:
    typedef Tarnix::Dictionary<int16_t, NetMessageHandler*> Map;

    void Ctor();
    static HandlerTable* New();

    // Null: an error; an existing entry stays. Any kind.
    void RegisterIfAbsent(int16_t kind, NetMessageHandler* handler);
    // Null or a kind below 32: an error, nothing stored; an existing entry is replaced.
    void Register(int16_t kind, NetMessageHandler* handler);
    void Unregister(int16_t kind);
    void Clear();
    // The kind's handler, or null.
    NetMessageHandler* Lookup(int16_t kind);
    Map* GetMap() { return map; }

    Map* map;
};

void RegisterHandlerTable(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
