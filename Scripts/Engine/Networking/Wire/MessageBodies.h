#pragma once
// The package's fixed message payloads (the host-migration bodies are in PeerMessages.h). Each
// has public fields, a no-argument constructor (fields zero, false or null) and ReadFrom and
// WriteTo that read and write exactly its wire layout with nothing before, between or after.
// Signed fields written packed travel as their 32-bit pattern; player numbers come back
// truncated to 16 bits. Bodies do not check their fields; a read past the payload fails in the
// reader. Main thread.
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Engine/Networking/Wire/MessageBody.h"
#include "Scripts/Engine/Networking/Wire/NetIds.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
template<class T> class ArrayOf;
}

namespace TrelmEngine
{
namespace Networking
{
typedef Tarnix::ArrayOf<uint8_t> BodyBytes;

// Kind 39: text.
class TextMessage : public MessageBody
{
    TARNIX_CLASS(TextMessage, MessageBody)
public:
    void Ctor(Tarnix::String* value);
    void ReadFrom(PackedIntReader* reader) override;
    void WriteTo(PackedIntWriter* writer) override;
    Tarnix::String* text;
};

// Kind 44: number packed.
class NumberMessage : public MessageBody
{
    TARNIX_CLASS(NumberMessage, MessageBody)
public:
    void Ctor(int32_t value) { number = value; }
    void ReadFrom(PackedIntReader* reader) override;
    void WriteTo(PackedIntWriter* writer) override;
    int32_t number;
};

// Kind 46: nothing.
class BlankMessage : public MessageBody
{
    TARNIX_CLASS(BlankMessage, MessageBody)
};

// Kind 34: the low 16 bits of faultCode as unsigned 16-bit.
class FaultCodeMessage : public MessageBody
{
    TARNIX_CLASS(FaultCodeMessage, MessageBody)
public:
    static FaultCodeMessage* New(int32_t faultCode);
    void ReadFrom(PackedIntReader* reader) override;
    void WriteTo(PackedIntWriter* writer) override;
    int32_t faultCode;
};

// Kind 35: nothing.
class ReadyRequestMessage : public MessageBody
{
    TARNIX_CLASS(ReadyRequestMessage, MessageBody)
};

// Kind 36: nothing.
class ReadyRevokedMessage : public MessageBody
{
    TARNIX_CLASS(ReadyRevokedMessage, MessageBody)
};

// Kind 37: playerNumber as unsigned 16-bit; sized bytes of the first extraSize bytes. Reading
// sets extraSize to the length of the array read.
class PlayerJoinMessage : public MessageBody
{
    TARNIX_CLASS(PlayerJoinMessage, MessageBody)
public:
    void ReadFrom(PackedIntReader* reader) override;
    void WriteTo(PackedIntWriter* writer) override;
    int16_t playerNumber;
    int32_t extraSize;
    BodyBytes* extraBytes;
};

// Kind 38: playerNumber as unsigned 16-bit.
class PlayerLeaveMessage : public MessageBody
{
    TARNIX_CLASS(PlayerLeaveMessage, MessageBody)
public:
    void ReadFrom(PackedIntReader* reader) override;
    void WriteTo(PackedIntWriter* writer) override;
    int16_t playerNumber;
};

// Kind 3: objectId packed; assetHash; position; payload sized; rotation, read only when 16
// bytes remain (else it keeps its value).
class AssetSpawnMessage : public MessageBody
{
    TARNIX_CLASS(AssetSpawnMessage, MessageBody)
public:
    void ReadFrom(PackedIntReader* reader) override;
    void WriteTo(PackedIntWriter* writer) override;
    NetObjectId objectId;
    AssetHash128 assetHash;
    Vector3 position;
    BodyBytes* payload;
    Quaternion rotation;
};

// Kind 10: objectId packed; sceneObjectId packed; position; payload sized.
class SceneSpawnMessage : public MessageBody
{
    TARNIX_CLASS(SceneSpawnMessage, MessageBody)
public:
    void ReadFrom(PackedIntReader* reader) override;
    void WriteTo(PackedIntWriter* writer) override;
    NetObjectId objectId;
    SceneObjectId sceneObjectId;
    Vector3 position;
    BodyBytes* payload;
};

// Kind 12: state packed (0 a batch starts, 1 it ends).
class SpawnBatchMessage : public MessageBody
{
    TARNIX_CLASS(SpawnBatchMessage, MessageBody)
public:
    void ReadFrom(PackedIntReader* reader) override;
    void WriteTo(PackedIntWriter* writer) override;
    uint32_t state;
};

// Kinds 1 and 13: objectId packed.
class ObjectRefMessage : public MessageBody
{
    TARNIX_CLASS(ObjectRefMessage, MessageBody)
public:
    void ReadFrom(PackedIntReader* reader) override;
    void WriteTo(PackedIntWriter* writer) override;
    NetObjectId objectId;
};

// Kind 4: objectId packed; playerNumber packed.
class LocalPlayerMessage : public MessageBody
{
    TARNIX_CLASS(LocalPlayerMessage, MessageBody)
public:
    void ReadFrom(PackedIntReader* reader) override;
    void WriteTo(PackedIntWriter* writer) override;
    NetObjectId objectId;
    int16_t playerNumber;
};

// Kind 15: objectId packed; granted.
class AuthorityMessage : public MessageBody
{
    TARNIX_CLASS(AuthorityMessage, MessageBody)
public:
    void ReadFrom(PackedIntReader* reader) override;
    void WriteTo(PackedIntWriter* writer) override;
    NetObjectId objectId;
    bool granted;
};

// No kind: objectId packed; payload sized; flag; stamp packed.
class FlaggedPayloadMessage : public MessageBody
{
    TARNIX_CLASS(FlaggedPayloadMessage, MessageBody)
public:
    void ReadFrom(PackedIntReader* reader) override;
    void WriteTo(PackedIntWriter* writer) override;
    NetObjectId objectId;
    BodyBytes* payload;
    bool flag;
    uint32_t stamp;
};

// Kind 40: objectId packed; stateId packed; stateTime; parameterBytes sized.
class AnimatorStateMessage : public MessageBody
{
    TARNIX_CLASS(AnimatorStateMessage, MessageBody)
public:
    void ReadFrom(PackedIntReader* reader) override;
    void WriteTo(PackedIntWriter* writer) override;
    NetObjectId objectId;
    int32_t stateId;
    float stateTime;
    BodyBytes* parameterBytes;
};

// Kind 41: objectId packed; parameterBytes sized.
class AnimatorParamsMessage : public MessageBody
{
    TARNIX_CLASS(AnimatorParamsMessage, MessageBody)
public:
    void ReadFrom(PackedIntReader* reader) override;
    void WriteTo(PackedIntWriter* writer) override;
    NetObjectId objectId;
    BodyBytes* parameterBytes;
};

// Kind 42: objectId packed; triggerId packed.
class AnimatorTriggerMessage : public MessageBody
{
    TARNIX_CLASS(AnimatorTriggerMessage, MessageBody)
public:
    void ReadFrom(PackedIntReader* reader) override;
    void WriteTo(PackedIntWriter* writer) override;
    NetObjectId objectId;
    int32_t triggerId;
};

// Kind 43: slot as one byte; isReady.
class LobbyReadyMessage : public MessageBody
{
    TARNIX_CLASS(LobbyReadyMessage, MessageBody)
public:
    void ReadFrom(PackedIntReader* reader) override;
    void WriteTo(PackedIntWriter* writer) override;
    uint8_t slot;
    bool isReady;
};

// The base class first (the writer and the reader name it), then, after them, its two
// operations and the bodies above.
void RegisterMessageBodyClass(Tarnix::Image* image);
void RegisterMessageBodies(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
