#include "Scripts/Engine/Networking/TransportApi/TransportTypes.h"

#include "Platform/Tarnix/ClassBuilder.h"

namespace TrelmEngine
{
namespace Networking
{
void RegisterTransportTypes(Tarnix::Image* image)
{
    using Tarnix::ClassBuilder;
    const char* const kNamespace = "TrelmEngine.Networking";
    ClassBuilder<NetworkId>(image, kNamespace, "NetworkId");
    ClassBuilder<SourceId>(image, kNamespace, "SourceId");
    ClassBuilder<NodeId>(image, kNamespace, "NodeId");
    ClassBuilder<TransportEventType>(image, kNamespace, "TransportEventType");
    ClassBuilder<TransportError>(image, kNamespace, "TransportError");
    ClassBuilder<QosType>(image, kNamespace, "QosType");
    ClassBuilder<ConnectionAcksType>(image, kNamespace, "ConnectionAcksType");
    ClassBuilder<ReactorModel>(image, kNamespace, "ReactorModel");
}
} // namespace Networking
} // namespace TrelmEngine
