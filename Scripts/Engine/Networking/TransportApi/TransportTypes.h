#pragma once
// The transport's script-side value types in "TrelmEngine.Networking": the relay and matchmaking
// identifiers (plain numbers, shown in decimal), the event types and error codes the operations
// return, and the enumerations of the configuration classes (QoS types, acknowledgement windows,
// reactor models).
#include "Platform/Tarnix/Object.h"

#include <cstdint>

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
namespace Networking
{
enum class NetworkId : uint64_t
{
};
enum class SourceId : uint64_t
{
};
enum class NodeId : uint16_t
{
};

enum class TransportEventType : int32_t
{
    DataEvent = 0,
    ConnectEvent = 1,
    DisconnectEvent = 2,
    Nothing = 3,
    BroadcastEvent = 4,
};

enum class TransportError : uint8_t
{
    Ok = 0,
    WrongHost = 1,
    WrongConnection = 2,
    WrongChannel = 3,
    NoResources = 4,
    BadMessage = 5,
    Timeout = 6,
    MessageToLong = 7,
    WrongOperation = 8,
    VersionMismatch = 9,
    CRCMismatch = 10,
};

enum class QosType : int32_t
{
    Unreliable = 0,
    UnreliableFragmented = 1,
    UnreliableSequenced = 2,
    Reliable = 3,
    ReliableFragmented = 4,
    ReliableSequenced = 5,
    StateUpdate = 6,
    ReliableStateUpdate = 7,
    AllCostDelivery = 8,
    UnreliableFragmentedSequenced = 9,
    ReliableFragmentedSequenced = 10,
};
constexpr int32_t kLastQosType = 10;

enum class ConnectionAcksType : int32_t
{
    Acks32 = 1,
    Acks64 = 2,
    Acks96 = 3,
    Acks128 = 4,
};

enum class ReactorModel : int32_t
{
    SelectReactor = 0,
    FixRateReactor = 1,
};

TARNIX_ENUM(NetworkId)
TARNIX_ENUM(SourceId)
TARNIX_ENUM(NodeId)
TARNIX_ENUM(TransportEventType)
TARNIX_ENUM(TransportError)
TARNIX_ENUM(QosType)
TARNIX_ENUM(ConnectionAcksType)
TARNIX_ENUM(ReactorModel)

void RegisterTransportTypes(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
