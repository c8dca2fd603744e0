// libFuzzer target: hostile bytes through the objects layer's readers. Byte 0 picks a synced
// list's element class (its change applied, its whole contents read) or one of the client
// world's object-message handlers (read as the server's message on a bare connection, with
// nothing spawned); a failure may only be the runtime's own exception. The script runtime
// starts as the player starts it. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Runtime/Threads/ThreadStackTop.h"
#include "Scripts/Engine/Networking/TestSupport/FuzzScriptRuntime.h"
#include "Scripts/Engine/Networking/Objects/ClientWorld.h"
#include "Scripts/Engine/Networking/Objects/SyncedList.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Transport/LogFilter.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/ReceivedMessage.h"

#include <cstdint>
#include <cstring>

using namespace TrelmEngine::Networking;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartNetworkingScriptRuntime();
    // The handlers' log lines are not what is fuzzed.
    LogFilter::SetCurrentLogLevel(static_cast<int32_t>(NetLogLevel::Fatal) + 1);
    return 0;
}

namespace
{
template<class L>
void ThroughList(PackedIntReader* reader, bool whole)
{
    L* list = L::New();
    if (whole)
        L::ReadReference(reader, list);
    else
        for (int32_t i = 0; i < 8 && reader->GetRemaining() > 0; ++i)
            list->ApplyChange(reader);
}

typedef void (*Handler)(ReceivedMessage*);
const Handler kHandlers[] = {&ClientWorld::OnSpawnMessage,     &ClientWorld::OnSceneSpawnMessage, &ClientWorld::OnSpawnPhaseMessage, &ClientWorld::OnDestroyMessage,
                             &ClientWorld::OnStateUpdateMessage, &ClientWorld::OnCallMessage,       &ClientWorld::OnEventMessage,      &ClientWorld::OnListChangeMessage,
                             &ClientWorld::OnAuthorityMessage,  &ClientWorld::OnOwnershipMessage,  &ClientWorld::OnLocalHideMessage,  &ClientWorld::OnLocalSpawnMessage};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    if (size == 0)
        return 0;
    auto* bytes = Tarnix::ArrayOf<uint8_t>::New(static_cast<int32_t>(size - 1));
    std::memcpy(bytes->Data(), data + 1, size - 1);
    PackedIntReader* reader = PackedIntReader::New(bytes);
    const uint8_t pick = data[0];
    try
    {
        switch (pick % 22)
        {
        case 0: ThroughList<SyncedListBool>(reader, pick & 0x80); break;
        case 1: ThroughList<SyncedListInt>(reader, pick & 0x80); break;
        case 2: ThroughList<SyncedListUInt>(reader, pick & 0x80); break;
        case 3: ThroughList<SyncedListFloat>(reader, pick & 0x80); break;
        case 4: ThroughList<SyncedListString>(reader, pick & 0x80); break;
        default:
        {
            ReceivedMessage* message = ReceivedMessage::New();
            message->connection = PeerConnection::New();
            message->reader = reader;
            kHandlers[(pick % 22 - 5) % (sizeof(kHandlers) / sizeof(kHandlers[0]))](message);
            break;
        }
        }
    }
    catch (const Tarnix::ManagedException&)
    {
        // Reads past the end, impossible counts, out-of-range indices: the runtime's failures.
    }
    // What the handlers keep between messages: ownerships waiting for their objects.
    if (ClientWorld::s_OwnersAwaitingObject != nullptr)
        ClientWorld::s_OwnersAwaitingObject->Clear();
    return 0;
}
