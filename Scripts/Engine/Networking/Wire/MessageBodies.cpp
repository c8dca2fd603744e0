/*
 * Moves each message body between its fields and its wire bytes, and registers the body classes
 * with the script runtime. A ReadFrom takes the fields in the order in which its WriteTo puts them
 * out; no tags or field names travel, so the two must change together. Arrays and strings are
 * stored through the collector, plain values by assignment. Registration runs in two steps, the
 * abstract base first and later its two operations with the concrete bodies.
 */
#include "Scripts/Engine/Networking/Wire/MessageBodies.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

#include <type_traits>

namespace TrelmEngine
{
namespace Networking
{
namespace
{
// A signed field written packed travels as its 32-bit pattern.
uint32_t Pattern(int32_t value)
{
    // The conversion wraps modulo 2^32, so -1 becomes 4294967295 and the cast to a signed type in
    // the matching ReadFrom restores it. A 16-bit argument is sign-extended on the way in. Small
    // negative numbers therefore take the longest packed form: five bytes for -1.
    return static_cast<uint32_t>(value);
}
} // namespace

void TextMessage::Ctor(Tarnix::String* value)
{
    // A reference held by a managed object is set through the collector here and in the ReadFrom
    // methods; a new string or array field needs the same treatment.
    Tarnix::Collector::Store(&text, value);
}

void TextMessage::ReadFrom(PackedIntReader* reader)
{
    Tarnix::Collector::Store(&text, reader->ReadText());
}

void TextMessage::WriteTo(PackedIntWriter* writer)
{
    writer->WriteText(text);
}

void NumberMessage::ReadFrom(PackedIntReader* reader)
{
    number = static_cast<int32_t>(reader->ReadPackedUInt32());
}

void NumberMessage::WriteTo(PackedIntWriter* writer)
{
    writer->WritePackedUInt32(Pattern(number));
}

FaultCodeMessage* FaultCodeMessage::New(int32_t code)
{
    FaultCodeMessage* body = WireObjects::NewOf<FaultCodeMessage>();
    // The full 32-bit code is kept in the object; it is cut to 16 bits only when written.
    body->faultCode = code;
    return body;
}

void FaultCodeMessage::ReadFrom(PackedIntReader* reader)
{
    // The value is zero-extended, so what comes back lies in 0 to 65535. A code of -1 is written
    // as FF FF and read as 65535, unlike the player numbers, which are cast to a signed type.
    faultCode = reader->ReadUInt16();
}

void FaultCodeMessage::WriteTo(PackedIntWriter* writer)
{
    writer->WriteUInt16(static_cast<uint16_t>(faultCode));
}

void PlayerJoinMessage::ReadFrom(PackedIntReader* reader)
{
    // The cast through int16_t brings the sign back: FF FF reads as -1.
    playerNumber = static_cast<int16_t>(reader->ReadUInt16());
    Tarnix::Collector::Store(&extraBytes, reader->ReadSizedBytes());
    // The size does not travel as a field of its own, so it is taken from the array just stored.
    // This line has to follow the read, and it relies on ReadSizedBytes giving an array even for
    // length zero.
    extraSize = extraBytes->GetLength();
}

void PlayerJoinMessage::WriteTo(PackedIntWriter* writer)
{
    writer->WriteUInt16(static_cast<uint16_t>(playerNumber));
    // extraSize, not the array's length, decides how much is sent, so a sender may fill part of a
    // larger buffer. With four bytes in the array and extraSize 3, three bytes go out.
    writer->WriteSizedBytes(extraBytes, extraSize);
}

void PlayerLeaveMessage::ReadFrom(PackedIntReader* reader)
{
    playerNumber = static_cast<int16_t>(reader->ReadUInt16());
}

void PlayerLeaveMessage::WriteTo(PackedIntWriter* writer)
{
    writer->WriteUInt16(static_cast<uint16_t>(playerNumber));
}

void AssetSpawnMessage::ReadFrom(PackedIntReader* reader)
{
    objectId = reader->ReadObjectId();
    assetHash = reader->ReadAssetHash();
    position = reader->ReadVector3();
    Tarnix::Collector::Store(&payload, reader->ReadSizedBytes());
    // Sixteen bytes are the four floats of a quaternion. The test looks at everything left in the
    // reader, so the rotation has to stay the last field: a field added after it could be mistaken
    // for a rotation when the rotation is absent. With fewer bytes left they stay unread and no
    // error is raised.
    if (reader->GetRemaining() >= 16)
        rotation = reader->ReadQuaternion();
}

void AssetSpawnMessage::WriteTo(PackedIntWriter* writer)
{
    writer->WriteObjectId(objectId);
    writer->WriteAssetHash(assetHash);
    writer->WriteVector3(position);
    writer->WriteSizedArray(payload);
    // The writer puts the rotation out unconditionally; only the reader treats it as optional.
    writer->WriteQuaternion(rotation);
}

void SceneSpawnMessage::ReadFrom(PackedIntReader* reader)
{
    objectId = reader->ReadObjectId();
    sceneObjectId = reader->ReadSceneObjectId();
    position = reader->ReadVector3();
    Tarnix::Collector::Store(&payload, reader->ReadSizedBytes());
}

void SceneSpawnMessage::WriteTo(PackedIntWriter* writer)
{
    writer->WriteObjectId(objectId);
    writer->WriteSceneObjectId(sceneObjectId);
    writer->WriteVector3(position);
    writer->WriteSizedArray(payload);
}

void SpawnBatchMessage::ReadFrom(PackedIntReader* reader)
{
    state = reader->ReadPackedUInt32();
}

void SpawnBatchMessage::WriteTo(PackedIntWriter* writer)
{
    writer->WritePackedUInt32(state);
}

void ObjectRefMessage::ReadFrom(PackedIntReader* reader)
{
    objectId = reader->ReadObjectId();
}

void ObjectRefMessage::WriteTo(PackedIntWriter* writer)
{
    writer->WriteObjectId(objectId);
}

void LocalPlayerMessage::ReadFrom(PackedIntReader* reader)
{
    objectId = reader->ReadObjectId();
    // Here the player number is packed rather than fixed at two bytes. The narrowing keeps the low
    // 16 bits, so a packed 65536 reads as 0, and both 65535 and 4294967295 read as -1.
    playerNumber = static_cast<int16_t>(reader->ReadPackedUInt32());
}

void LocalPlayerMessage::WriteTo(PackedIntWriter* writer)
{
    writer->WriteObjectId(objectId);
    writer->WritePackedUInt32(Pattern(playerNumber));
}

void AuthorityMessage::ReadFrom(PackedIntReader* reader)
{
    objectId = reader->ReadObjectId();
    granted = reader->ReadBool();
}

void AuthorityMessage::WriteTo(PackedIntWriter* writer)
{
    writer->WriteObjectId(objectId);
    writer->WriteBool(granted);
}

void FlaggedPayloadMessage::ReadFrom(PackedIntReader* reader)
{
    objectId = reader->ReadObjectId();
    Tarnix::Collector::Store(&payload, reader->ReadSizedBytes());
    // These two fields follow a payload of variable length; its length prefix is what tells the
    // reader where they start.
    flag = reader->ReadBool();
    stamp = reader->ReadPackedUInt32();
}

void FlaggedPayloadMessage::WriteTo(PackedIntWriter* writer)
{
    writer->WriteObjectId(objectId);
    writer->WriteSizedArray(payload);
    writer->WriteBool(flag);
    writer->WritePackedUInt32(stamp);
}

void AnimatorStateMessage::ReadFrom(PackedIntReader* reader)
{
    objectId = reader->ReadObjectId();
    // State ids use the whole signed range, so the pattern is cast back without narrowing.
    stateId = static_cast<int32_t>(reader->ReadPackedUInt32());
    stateTime = reader->ReadFloat();
    Tarnix::Collector::Store(&parameterBytes, reader->ReadSizedBytes());
}

void AnimatorStateMessage::WriteTo(PackedIntWriter* writer)
{
    writer->WriteObjectId(objectId);
    writer->WritePackedUInt32(Pattern(stateId));
    writer->WriteFloat(stateTime);
    writer->WriteSizedArray(parameterBytes);
}

void AnimatorParamsMessage::ReadFrom(PackedIntReader* reader)
{
    objectId = reader->ReadObjectId();
    Tarnix::Collector::Store(&parameterBytes, reader->ReadSizedBytes());
}

void AnimatorParamsMessage::WriteTo(PackedIntWriter* writer)
{
    writer->WriteObjectId(objectId);
    writer->WriteSizedArray(parameterBytes);
}

void AnimatorTriggerMessage::ReadFrom(PackedIntReader* reader)
{
    objectId = reader->ReadObjectId();
    triggerId = static_cast<int32_t>(reader->ReadPackedUInt32());
}

void AnimatorTriggerMessage::WriteTo(PackedIntWriter* writer)
{
    writer->WriteObjectId(objectId);
    writer->WritePackedUInt32(Pattern(triggerId));
}

void LobbyReadyMessage::ReadFrom(PackedIntReader* reader)
{
    slot = reader->ReadByte();
    isReady = reader->ReadBool();
}

void LobbyReadyMessage::WriteTo(PackedIntWriter* writer)
{
    writer->WriteByte(slot);
    writer->WriteBool(isReady);
}

namespace
{
using namespace Tarnix;
using namespace RegistrationHelpers;

// A body class with its two overrides and the obsolete mark; the caller adds the fields.
template<class B>
ClassBuilder<B> Body(Image* image, const char* name)
{
    ClassBuilder<B> builder(image, WireObjects::kNamespace, name, TypeAttributes::Public);
    builder.ClassAttribute(WireObjects::Deprecated{});
    // For a body without its own ReadFrom, the member name resolves to the base's and the two
    // pointer types are equal, so nothing is registered and the base's operations apply, as for
    // BlankMessage. Only ReadFrom is compared: a body must override both operations or neither,
    // since a WriteTo overridden alone would go unregistered.
    if constexpr (!std::is_same_v<decltype(&B::ReadFrom), decltype(&MessageBody::ReadFrom)>)
        builder.Method("ReadFrom", &B::ReadFrom, kOverride).Method("WriteTo", &B::WriteTo, kOverride);
    return builder;
}
} // namespace

void RegisterMessageBodyClass(Tarnix::Image* image)
{
    // The base is registered without ReadFrom and WriteTo, because their signatures name the
    // reader and writer classes, which in turn name this class. The second step closes that
    // circle.
    ClassBuilder<MessageBody>(image, WireObjects::kNamespace, "MessageBody", TypeAttributes::Public | TypeAttributes::Abstract)
        .ClassAttribute(WireObjects::Deprecated{})
        .Method(".ctor", &MessageBody::Ctor, kConstructor);
}

void RegisterMessageBodies(Tarnix::Image* image)
{
    // Extend adds to the class made by RegisterMessageBodyClass, so that call must have come
    // first, with the reader and writer registered in between.
    ClassBuilder<MessageBody>::Extend(MessageBody::StaticClass())
        .Method("ReadFrom", &MessageBody::ReadFrom, kOverride)
        .Method("WriteTo", &MessageBody::WriteTo, kOverride);
    // These two bodies also expose a constructor that takes the value.
    Body<TextMessage>(image, "TextMessage").Field("text", &TextMessage::text).Method(".ctor", &TextMessage::Ctor, kConstructor);
    Body<NumberMessage>(image, "NumberMessage").Field("number", &NumberMessage::number).Method(".ctor", &NumberMessage::Ctor, kConstructor);
    Body<BlankMessage>(image, "BlankMessage");
    Body<FaultCodeMessage>(image, "FaultCodeMessage").Field("faultCode", &FaultCodeMessage::faultCode);
    Body<ReadyRequestMessage>(image, "ReadyRequestMessage");
    Body<ReadyRevokedMessage>(image, "ReadyRevokedMessage");
    typedef PlayerJoinMessage J;
    // The names given as strings are what the runtime sees. Renaming a C++ member does not change
    // them, so the two have to be kept in step by hand.
    Body<J>(image, "PlayerJoinMessage").Field("playerNumber", &J::playerNumber).Field("extraSize", &J::extraSize).Field("extraBytes", &J::extraBytes);
    Body<PlayerLeaveMessage>(image, "PlayerLeaveMessage").Field("playerNumber", &PlayerLeaveMessage::playerNumber);
    typedef AssetSpawnMessage A;
    Body<A>(image, "AssetSpawnMessage")
        .Field("objectId", &A::objectId)
        .Field("assetHash", &A::assetHash)
        .Field("position", &A::position)
        .Field("payload", &A::payload)
        .Field("rotation", &A::rotation);
    typedef SceneSpawnMessage S;
    Body<S>(image, "SceneSpawnMessage")
        .Field("objectId", &S::objectId)
        .Field("sceneObjectId", &S::sceneObjectId)
        .Field("position", &S::position)
        .Field("payload", &S::payload);
    Body<SpawnBatchMessage>(image, "SpawnBatchMessage").Field("state", &SpawnBatchMessage::state);
    Body<ObjectRefMessage>(image, "ObjectRefMessage").Field("objectId", &ObjectRefMessage::objectId);
    typedef LocalPlayerMessage L;
    Body<L>(image, "LocalPlayerMessage").Field("objectId", &L::objectId).Field("playerNumber", &L::playerNumber);
    Body<AuthorityMessage>(image, "AuthorityMessage").Field("objectId", &AuthorityMessage::objectId).Field("granted", &AuthorityMessage::granted);
    typedef FlaggedPayloadMessage F;
    Body<F>(image, "FlaggedPayloadMessage").Field("objectId", &F::objectId).Field("payload", &F::payload).Field("flag", &F::flag).Field("stamp", &F::stamp);
    typedef AnimatorStateMessage AS;
    Body<AS>(image, "AnimatorStateMessage")
        .Field("objectId", &AS::objectId)
        .Field("stateId", &AS::stateId)
        .Field("stateTime", &AS::stateTime)
        .Field("parameterBytes", &AS::parameterBytes);
    typedef AnimatorParamsMessage AP;
    Body<AP>(image, "AnimatorParamsMessage").Field("objectId", &AP::objectId).Field("parameterBytes", &AP::parameterBytes);
    typedef AnimatorTriggerMessage AT;
    Body<AT>(image, "AnimatorTriggerMessage").Field("objectId", &AT::objectId).Field("triggerId", &AT::triggerId);
    Body<LobbyReadyMessage>(image, "LobbyReadyMessage").Field("slot", &LobbyReadyMessage::slot).Field("isReady", &LobbyReadyMessage::isReady);
}
} // namespace Networking
} // namespace TrelmEngine
