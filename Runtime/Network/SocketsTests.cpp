/*
 * Checks the socket layer against the real kernel, over loopback, without any outside network. The
 * exchange tests run through one helper that binds a server, sends a request, answers to the
 * sender's address and then checks that nothing is left to read. The other tests cover address
 * parsing and printing, error reporting, descriptor ownership, broadcast lists and the byte layout
 * scripts use for addresses. Failures are judged by return value and by the text caught in
 * ConsoleCapture or TestLogCapture, so the wording of those messages is part of what is tested.
 * Several checks read errno or the last socket error and must stay close behind the call they
 * judge.
 */
#include "Runtime/Network/Sockets.h"

#include "Runtime/Core/Containers/String.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <netinet/in.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
    // Passes the size explicitly, so a zero byte inside the string is kept and would show up in a
    // comparison.
    std::string S(const core::string& s) { return std::string(s.c_str(), s.size()); }

    // Receives one datagram on a non-blocking socket, waiting at most a few seconds.
    int ReceiveWithin(UdpSocket& socket, char* buffer, size_t size, sockaddr_storage& from, socklen_t& fromLength)
    {
        // The steady clock does not move when the system time is changed, so the wait stays
        // bounded at five seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;)
        {
            // The length is read as the buffer's capacity and overwritten with the size of the
            // sender's address, so it is set again before each attempt.
            fromLength = sizeof(from);
            const int received = socket.ReceiveFrom(buffer, size, reinterpret_cast<sockaddr*>(&from), &fromLength);
            // Three ways out: a datagram (an empty one, 0 bytes, counts), an error other than
            // "would block", or the deadline. On a timeout the negative result is returned, so the
            // caller's length check fails instead of the test hanging.
            if (received >= 0 || !SocketWouldBlock() || std::chrono::steady_clock::now() > deadline)
                return received;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // A request from client to a server bound on host, and the reply back.
    void ExchangeOnLoopback(const char* host, int family, int expectedLength, const char* expectedPeerHost)
    {
        // Port 0 lets the kernel choose a free port, so the test does not depend on a fixed port
        // being unused.
        int boundFamily = 0;
        const int descriptor = CreateBoundSocket(host, 0, &boundFamily);
        ASSERT_GE(descriptor, 0);
        EXPECT_EQ(family, boundFamily);
        // From here the wrapper owns the descriptor; the plain number is used below just to ask
        // for the port while server is alive.
        UdpSocket server(descriptor);
        ASSERT_TRUE(server.OwnsDescriptor());
        const uint16_t port = GetSocketPort(descriptor);
        ASSERT_NE(0, port);
        // 65535 is what GetSocketPort answers for a descriptor that is not a socket, so it is
        // ruled out as well as 0.
        ASSERT_NE(65535, port);

        UdpSocket client(CreateRawSocket(family, SOCK_DGRAM, IPPROTO_UDP));
        ASSERT_TRUE(client.OwnsDescriptor());
        sockaddr_storage serverAddress;
        const int length = ResolveAddress(host, port, reinterpret_cast<sockaddr*>(&serverAddress), sizeof(serverAddress), family);
        // The expected length is that of the family's own record, not of sockaddr_storage. A
        // failed ASSERT leaves this helper but not the calling test, so the call is best kept as
        // the test's last statement.
        ASSERT_EQ(expectedLength, length);
        EXPECT_EQ(std::string(expectedPeerHost) + ":" + std::to_string(port), S(AddressToString(reinterpret_cast<sockaddr*>(&serverAddress), socklen_t(length))));

        const char request[] = "ping";
        // sizeof counts the terminating zero, so 5 bytes travel for "ping" and the received buffer
        // can be compared as a C string.
        ASSERT_EQ(int(sizeof(request)), client.SendTo(request, sizeof(request), reinterpret_cast<sockaddr*>(&serverAddress), socklen_t(length)));
        EXPECT_EQ(0, GetSocketError());

        char buffer[64];
        sockaddr_storage from;
        socklen_t fromLength;
        ASSERT_EQ(int(sizeof(request)), ReceiveWithin(server, buffer, sizeof(buffer), from, fromLength));
        EXPECT_STREQ("ping", buffer);
        char peerHost[64];
        int peerPort = 0;
        AddressToHostAndPort(reinterpret_cast<sockaddr*>(&from), fromLength, peerHost, sizeof(peerHost), &peerPort);
        EXPECT_STREQ(expectedPeerHost, peerHost);
        // The client was never bound; the kernel gave it a port when it first sent, so its port
        // can be compared only after the request has gone out.
        EXPECT_EQ(GetSocketPort(client.GetDescriptor()), peerPort);

        const char reply[] = "pong";
        // The reply goes to the address the request came from, which proves that the sender's
        // address is usable and not just printable.
        ASSERT_EQ(int(sizeof(reply)), server.SendTo(reply, sizeof(reply), reinterpret_cast<sockaddr*>(&from), fromLength));
        ASSERT_EQ(int(sizeof(reply)), ReceiveWithin(client, buffer, sizeof(buffer), from, fromLength));
        EXPECT_STREQ("pong", buffer);

        // Nothing more to read: a non-blocking receive would block.
        EXPECT_EQ(-1, server.ReceiveFrom(buffer, sizeof(buffer), reinterpret_cast<sockaddr*>(&from), &fromLength));
        EXPECT_TRUE(SocketWouldBlock());
        EXPECT_FALSE(SocketErrorIsTransient());
    }

    // A host can allow IPv6 sockets and still have no ::1 address, so creating a socket is not
    // enough: the address is bound too, with port 0 from the zeroed structure.
    bool HasIPv6Loopback()
    {
        const int descriptor = CreateRawSocket(AF_INET6, SOCK_DGRAM, IPPROTO_UDP);
        if (descriptor < 0)
            return false;
        sockaddr_in6 address = {};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_loopback;
        const bool ok = bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        // No wrapper owns this descriptor, so it is closed by hand whether or not the bind
        // succeeded.
        close(descriptor);
        return ok;
    }
}

TEST(SocketsTests, LoopbackExchangeOverIPv4)
{
    ExchangeOnLoopback("127.0.0.1", AF_INET, int(sizeof(sockaddr_in)), "127.0.0.1");
}

TEST(SocketsTests, LoopbackExchangeOverIPv6)
{
    if (!HasIPv6Loopback())
        GTEST_SKIP() << "no IPv6 loopback on this host";
    ExchangeOnLoopback("::1", AF_INET6, int(sizeof(sockaddr_in6)), "::1");
}

TEST(SocketsTests, ResolveAddressIsNumericAndBounded)
{
    ConsoleCapture console;
    sockaddr_storage storage;
    sockaddr* buffer = reinterpret_cast<sockaddr*>(&storage);

    // Dotted IPv4 text for IPv6 gives the IPv4-mapped address.
    const int mapped = ResolveAddress("1.2.3.4", 80, buffer, sizeof(storage), AF_INET6);
    ASSERT_EQ(int(sizeof(sockaddr_in6)), mapped);
    EXPECT_EQ(AF_INET6, storage.ss_family);
    EXPECT_EQ("::ffff:1.2.3.4:80", S(AddressToString(buffer, socklen_t(mapped))));
    EXPECT_EQ(int(sizeof(sockaddr_in6)), IPv4ToMappedAddress("10.0.0.1", 7, buffer, sizeof(storage)));

    // An IPv6 address does not fit a buffer made for IPv4: refused, the buffer untouched.
    sockaddr_in small;
    // The fill pattern makes a stray write visible: any byte stored in the address would change
    // the 0xABABABAB checked below.
    memset(&small, 0xAB, sizeof(small));
    EXPECT_EQ(-1, ResolveAddress("::1", 80, reinterpret_cast<sockaddr*>(&small), sizeof(small), AF_INET6));
    EXPECT_EQ(0xABABABABu, small.sin_addr.s_addr);
    EXPECT_NE(std::string::npos, console.Text().find("does not fit a buffer of 16 bytes"));

    // Names are not looked up; unknown families and null hosts are refused.
    EXPECT_EQ(-1, ResolveAddress("localhost", 80, buffer, sizeof(storage), AF_INET));
    EXPECT_NE(std::string::npos, console.Text().find("getaddrinfo: "));
    EXPECT_EQ(-1, ResolveAddress("1.2.3.4", 80, buffer, sizeof(storage), AF_UNIX));
    EXPECT_NE(std::string::npos, console.Text().find("invalid address {1.2.3.4} or port {80}"));
    EXPECT_EQ(-1, ResolveAddress(nullptr, 80, buffer, sizeof(storage), AF_INET));

    // Started only now, so the refusals above cannot add to the count of three below, one message
    // for each refused address.
    TestLogCapture log;
    EXPECT_EQ(-1, IPv4ToMappedAddress("0.0.0.0", 1, buffer, sizeof(storage)));
    EXPECT_EQ(-1, IPv4ToMappedAddress("255.255.255.255", 1, buffer, sizeof(storage)));
    EXPECT_EQ(-1, IPv4ToMappedAddress("not an address", 1, buffer, sizeof(storage)));
    ASSERT_EQ(3u, log.Count());
    EXPECT_EQ("Wrong ipv4 address {0.0.0.0}", log.Messages()[0]);

    // An address that cannot be printed.
    sockaddr bogus = {};
    // No address family has this number, so the printer falls back to its placeholder text. The
    // port starts at 0 below, so the -1 shows that it was really written.
    bogus.sa_family = 12345;
    EXPECT_EQ("xxxx:xx", S(AddressToString(&bogus, sizeof(bogus))));
    char host[16];
    int port = 0;
    AddressToHostAndPort(&bogus, sizeof(bogus), host, sizeof(host), &port);
    EXPECT_EQ(-1, port);
}

TEST(SocketsTests, BindFailureReportsTheRealError)
{
    int family = 0;
    const int first = CreateBoundSocket("127.0.0.1", 0, &family);
    ASSERT_GE(first, 0);
    // Keeps the port occupied until the test ends; without it the second bind could succeed.
    UdpSocket holder(first);
    const uint16_t port = GetSocketPort(first);

    ConsoleCapture console;
    EXPECT_EQ(-1, CreateBoundSocket("127.0.0.1", port, &family));
    // The expected text is built with strerror, so the test follows the wording of the C library
    // in use.
    EXPECT_NE(std::string::npos, console.Text().find("Socket: bind failed, error: " + std::string(strerror(EADDRINUSE))));
    EXPECT_EQ(std::string::npos, console.Text().find("Only one usage"));
}

TEST(SocketsTests, DescriptorsAndErrors)
{
    // Not a socket: no port.
    int pipeEnds[2];
    // A pipe end is an open, valid descriptor, so the lookup fails because it is no socket and not
    // because the number is bad.
    ASSERT_EQ(0, pipe(pipeEnds));
    EXPECT_EQ(65535, GetSocketPort(pipeEnds[0]));
    close(pipeEnds[0]);
    close(pipeEnds[1]);

    TestLogCapture log;
    {
        // A wrapped -1 owns nothing and closes nothing.
        ConsoleCapture console;
        UdpSocket wrapped(-1);
        EXPECT_FALSE(wrapped.OwnsDescriptor());
        EXPECT_NE(std::string::npos, console.Text().find("Error: cannot set socket in non block mode"));
    }
    // This log outlives the inner scope, so a message from the wrapper's destructor would be
    // counted here too.
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("failed to set blocking mode", log.Messages()[0]);

    // The check takes its reason from errno, so errno is set by hand instead of provoking a real
    // failure.
    errno = EBADF;
    EXPECT_TRUE(CheckSocketError(-1, "probe"));
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ("Socket: probe, error: " + std::string(strerror(EBADF)) + "(" + std::to_string(EBADF) + ")", log.Messages()[1]);
    errno = EAGAIN;
    // The last argument names an error to be passed over: the call answers false and logs nothing,
    // which the unchanged count of 2 confirms below.
    EXPECT_FALSE(CheckSocketError(-1, "ignored", EAGAIN));
    EXPECT_FALSE(CheckSocketError(3, "fine"));
    // errno was set to EAGAIN before the two checks, yet the error read after them is 0.
    EXPECT_EQ(0, GetSocketError());
    EXPECT_EQ(2u, log.Count());
    errno = ECONNRESET;
    EXPECT_TRUE(SocketErrorIsTransient());

    // A socket of its own: closed once.
    UdpSocket own;
    EXPECT_TRUE(own.OwnsDescriptor());
    EXPECT_TRUE(own.SetBroadcast());
    EXPECT_TRUE(own.SetReceiveBufferSize(65536));
    own.Close();
    EXPECT_FALSE(own.OwnsDescriptor());
    EXPECT_EQ(-1, own.GetDescriptor());
}

TEST(SocketsTests, BroadcastListIsBounded)
{
    uint32_t addresses[64];
    const int count = GetBroadcastAddresses(addresses, 64);
    ASSERT_GE(count, 0);
    // Strictly rising order shows both that the list is sorted and that it holds no duplicates.
    // With no address or just one, there is nothing to compare.
    for (int i = 1; i < count; ++i)
        EXPECT_LT(addresses[i - 1], addresses[i]);
    // With a capacity of 0 even a single write would be out of bounds; the guard value would
    // reveal it.
    uint32_t guard = 0xFEEDFACE;
    EXPECT_EQ(0, GetBroadcastAddresses(&guard, 0));
    EXPECT_EQ(0xFEEDFACEu, guard);
}

namespace
{
    // The count includes the "." and ".." entries and the descriptor opened for the folder itself.
    // These are the same on each call, so two counts can be compared, but one alone is not the
    // number of open descriptors.
    size_t OpenDescriptorCount()
    {
        size_t count = 0;
        if (DIR* folder = opendir("/proc/self/fd"))
        {
            while (readdir(folder) != nullptr)
                ++count;
            closedir(folder);
        }
        return count;
    }

    // Sets the default SIGPIPE action for a scope and puts the previous handler back on leaving
    // it, also when an ASSERT returns early, so other tests keep their setting.
    struct DefaultSigPipe
    {
        DefaultSigPipe() { previous = signal(SIGPIPE, SIG_DFL); }
        ~DefaultSigPipe() { signal(SIGPIPE, previous); }
        void (*previous)(int);
    };
}

TEST(SocketsTests, SocketsCloseTheirDescriptorAndRefuseBadFamilies)
{
    const size_t before = OpenDescriptorCount();
    {
        Socket udp(AF_INET, SOCK_DGRAM, 0);
        Socket tcp(AF_INET, SOCK_STREAM, 0);
        EXPECT_GE(udp.GetDescriptor(), 0);
        EXPECT_GE(tcp.GetDescriptor(), 0);
    }
    EXPECT_EQ(before, OpenDescriptorCount());

    TestLogCapture log;
    Socket bad(12345, SOCK_STREAM, 0);
    EXPECT_LT(bad.GetDescriptor(), 0);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Socket: unable to create socket, error: " + std::string(strerror(EAFNOSUPPORT)) + "(" + std::to_string(EAFNOSUPPORT) + ")",
              log.Messages()[0]);
}

