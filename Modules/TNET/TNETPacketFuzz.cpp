// libFuzzer target: datagrams from outside as the transport reads them. Built with TRELM_FUZZ;
// run by tools/fuzz. Every system, relay and discovery reader, the user header with the ack
// size the first byte picks, its ack field against a send window with numbers out, its items
// (alternately entering and skipping reliable blocks) and the receive windows fed the numbers
// the packet names; anything outside the datagram is a sanitizer report.
#include "Modules/TNET/TNETUtility.h"
#include "Modules/TNET/TNETWindows.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
    void Ignore(void*, void*) {}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t acks = data[0] % 5;
    // A copy of exactly the datagram's size, so a read past it is caught.
    std::vector<uint8_t> datagram(data + 1, data + size);
    const uint8_t* bytes = datagram.data();
    const size_t length = datagram.size();

    using namespace TNET;
    SystemHeader header;
    ConnectPacket connect;
    PingPacket ping;
    uint8_t reason = 0;
    RelayRequest request;
    RelayResponse response;
    uint64_t networkId = 0;
    uint16_t nodeId = 0;
    DiscoveryPacket discovery;
    DiscoveryCredentials credentials;
    ReadSystemHeader(bytes, length, &header);
    ReadConnect(bytes, length, &connect);
    ReadPing(bytes, length, &ping);
    ReadDisconnect(bytes, length, &header, &reason);
    ReadRelayRequest(bytes, length, &request);
    ReadRelayResponse(bytes, length, &response);
    ReadRelayDisconnect(bytes, length, &networkId);
    ReadRelayKeepAlive(bytes, length, &nodeId);
    if (ReadDiscovery(bytes, length, &discovery))
    {
        MatchesCredentials(bytes, credentials);
        if (discovery.data + discovery.dataLength != bytes + length)
            __builtin_trap();
    }

    UserHeader user;
    if (!ReadUserHeader(bytes, length, acks, &user))
        return 0;
    DuplicateWindow duplicates;
    duplicates.Initialise(uint16_t(user.sequence - 700));
    uint32_t lost = 0;
    duplicates.Accept(user.sequence, &lost);
    ReliableReceiveWindow received;
    if (acks != 0)
    {
        ReliableSendWindow sent;
        sent.Reset(acks);
        uint16_t s = 0;
        for (uint32_t i = 0; i < 32u * acks / 2; ++i)
            sent.Store(reinterpret_cast<void*>(uintptr_t(i) + 1), &s);
        sent.ApplyAckField(user.ackBase, user.ackBits, Ignore, nullptr);
        received.Reset(acks);
    }

    ItemReader reader(bytes + user.headerSize, bytes + length, uint8_t(user.sequence));
    PacketItem item;
    bool enter = true;
    for (;;)
    {
        const ItemStatus status = reader.Next(&item);
        if (status == ItemStatus::kReliableBlock)
        {
            if (item.blockEnd > bytes + length)
                __builtin_trap();
            if (!(acks != 0 && received.Accept(item.reliableSequence)) || !enter)
                reader.SkipBlock(item);
            enter = !enter;
            continue;
        }
        if (status != ItemStatus::kMessage)
            break;
        if (item.data < bytes || item.data + item.length > bytes + length)
            __builtin_trap();
        if (item.length >= 2 && acks != 0)
            received.Accept(ReadBigEndian16(item.data));
    }
    return 0;
}
