/*
 * Passes a received payload to a message body, dumps bytes as text, and calls the package's
 * delegate types with typed arguments. Each Invoke packs its parameters into an array of pointers
 * for MulticastDelegate::Invoke: object references go in as they are, value types by address.
 */
#include "Scripts/Engine/Networking/Wire/ReceivedMessage.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Method.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Engine/Networking/Wire/MessageBody.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

#include <string>

namespace TrelmEngine
{
namespace Networking
{
ReceivedMessage* ReceivedMessage::New()
{
    return WireObjects::NewOf<ReceivedMessage>();
}

// Fills a body the caller already has, starting where the reader stands. The reader moves on with
// it, so a second call continues after the first body instead of reading it again.
void ReceivedMessage::ReadBodyInto(MessageBody* body)
{
    body->ReadFrom(reader);
}

// The bytes 1 and 255 give "[1 255 ]": the separator follows the last byte too. A count of 0 gives
// "[]".
Tarnix::String* ReceivedMessage::DumpBytes(Tarnix::ArrayOf<uint8_t>* bytes, int32_t count)
{
    std::string text = WireTexts::kDumpOpen;
    for (int32_t i = 0; i < count; ++i)
    {
        text += std::to_string((*bytes)[i]);
        text += WireTexts::kDumpSeparator;
    }
    text += WireTexts::kDumpClose;
    return Tarnix::String::New(text.c_str());
}

void NetMessageHandler::Invoke(ReceivedMessage* message)
{
    void* arguments[] = {message};
    MulticastDelegate::Invoke(arguments, nullptr);
}

const char* NetMessageHandler::MethodName() const
{
    // With three combined targets this asks for index 2. A missing invocation or method gives an
    // empty text, so the result is not null in those cases.
    const Delegate* last = GetInvocation(GetInvocationCount() - 1);
    return last != nullptr && last->GetMethod() != nullptr ? last->GetMethod()->GetName() : "";
}

GameObject* SpawnHandler::Invoke(Vector3 position, AssetHash128 assetId)
{
    // Both parameters are by-value copies, so their addresses stay valid until the call returns.
    void* arguments[] = {&position, &assetId};
    return static_cast<GameObject*>(MulticastDelegate::Invoke(arguments, nullptr));
}

void UnspawnHandler::Invoke(GameObject* spawned)
{
    void* arguments[] = {spawned};
    MulticastDelegate::Invoke(arguments, nullptr);
}

void RegisterReceivedMessage(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    const char* const ns = WireObjects::kNamespace;
    typedef ReceivedMessage M;
    ClassBuilder<M>(image, ns, "ReceivedMessage")
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("kind", &M::kind)
        .Field("connection", &M::connection)
        .Field("reader", &M::reader)
        .Field("channel", &M::channel)
        .Method("ReadBodyInto", &M::ReadBodyInto)
        .Method("DumpBytes", &M::DumpBytes);
    ClassBuilder<NetMessageHandler>(image, ns, "NetMessageHandler", TypeAttributes::Public | TypeAttributes::Sealed).ClassAttribute(WireObjects::Deprecated{});
    ClassBuilder<SpawnHandler>(image, ns, "SpawnHandler", TypeAttributes::Public | TypeAttributes::Sealed).ClassAttribute(WireObjects::Deprecated{});
    ClassBuilder<UnspawnHandler>(image, ns, "UnspawnHandler", TypeAttributes::Public | TypeAttributes::Sealed).ClassAttribute(WireObjects::Deprecated{});
}
} // namespace Networking
} // namespace TrelmEngine
