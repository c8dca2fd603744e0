#pragma once
// The wire tests' script classes in "Game.dll": a handler target that records every message it
// is given (kind, channel, the payload's bytes as the reader has them), a second one, and spawn
// and unspawn targets; plus the helpers the wire tests share.
#include "Scripts/Engine/Networking/Wire/ReceivedMessage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class GameObject;
}

namespace TrelmEngine::Networking
{
class PackedIntReader;
class PackedIntWriter;
}

namespace NetworkingTest
{
class WireProbe : public Tarnix::Object
{
    TARNIX_CLASS(WireProbe, Tarnix::Object)
public:
    static WireProbe* New(const char* name);
    // "<name> kind <k> channel <c> left <n>".
    void OnMessage(TrelmEngine::Networking::ReceivedMessage* message);
    TrelmEngine::GameObject* Spawn(TrelmEngine::Vector3 position, TrelmEngine::Networking::AssetHash128 assetId);
    void Unspawn(TrelmEngine::GameObject* spawned);

    Tarnix::String* name;
    TrelmEngine::GameObject* spawns;
    static std::vector<std::string>& Records();
};

TrelmEngine::Networking::NetMessageHandler* HandlerOf(WireProbe* probe);
TrelmEngine::Networking::SpawnHandler* SpawnHandlerOf(WireProbe* probe);
TrelmEngine::Networking::UnspawnHandler* UnspawnHandlerOf(WireProbe* probe);

// The writer's bytes so far.
std::vector<uint8_t> Written(TrelmEngine::Networking::PackedIntWriter* writer);
// A reader over a new array of exactly these bytes.
TrelmEngine::Networking::PackedIntReader* ReaderOver(const std::vector<uint8_t>& bytes);
Tarnix::ArrayOf<uint8_t>* ArrayOf(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> BytesOf(Tarnix::ArrayOf<uint8_t>* array);
// "F1 3C".
std::string Hex(const std::vector<uint8_t>& bytes);

void RegisterWireTestScripts(Tarnix::Image* game);
} // namespace NetworkingTest