// With the default action a SIGPIPE would end this process: the send must fail instead.
TEST(SocketsTests, SendingToAClosedPeerRaisesNoSignal)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    // The bind used port 0, so the address is read back to learn the chosen port before connecting
    // to it.
    socklen_t length = sizeof(address);
    ASSERT_EQ(0, getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length));
    ASSERT_EQ(0, listen(listener, 1));

    Socket client(AF_INET, SOCK_STREAM, 0);
    // The kernel completes the connection from the listen backlog, so connect returns before
    // accept is called and one thread can play both sides.
    ASSERT_EQ(0, connect(client.GetDescriptor(), reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    const int accepted = accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    close(accepted);
    close(listener);

    DefaultSigPipe defaultAction;
    const char byte = 'x';
    // The first send may still be taken; the peer's reset makes a later one fail.
    int result = 0;
    // At most 50 attempts with 10 ms between them, about half a second. The loop ends at the first
    // failure without sleeping, so errno still belongs to that send when it is checked.
    for (int attempt = 0; attempt < 50 && result >= 0; ++attempt)
    {
        result = client.Send(&byte, 1, nullptr);
        if (result >= 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_LT(result, 0);
    EXPECT_TRUE(errno == EPIPE || errno == ECONNRESET) << strerror(errno);
}

TEST(SocketsTests, InjectedBroadcastAddressesReplaceTheInterfaces)
{
    const uint32_t injected[] = {htonl(0x7FFFFFFF), htonl(0x0AFFFFFF), htonl(0x7FFFFFFF)};
    InjectBroadcastAddresses(injected, 3);
    uint32_t addresses[16] = {};
    ASSERT_EQ(2, GetBroadcastAddresses(addresses, 16));
    EXPECT_LT(addresses[0], addresses[1]);
    // With room for one, the result is the number written and not the number available.
    EXPECT_EQ(1, GetBroadcastAddresses(addresses, 1));
    // A count of 0 is still an injection, of an empty list, so no address is reported.
    InjectBroadcastAddresses(nullptr, 0);
    EXPECT_EQ(0, GetBroadcastAddresses(addresses, 16));
    // A negative count ends the injection, which would otherwise last into later tests in the
    // process. What the host then reports is unknown, hence the loose check.
    InjectBroadcastAddresses(nullptr, -1);
    EXPECT_GE(GetBroadcastAddresses(addresses, 16), 0);
}

TEST(SocketsTests, BsdLayoutConvertsBothWays)
{
    // The layout scripts hold: size, family 2, port, address.
    const uint8_t bsd4[16] = {16, 2, 0x1F, 0x90, 127, 0, 0, 1};
    sockaddr_storage address;
    ASSERT_EQ(int(sizeof(sockaddr_in)), BsdAddressToSockaddr(bsd4, sizeof(bsd4), &address));
    // The port bytes stand high byte first: 0x1F90 is 8080.
    EXPECT_EQ("127.0.0.1:8080", S(AddressToString(reinterpret_cast<sockaddr*>(&address), sizeof(sockaddr_in))));
    uint8_t back[28] = {};
    ASSERT_EQ(16, SockaddrToBsdAddress(reinterpret_cast<sockaddr*>(&address), sizeof(sockaddr_in), back, sizeof(back)));
    EXPECT_EQ(0, memcmp(back, bsd4, sizeof(bsd4)));

    // Family 30 is IPv6: ::1, port 443.
    uint8_t bsd6[28] = {28, 30, 0x01, 0xBB};
    // The 16 address bytes start at offset 8, after size, family, port and flow information, so
    // byte 23 is the last one and setting it to 1 gives ::1.
    bsd6[23] = 1;
    ASSERT_EQ(int(sizeof(sockaddr_in6)), BsdAddressToSockaddr(bsd6, sizeof(bsd6), &address));
    EXPECT_EQ(AF_INET6, address.ss_family);
    EXPECT_EQ("::1:443", S(AddressToString(reinterpret_cast<sockaddr*>(&address), sizeof(sockaddr_in6))));
    ASSERT_EQ(28, SockaddrToBsdAddress(reinterpret_cast<sockaddr*>(&address), sizeof(sockaddr_in6), back, sizeof(back)));
    EXPECT_EQ(0, memcmp(back, bsd6, sizeof(bsd6)));

    // Another family, or fewer bytes than the family's record, or no room.
    uint8_t other[16] = {16, 5};
    EXPECT_EQ(-1, BsdAddressToSockaddr(other, sizeof(other), &address));
    EXPECT_EQ(-1, BsdAddressToSockaddr(bsd4, 15, &address));
    EXPECT_EQ(-1, BsdAddressToSockaddr(bsd6, 27, &address));
    // Converted again because the buffer last held the IPv6 address; now the refusal below comes
    // from the 15 bytes of room and not from the family.
    BsdAddressToSockaddr(bsd4, sizeof(bsd4), &address);
    EXPECT_EQ(-1, SockaddrToBsdAddress(reinterpret_cast<sockaddr*>(&address), sizeof(sockaddr_in), back, 15));
}

TEST(SocketsTests, ADatagramGoesToAConvertedAddress)
{
    int family = 0;
    UdpSocket server(CreateBoundSocket("127.0.0.1", 0, &family));
    const uint16_t port = GetSocketPort(server.GetDescriptor());
    // The port is split high byte first, as the layout wants: 8080 would become 0x1F, 0x90.
    uint8_t bsd[16] = {16, 2, uint8_t(port >> 8), uint8_t(port), 127, 0, 0, 1};
    sockaddr_storage address;
    const int length = BsdAddressToSockaddr(bsd, sizeof(bsd), &address);
    UdpSocket client;
    const char text[] = "converted";
    ASSERT_EQ(int(sizeof(text)), client.SendTo(text, sizeof(text), reinterpret_cast<sockaddr*>(&address), socklen_t(length)));
    char buffer[32];
    sockaddr_storage from;
    socklen_t fromLength;
    ASSERT_EQ(int(sizeof(text)), ReceiveWithin(server, buffer, sizeof(buffer), from, fromLength));
    EXPECT_STREQ("converted", buffer);
}
