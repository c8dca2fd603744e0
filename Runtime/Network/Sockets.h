#pragma once
// A thin layer over BSD sockets for the network transport: a descriptor-owning Socket, a
// UdpSocket that remembers its peer address, a bound dual-stack UDP socket, numeric address
// resolution and printing, the local port and the host's broadcast addresses. No call throws:
// failures give -1, false or a fallback text and print or log what failed. Sends never raise
// SIGPIPE (MSG_NOSIGNAL on every send). Successful sends and receives clear errno, so
// SocketWouldBlock and SocketErrorIsTransient only report the last failure. Any thread; one
// socket object is used by one thread at a time.
//
//   Sockets ...... Socket, UdpSocket, CreateRawSocket, CreateBoundSocket, GetSocketPort
//   Errors ....... CheckSocketError, SocketWouldBlock, SocketErrorIsTransient, GetSocketError
//   Addresses .... ResolveAddress, IPv4ToMappedAddress, AddressToString, AddressToHostAndPort,
//                  GetBroadcastAddresses, InjectBroadcastAddresses
//   BSD layout ... BsdAddressToSockaddr, SockaddrToBsdAddress

#include "Runtime/Core/Containers/StringFwd.h"

#include <cstddef>
#include <cstdint>
#include <sys/socket.h>

// Destination of a send: extra flags and the peer address.
struct SendToBlock
{
    int flags = 0;
    const sockaddr* address = nullptr;
    socklen_t addressLength = 0;
};

// Source of a receive: extra flags and a buffer for the peer address (length in and out).
struct ReceiveFromBlock
{
    int flags = 0;
    sockaddr* address = nullptr;
    socklen_t addressLength = 0;
};

class Socket
{
public:
    // Creates the descriptor (failure is logged; the descriptor is then -1).
    Socket(int family, int type, int protocol);
    virtual ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // enable: every send carries MSG_NOSIGNAL.
    bool SetNoSigPipe(bool enable);
    // Bytes sent or -1; to block's address when given.
    int Send(const void* data, size_t length, const SendToBlock* block);
    // Bytes received or -1; block receives the sender's address when given.
    int Receive(void* buffer, size_t size, ReceiveFromBlock* block);

    int GetDescriptor() const { return m_Descriptor; }

protected:
    // Wraps an existing descriptor (or -1).
    explicit Socket(int descriptor) : m_Descriptor(descriptor) {}

    int m_Descriptor;
    int m_SendFlags = 0;   // OR-ed into every send
    int m_Reserved = 0;
};

class UdpSocket : public Socket
{
public:
    // A new IPv4 UDP socket that it owns.
    UdpSocket();
    // Wraps descriptor (owned unless -1) and makes it non-blocking; when that fails the
    // descriptor is closed and the socket owns nothing.
    explicit UdpSocket(int descriptor);
    ~UdpSocket() override;

    void Close();
    bool SetBlocking(bool blocking);
    int SendTo(const void* data, size_t length, const sockaddr* address, socklen_t addressLength);
    // addressLength: in the buffer size, out the address size.
    int ReceiveFrom(void* buffer, size_t size, sockaddr* address, socklen_t* addressLength);
    bool SetBroadcast();
    bool SetReceiveBufferSize(int bytes);

    bool OwnsDescriptor() const { return m_OwnsDescriptor; }

private:
    bool m_OwnsDescriptor;
    SendToBlock m_SendTo;
    ReceiveFromBlock m_ReceiveFrom;
    int m_Family;   // AF_INET for sockets it created, 0 when it wraps a descriptor
};

// result >= 0 clears errno and gives false (no failure). A failure whose errno is ignoredError
// gives false too; any other logs "Socket: <message>, error: <text>(<errno>)" (when message is
// given) and gives true.
bool CheckSocketError(int result, const char* message, int ignoredError = 0, int64_t identifier = 0);
bool SocketWouldBlock();
// A failure the transport may retry past: EMSGSIZE, ENETRESET, ECONNRESET, EHOSTDOWN, EHOSTUNREACH.
bool SocketErrorIsTransient();
int GetSocketError();

// A close-on-exec descriptor, unchecked (-1 on failure).
int CreateRawSocket(int family, int type, int protocol);
// A UDP socket bound to host (null: any) and port, dual-stack when IPv6 is available; -1 on
// failure. family receives the bound address family.
int CreateBoundSocket(const char* host, uint16_t port, int* family);
// The local port in host order; 65535 on failure.
uint16_t GetSocketPort(int descriptor);

// A numeric host (no name lookup) into buffer (zeroed first). AF_INET6 also accepts dotted IPv4
// text, giving its IPv4-mapped address. The address length, or -1 (also when it does not fit
// bufferLength bytes).
int ResolveAddress(const char* host, uint16_t port, sockaddr* buffer, socklen_t bufferLength, int family);
// The IPv4-mapped IPv6 address of dotted IPv4 text; 0.0.0.0 and 255.255.255.255 are refused.
int IPv4ToMappedAddress(const char* ipv4, uint16_t port, sockaddr* buffer, socklen_t bufferLength);
// "host:port" with the numeric host; "xxxx:xx" when the address cannot be printed.
core::string AddressToString(const sockaddr* address, socklen_t length);
// The numeric host into host (hostSize bytes) and the port; port -1 on failure.
void AddressToHostAndPort(const sockaddr* address, socklen_t length, char* host, size_t hostSize, int* port);
// IPv4 broadcast addresses (network byte order, ascending, no duplicates) of the interfaces
// that are up and neither loopback nor point-to-point. Writes at most capacity entries and
// returns how many it wrote; -1 when the interfaces cannot be listed.
int GetBroadcastAddresses(uint32_t* addresses, int capacity);
// Tests: while count >= 0, GetBroadcastAddresses answers these addresses (network byte order;
// sorted and without duplicates when read) instead of the interfaces', e.g. 127.255.255.255 so
// that broadcasts stay on the loopback interface. A negative count returns to the interfaces.
// Set while no other thread reads the list.
void InjectBroadcastAddresses(const uint32_t* addresses, int count);

// Addresses as scripts hold them, in the BSD layout: byte 0 the record's size, byte 1 the
// family (2 IPv4, 30 IPv6), then port, address (and for IPv6 flow and scope) at the offsets
// sockaddr_in and sockaddr_in6 share with it. The size of the sockaddr written, or -1 for
// another family or fewer bytes than the family's record.
int BsdAddressToSockaddr(const uint8_t* bytes, size_t length, sockaddr_storage* address);
// The other way: the bytes written (16 or 28), or -1 for another family or too small a buffer.
int SockaddrToBsdAddress(const sockaddr* address, socklen_t length, uint8_t* bytes, size_t capacity);
