/*
 * Gives the wire tests a recording handler target and conversions between std::vector and runtime
 * arrays. HandlerOf and its siblings wrap a WireProbe in a delegate; when that is invoked, the
 * probe adds one line to a list shared by all probes, which a test reads through Records.
 * RegisterWireTestScripts has to run before probes or delegates are made, since both go through
 * the registered class.
 */
#include "Scripts/Engine/Networking/Wire/WireTestScripts.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"

#include <cstdio>
#include <cstring>

namespace NetworkingTest
{
using namespace TrelmEngine::Networking;

// Made on first use. Lines stand in call order across all probes, told apart by the probe's name,
// and stay until a caller clears them.
std::vector<std::string>& WireProbe::Records()
{
    static std::vector<std::string> s_Records;
    return s_Records;
}

WireProbe* WireProbe::New(const char* probeName)
{
    auto* probe = static_cast<WireProbe*>(StaticClass()->NewObject());
    Tarnix::Collector::Store(&probe->name, Tarnix::String::New(probeName));
    return probe;
}

void WireProbe::OnMessage(ReceivedMessage* message)
{
    // A message without a reader counts as 0 bytes left. Probe "a" with kind 40, channel 1 and
    // three unread bytes records "a kind 40 channel 1 left 3".
    Records().push_back(Tarnix::Utf8Of(name) + " kind " + std::to_string(message->kind) + " channel " + std::to_string(message->channel) + " left " +
                        std::to_string(message->reader != nullptr ? message->reader->GetRemaining() : 0));
}

TrelmEngine::GameObject* WireProbe::Spawn(TrelmEngine::Vector3 position, AssetHash128 assetId)
{
    // std::to_string writes six decimals, so an x of 1.5 is recorded as "1.500000"; y and z are
    // not recorded.
    Records().push_back(Tarnix::Utf8Of(name) + " spawn " + std::to_string(position.x) + " " + Tarnix::Utf8Of(assetId.ToString()));
    return spawns;
}

void WireProbe::Unspawn(TrelmEngine::GameObject*)
{
    Records().push_back(Tarnix::Utf8Of(name) + " unspawn");
}

namespace
{
template<class D>
D* DelegateOf(WireProbe* probe, const char* method, int parameters)
{
    // The lookup goes by registered name and parameter count, so both must match what
    // RegisterWireTestScripts registers.
    return static_cast<D*>(Tarnix::Delegate::Create(D::StaticClass(), probe, WireProbe::StaticClass()->FindOwnMethod(method, parameters)));
}
} // namespace

NetMessageHandler* HandlerOf(WireProbe* probe)
{
    return DelegateOf<NetMessageHandler>(probe, "OnMessage", 1);
}

SpawnHandler* SpawnHandlerOf(WireProbe* probe)
{
    return DelegateOf<SpawnHandler>(probe, "Spawn", 2);
}

UnspawnHandler* UnspawnHandlerOf(WireProbe* probe)
{
    return DelegateOf<UnspawnHandler>(probe, "Unspawn", 1);
}

std::vector<uint8_t> Written(PackedIntWriter* writer)
{
    const uint8_t* data = writer->BackingArray()->Data();
    // The written count, not the length of the backing array, marks the end of the copy.
    return std::vector<uint8_t>(data, data + writer->GetWrittenCount());
}

Tarnix::ArrayOf<uint8_t>* ArrayOf(const std::vector<uint8_t>& bytes)
{
    auto* array = Tarnix::ArrayOf<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    // An empty vector's data() may be null, which memcpy does not allow even for zero bytes.
    if (!bytes.empty())
        std::memcpy(array->Data(), bytes.data(), bytes.size());
    return array;
}

std::vector<uint8_t> BytesOf(Tarnix::ArrayOf<uint8_t>* array)
{
    // Null and empty arrays both become an empty vector; a test that must tell them apart has to
    // look at the array itself.
    if (array == nullptr)
        return {};
    return std::vector<uint8_t>(array->Data(), array->Data() + array->GetLength());
}

PackedIntReader* ReaderOver(const std::vector<uint8_t>& bytes)
{
    return PackedIntReader::New(ArrayOf(bytes));
}

std::string Hex(const std::vector<uint8_t>& bytes)
{
    std::string text;
    char digits[4];
    for (uint8_t b : bytes)
    {
        // Pads to two digits, so 5 gives "05". With the closing zero that takes three of the four
        // chars.
        std::snprintf(digits, sizeof digits, "%02X", b);
        if (!text.empty())
            text += ' ';
        text += digits;
    }
    return text;
}

void RegisterWireTestScripts(Tarnix::Image* game)
{
    using namespace Tarnix;
    ClassBuilder<WireProbe>(game, "", "WireProbe")
        .Field("name", &WireProbe::name)
        .Field("spawns", &WireProbe::spawns)
        .Method("OnMessage", &WireProbe::OnMessage)
        .Method("Spawn", &WireProbe::Spawn)
        .Method("Unspawn", &WireProbe::Unspawn);
}
} // namespace NetworkingTest
