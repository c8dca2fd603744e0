/*
 * Turns one arbitrary byte string into a run of the wire reader. The first byte picks a path: one
 * of the message bodies, read, written back and read again into a second body, or a loop of single
 * reader operations steered by the bytes themselves. The remaining bytes become the managed array
 * the reader works over. Both paths share one try block, so a ManagedException counts as a normal
 * end and anything else escapes to the caller.
 */
#include "Scripts/Engine/Networking/Wire/HostileBytesTestSupport.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Exception.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Matrix4x4.h"
#include "Scripts/Engine/Core/Plane.h"
#include "Scripts/Engine/Core/Ray.h"
#include "Scripts/Engine/Networking/Wire/MessageBodies.h"
#include "Scripts/Engine/Networking/Wire/NetDecimal.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Networking/Wire/PeerMessages.h"

#include <cstring>

namespace TrelmEngine::Networking::HostileBytes
{
namespace
{
Tarnix::Class* BodyClass(int index)
{
    // The position in this table is the selector value, so reordering it changes which body an
    // existing input reaches: selector 12 is AssetSpawnMessage. The table must hold kBodyKinds
    // entries, because a shorter list still compiles and leaves null classes at the end.
    Tarnix::Class* const classes[kBodyKinds] = {
        TextMessage::StaticClass(),        NumberMessage::StaticClass(),          BlankMessage::StaticClass(),
        FaultCodeMessage::StaticClass(),   ReadyRequestMessage::StaticClass(),    ReadyRevokedMessage::StaticClass(),
        PlayerJoinMessage::StaticClass(),  PlayerLeaveMessage::StaticClass(),     PeerPlayerOwnerMessage::StaticClass(),
        PeerRecordMessage::StaticClass(),  PeerRosterMessage::StaticClass(),      PlayerReclaimMessage::StaticClass(),
        AssetSpawnMessage::StaticClass(),  SceneSpawnMessage::StaticClass(),      SpawnBatchMessage::StaticClass(),
        ObjectRefMessage::StaticClass(),   LocalPlayerMessage::StaticClass(),     AuthorityMessage::StaticClass(),
        FlaggedPayloadMessage::StaticClass(), AnimatorStateMessage::StaticClass(), AnimatorParamsMessage::StaticClass(),
        AnimatorTriggerMessage::StaticClass(), LobbyReadyMessage::StaticClass(),  ScriptChannelsMessage::StaticClass(),
    };
    return classes[index];
}

// One reader operation per selector value, until the bytes run out.
void ReadOperations(PackedIntReader* reader)
{
    // The loop has no exit of its own. Each pass takes at least the selector byte, so the input
    // runs out and the failing read throws to the catch in ReadHostileBytes.
    for (;;)
    {
        // Only the low four bits count: 0x14 is 20, and 20 % 16 gives 4, a raw read. The remainder
        // 15 lands in the default case.
        switch (reader->ReadByte() % 16)
        {
        case 0: reader->ReadPackedUInt32(); break;
        case 1: reader->ReadPackedUInt64(); break;
        case 2: reader->ReadText(); break;
        case 3: reader->ReadSizedBytes(); break;
        // The length comes from the input as a signed 16-bit value, so negative lengths reach
        // ReadRaw too.
        case 4: reader->ReadRaw(reader->ReadInt16()); break;
        case 5: reader->ReadDecimal(); break;
        case 6: reader->ReadRay(); break;
        case 7: reader->ReadPlane(); break;
        case 8: reader->ReadMatrix4x4(); break;
        case 9: reader->ReadAssetHash(); break;
        case 10: reader->ReadGameObjectRef(); break;
        case 11: reader->ReadIdentityRef(); break;
        case 12: reader->ReadTransformRef(); break;
        case 13: reader->ReadDouble(); break;
        case 14: reader->ReadBool(); break;
        default: reader->ReadColor32(); break;
        }
    }
}
} // namespace

void ReadHostileBytes(const uint8_t* data, size_t size)
{
    if (size < 1)
        return;
    // A one-byte input gives an empty array, which still exercises the bodies with no fields and
    // the failure of a first read.
    auto* bytes = Tarnix::ArrayOf<uint8_t>::New(static_cast<int32_t>(size - 1));
    if (size > 1)
        std::memcpy(bytes->Data(), data + 1, size - 1);
    PackedIntReader* reader = PackedIntReader::New(bytes);
    // The extra value past the bodies selects the operation loop: byte 24 gives 24, while 25 wraps
    // to 0, TextMessage.
    const int selector = data[0] % (kBodyKinds + 1);
    try
    {
        // This must be tested before BodyClass is called, since kBodyKinds is one past the end of
        // its table.
        if (selector == kBodyKinds)
            return ReadOperations(reader);
        auto* body = static_cast<MessageBody*>(BodyClass(selector)->NewObject());
        reader->ReadBodyInto(body);
        // What was read writes, and what was written reads.
        PackedIntWriter* writer = PackedIntWriter::New();
        writer->WriteBody(body);
        // A second, new body keeps values from the first read from hiding a field that the second
        // read leaves alone.
        auto* again = static_cast<MessageBody*>(BodyClass(selector)->NewObject());
        PackedIntReader::New(writer->CopyUsedBytes())->ReadBodyInto(again);
    }
    catch (const Tarnix::ManagedException&)
    {
    }
}
} // namespace TrelmEngine::Networking::HostileBytes
