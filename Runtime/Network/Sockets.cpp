/*
 * Wraps socket descriptors, their errors and their addresses on Linux. The free creation functions
 * return plain descriptors, which a UdpSocket can then take over and close. Sends and receives
 * leave their outcome in errno, cleared on success, and the error predicates read it from there,
 * so they have to be asked on the same thread before another call overwrites it. Text becomes an
 * address through getaddrinfo, with the result list freed on every return path. The only state
 * shared between sockets is the injected broadcast list.
 */
#include "Runtime/Network/Sockets.h"

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#define TRELM_LOG_SOURCE "Runtime/Network/Sockets"

namespace
{
    // Owns the list getaddrinfo allocates, so the early returns of the callers free it. Not to be
    // copied: both copies would free the same list.
    struct AddressList
    {
        addrinfo* first = nullptr;
        ~AddressList() { if (first != nullptr) freeaddrinfo(first); }
    };

    // getaddrinfo takes the port as text; the longest, 65535, needs 6 of the 8 bytes. The result
    // is 0 or a code for gai_strerror, not an errno. A null host is accepted because the port is
    // always given.
    int Lookup(const char* host, uint16_t port, const addrinfo& hints, AddressList& list)
    {
        char portText[8];
        snprintf(portText, sizeof(portText), "%hu", port);
        return getaddrinfo(host, portText, &hints, &list.first);
    }

    // With IPV6_V6ONLY off, an IPv6 socket also carries IPv4 traffic, whose peers appear as mapped
    // addresses such as ::ffff:10.0.0.1. This has to happen before bind.
    bool SwitchToDualMode(int descriptor)
    {
        const int off = 0;
        return setsockopt(descriptor, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof(off)) == 0;
    }

    // A descriptor for the candidate, dual-stack when it is IPv6; -1 when that fails.
    int OpenCandidate(const addrinfo& candidate)
    {
        const int descriptor = CreateRawSocket(candidate.ai_family, candidate.ai_socktype, candidate.ai_protocol);
        if (descriptor < 0 || candidate.ai_family != AF_INET6)
            return descriptor;
        if (SwitchToDualMode(descriptor))
            return descriptor;
        printf_console("Cannot switch socket in dual mode");
        close(descriptor);
        return -1;
    }
}

// ---------------------------------------------------------------------------------------------
// Socket

Socket::Socket(int family, int type, int protocol)
    : m_Descriptor(CreateRawSocket(family, type, protocol))
{
    // CheckSocketError gives true for a failure, hence the negation.
    if (!CheckSocketError(m_Descriptor, "unable to create socket"))
        SetNoSigPipe(true);
}

// Closes whatever descriptor is still set. A derived class that must keep it open sets
// m_Descriptor to -1 in its own destructor, which runs first.
Socket::~Socket()
{
    if (m_Descriptor >= 0)
        close(m_Descriptor);
}

bool Socket::SetNoSigPipe(bool enable)
{
    // Linux has no per-socket option: the flag goes with every send.
    m_SendFlags = enable ? (m_SendFlags | MSG_NOSIGNAL) : (m_SendFlags & ~MSG_NOSIGNAL);
    return true;
}

// Without a block the socket needs a connected peer, since send carries no address.
int Socket::Send(const void* data, size_t length, const SendToBlock* block)
{
    const int result = block != nullptr
        ? int(sendto(m_Descriptor, data, length, block->flags | m_SendFlags, block->address, block->addressLength))
        : int(send(m_Descriptor, data, length, m_SendFlags));
    // An errno left by an earlier failure would otherwise outlive this success and mislead
    // SocketWouldBlock.
    if (result >= 0)
        errno = 0;
    return result;
}

// The kernel reads block->addressLength as the room for the address and replaces it with the
// sender's address size, so a reused block needs its length set again before each call.
int Socket::Receive(void* buffer, size_t size, ReceiveFromBlock* block)
{
    const int result = block != nullptr
        ? int(recvfrom(m_Descriptor, buffer, size, block->flags, block->address, &block->addressLength))
        : int(recv(m_Descriptor, buffer, size, 0));
    // Zero counts as success too: an empty datagram, or the orderly end of a stream.
    if (result >= 0)
        errno = 0;
    return result;
}

// ---------------------------------------------------------------------------------------------
// UdpSocket

UdpSocket::UdpSocket()
    : Socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)
    , m_OwnsDescriptor(true)
    , m_Family(AF_INET)
{
}

UdpSocket::UdpSocket(int descriptor)
    : Socket(descriptor)
    , m_OwnsDescriptor(descriptor != -1)
    , m_Family(0)
{
    // The base constructor for existing descriptors leaves the send flags at 0, so the flag is
    // added here.
    SetNoSigPipe(true);
    if (!SetBlocking(false))
    {
        // Closing comes before the flag is cleared, because the flag still tells a real descriptor
        // from -1. Once it is cleared, the destructor does not close the same number again.
        if (m_OwnsDescriptor)
            close(m_Descriptor);
        printf_console("Error: cannot set socket in non block mode\n");
        m_OwnsDescriptor = false;
    }
}

// Runs before ~Socket, which closes any descriptor that is not negative; -1 makes it skip one this
// object does not own.
UdpSocket::~UdpSocket()
{
    if (!m_OwnsDescriptor)
        m_Descriptor = -1;
}

// A second call does nothing, as the first gives up ownership. The descriptor is reset because the
// system may soon give the same number to another file.
void UdpSocket::Close()
{
    if (!m_OwnsDescriptor)
        return;
    close(m_Descriptor);
    m_Descriptor = -1;
    m_OwnsDescriptor = false;
}

// In non-blocking mode a receive with nothing queued returns -1 at once and SocketWouldBlock gives
// true.
bool UdpSocket::SetBlocking(bool blocking)
{
    if (fcntl(m_Descriptor, F_SETFL, blocking ? 0 : O_NONBLOCK) == 0)
        return true;
    TRELM_ERROR_AT_LINE(382, 0, "failed to set blocking mode");
    return false;
}

// m_SendTo keeps the pointer, not a copy of the address; each call sets it anew.
int UdpSocket::SendTo(const void* data, size_t length, const sockaddr* address, socklen_t addressLength)
{
    m_SendTo.address = address;
    m_SendTo.addressLength = addressLength;
    return Send(data, length, &m_SendTo);
}

// addressLength must not be null: it is read before the receive and written after it, even when
// the receive fails.
int UdpSocket::ReceiveFrom(void* buffer, size_t size, sockaddr* address, socklen_t* addressLength)
{
    m_ReceiveFrom.address = address;
    m_ReceiveFrom.addressLength = *addressLength;
    const int result = Receive(buffer, size, &m_ReceiveFrom);
    *addressLength = m_ReceiveFrom.addressLength;
    return result;
}

// Without SO_BROADCAST the kernel refuses sends to broadcast addresses with EACCES.
bool UdpSocket::SetBroadcast()
{
    const int on = 1;
    return !CheckSocketError(setsockopt(m_Descriptor, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on)), "failed to enable broadcast");
}

// Success does not mean exactly this size: Linux doubles the value for its own bookkeeping and
// caps it at a system limit without an error.
bool UdpSocket::SetReceiveBufferSize(int bytes)
{
    return !CheckSocketError(setsockopt(m_Descriptor, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes)), "failed to set the receive buffer size");
}

// ---------------------------------------------------------------------------------------------
// Errors

bool CheckSocketError(int result, const char* message, int ignoredError, int64_t identifier)
{
    if (result >= 0)
    {
        errno = 0;
        return false;
    }
    // Saved first, since the formatting and logging below may change errno.
    const int error = errno;
    if (error == ignoredError)
        return false;
    // Without a message the failure goes unlogged but is still returned as true.
    if (message != nullptr)
    {
        char text[512];
        snprintf(text, sizeof(text), "Socket: %s, error: %s(%d)", message, strerror(error), error);
        const LogRecord record = { text, "", "", nullptr, 0, TRELM_LOG_SOURCE, 415, LogMode::kError, 0, identifier, true };
        LogDebugRecord(record);
    }
    return true;
}

bool SocketWouldBlock()
{
    // EINPROGRESS is a connect still under way and EINTR a call cut short by a signal; like an
    // empty queue, neither means the socket is broken.
    const int error = errno;
    return error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS || error == EINTR;
}

bool SocketErrorIsTransient()
{
    const int error = errno;
    return error == EMSGSIZE || error == ENETRESET || error == ECONNRESET || error == EHOSTDOWN || error == EHOSTUNREACH;
}

int GetSocketError()
{
    return errno;
}

// ---------------------------------------------------------------------------------------------
// Creation

int CreateRawSocket(int family, int type, int protocol)
{
    // Setting close-on-exec within the call leaves no gap in which another thread's fork and exec
    // could inherit the descriptor.
    return socket(family, type | SOCK_CLOEXEC, protocol);
}

// Binds only the first candidate that opens; a failed bind does not move on to the next. family is
// written once a candidate has opened, even if bind then fails, and stays untouched on the earlier
// returns.
int CreateBoundSocket(const char* host, uint16_t port, int* family)
{
    addrinfo hints = {};
    // With a null host this flag yields the wildcard address, so the socket listens on every
    // interface.
    hints.ai_flags = AI_PASSIVE;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    AddressList list;
    const int lookup = Lookup(host, port, hints, list);
    if (lookup != 0)
    {
        printf_console("getaddrinfo: %s\n", gai_strerror(lookup));
        return -1;
    }

    // IPv6 first, so one socket serves both families; then every candidate in order.
    const addrinfo* chosen = nullptr;
    int descriptor = -1;
    // Testing chosen in the loop condition stops at the first success; another round would
    // overwrite the open descriptor and leak it.
    for (const addrinfo* candidate = list.first; candidate != nullptr && chosen == nullptr; candidate = candidate->ai_next)
        if (candidate->ai_family == AF_INET6 && (descriptor = OpenCandidate(*candidate)) >= 0)
            chosen = candidate;
    // Does work only when no IPv6 candidate opened, for example on a host without IPv6.
    for (const addrinfo* candidate = list.first; candidate != nullptr && chosen == nullptr; candidate = candidate->ai_next)
        if ((descriptor = OpenCandidate(*candidate)) >= 0)
            chosen = candidate;
    if (chosen == nullptr)
    {
        printf_console("Error: cannot bind socket\n");
        return -1;
    }

    if (bind(descriptor, chosen->ai_addr, chosen->ai_addrlen) != 0)
    {
        // Copied before printing and closing, which may both change errno.
        const int error = errno;
        printf_console("Socket: bind failed, error: %s(%d)\n", strerror(error), error);
        close(descriptor);
        descriptor = -1;
    }
    if (family != nullptr)
        *family = chosen->ai_family;
    return descriptor;
}

// After a bind to port 0 this tells which port the system picked.
uint16_t GetSocketPort(int descriptor)
{
    sockaddr_storage address = {};
    socklen_t length = sizeof(address);
    if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 65535;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return 65535;
}

// ---------------------------------------------------------------------------------------------
// Addresses

int ResolveAddress(const char* host, uint16_t port, sockaddr* buffer, socklen_t bufferLength, int family)
{
    if (host == nullptr)
        return -1;
    addrinfo hints = {};
    // Keeps the call from waiting on a name server: a host such as "localhost" fails instead of
    // being looked up.
    hints.ai_flags = AI_NUMERICHOST;
    hints.ai_socktype = SOCK_DGRAM;
    AddressList list;
    int lookup;
    if (family == AF_INET6)
    {
        hints.ai_family = AF_INET6;
        lookup = Lookup(host, port, hints, list);
        if (lookup != 0)
        {
            // Dotted IPv4 text: its IPv4-mapped IPv6 form.
            char mapped[46];
            if (snprintf(mapped, sizeof(mapped), "::FFFF:%s", host) >= int(sizeof(mapped)))
            {
                printf_console("getaddrinfo: %s\n", gai_strerror(EAI_NONAME));
                return -1;
            }
            lookup = Lookup(mapped, port, hints, list);
        }
    }
    else if (family == AF_INET)
    {
        hints.ai_family = AF_INET;
        lookup = Lookup(host, port, hints, list);
    }
    else
    {
        printf_console("invalid address {%s} or port {%d}\n", host, int(port));
        return -1;
    }
    if (lookup != 0)
    {
        printf_console("getaddrinfo: %s\n", gai_strerror(lookup));
        return -1;
    }
    // Only the first result is used.
    const addrinfo& result = *list.first;
    if (buffer == nullptr || result.ai_addrlen > bufferLength)
    {
        printf_console("ResolveAddress: an address of %d bytes does not fit a buffer of %d bytes\n", int(result.ai_addrlen), int(bufferLength));
        return -1;
    }
    // Clears the whole buffer, not just the address: a 16-byte IPv4 address in a 28-byte buffer
    // leaves 12 zero bytes rather than stale ones.
    memset(buffer, 0, bufferLength);
    memcpy(buffer, result.ai_addr, result.ai_addrlen);
    return int(result.ai_addrlen);
}

int IPv4ToMappedAddress(const char* ipv4, uint16_t port, sockaddr* buffer, socklen_t bufferLength)
{
    const in_addr_t parsed = ipv4 != nullptr ? inet_addr(ipv4) : INADDR_NONE;
    if (parsed == 0 || parsed == INADDR_NONE)
    {
        TRELM_ERROR_AT_LINE(1013, 0, "Wrong ipv4 address {%s}", ipv4 != nullptr ? ipv4 : "");
        return -1;
    }
    return ResolveAddress(ipv4, port, buffer, bufferLength, AF_INET6);
}

core::string AddressToString(const sockaddr* address, socklen_t length)
{
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    // The numeric flags avoid a reverse name lookup, which could block.
    const int result = getnameinfo(address, length, host, sizeof(host), service, sizeof(service), NI_NUMERICHOST | NI_NUMERICSERV);
    if (result != 0)
    {
        printf_console("getnameinfo: %s\n", gai_strerror(result));
        return core::string("xxxx:xx", kMemString);
    }
    core::string text(host, kMemString);
    // IPv6 hosts get no brackets: ::1 with port 80 prints as ::1:80, so the port is what follows
    // the last colon.
    text.push_back(':');
    text.append(service);
    return text;
}

// Callers check port for -1 before they use host; a host buffer that is too small ends there as
// well.
void AddressToHostAndPort(const sockaddr* address, socklen_t length, char* host, size_t hostSize, int* port)
{
    char service[NI_MAXSERV];
    const int result = getnameinfo(address, length, host, socklen_t(hostSize), service, sizeof(service), NI_NUMERICHOST | NI_NUMERICSERV);
    if (result != 0)
    {
        printf_console("getnameinfo: %s\n", gai_strerror(result));
        *port = -1;
        return;
    }
    *port = atoi(service);
}

namespace
{
    constexpr int kMaxInjectedAddresses = 16;
    uint32_t s_InjectedAddresses[kMaxInjectedAddresses];
    // Negative means nothing is injected and the interfaces are asked; 0 is an injected empty
    // list.
    int s_InjectedCount = -1;

    // The BSD family numbers of the two address kinds.
    constexpr uint8_t kBsdInet = 2;
    // Linux numbers AF_INET6 differently (10), so the family is translated, never copied.
    constexpr uint8_t kBsdInet6 = 30;
}

void InjectBroadcastAddresses(const uint32_t* addresses, int count)
{
    // At most 16 addresses are kept: a count of 20 stores the first 16. For a negative count the
    // loop below does not run.
    s_InjectedCount = count < 0 ? -1 : std::min(count, kMaxInjectedAddresses);
    for (int i = 0; i < s_InjectedCount; ++i)
        s_InjectedAddresses[i] = addresses[i];
}

// Byte 0, the record's size, is not consulted; length alone decides whether 16 bytes (IPv4) or 28
// (IPv6) are there. The port stays in network order, so it is copied without swapping. memcpy also
// copes with bytes at an unaligned address.
int BsdAddressToSockaddr(const uint8_t* bytes, size_t length, sockaddr_storage* address)
{
    if (bytes == nullptr || length < 2)
        return -1;
    memset(address, 0, sizeof(*address));
    if (bytes[1] == kBsdInet && length >= sizeof(sockaddr_in))
    {
        sockaddr_in* in = reinterpret_cast<sockaddr_in*>(address);
        in->sin_family = AF_INET;
        memcpy(&in->sin_port, bytes + 2, sizeof(in->sin_port));
        memcpy(&in->sin_addr, bytes + 4, sizeof(in->sin_addr));
        return int(sizeof(sockaddr_in));
    }
    if (bytes[1] == kBsdInet6 && length >= sizeof(sockaddr_in6))
    {
        sockaddr_in6* in6 = reinterpret_cast<sockaddr_in6*>(address);
        in6->sin6_family = AF_INET6;
        memcpy(&in6->sin6_port, bytes + 2, sizeof(in6->sin6_port));
        memcpy(&in6->sin6_flowinfo, bytes + 4, sizeof(in6->sin6_flowinfo));
        memcpy(&in6->sin6_addr, bytes + 8, sizeof(in6->sin6_addr));
        memcpy(&in6->sin6_scope_id, bytes + 24, sizeof(in6->sin6_scope_id));
        return int(sizeof(sockaddr_in6));
    }
    return -1;
}

int SockaddrToBsdAddress(const sockaddr* address, socklen_t length, uint8_t* bytes, size_t capacity)
{
    if (address == nullptr || bytes == nullptr)
        return -1;
    if (address->sa_family == AF_INET && length >= socklen_t(sizeof(sockaddr_in)) && capacity >= sizeof(sockaddr_in))
    {
        const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(address);
        // The fields fill only the first 8 of the 16 bytes; clearing keeps leftovers of the
        // caller's buffer out of the rest.
        memset(bytes, 0, sizeof(sockaddr_in));
        bytes[0] = uint8_t(sizeof(sockaddr_in));
        bytes[1] = kBsdInet;
        memcpy(bytes + 2, &in->sin_port, sizeof(in->sin_port));
        memcpy(bytes + 4, &in->sin_addr, sizeof(in->sin_addr));
        return int(sizeof(sockaddr_in));
    }
    if (address->sa_family == AF_INET6 && length >= socklen_t(sizeof(sockaddr_in6)) && capacity >= sizeof(sockaddr_in6))
    {
        const sockaddr_in6* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        // No clearing is needed here: size and family (2), port (2), flow (4), address (16) and
        // scope (4) cover all 28 bytes.
        bytes[0] = uint8_t(sizeof(sockaddr_in6));
        bytes[1] = kBsdInet6;
        memcpy(bytes + 2, &in6->sin6_port, sizeof(in6->sin6_port));
        memcpy(bytes + 4, &in6->sin6_flowinfo, sizeof(in6->sin6_flowinfo));
        memcpy(bytes + 8, &in6->sin6_addr, sizeof(in6->sin6_addr));
        memcpy(bytes + 24, &in6->sin6_scope_id, sizeof(in6->sin6_scope_id));
        return int(sizeof(sockaddr_in6));
    }
    return -1;
}

int GetBroadcastAddresses(uint32_t* addresses, int capacity)
{
    dynamic_array<uint32_t> found(kMemTNET);
    if (s_InjectedCount >= 0)
    {
        for (int i = 0; i < s_InjectedCount; ++i)
            found.push_back(s_InjectedAddresses[i]);
    }
    else
    {
        ifaddrs* interfaces = nullptr;
        if (getifaddrs(&interfaces) != 0)
            return -1;
        for (const ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next)
        {
            // An interface may be listed without an address, so the pointers are tested before the
            // family is read.
            if (entry->ifa_addr == nullptr || entry->ifa_netmask == nullptr || entry->ifa_addr->sa_family != AF_INET)
                continue;
            if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & (IFF_LOOPBACK | IFF_POINTOPOINT)) != 0)
                continue;
            const uint32_t address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr;
            const uint32_t netmask = reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask)->sin_addr.s_addr;
            found.push_back(~netmask | address);
        }
        freeifaddrs(interfaces);
    }
    // unique drops only neighbouring duplicates, so it depends on the sort; two interfaces on one
    // network then give one entry.
    std::sort(found.begin(), found.end());
    const int distinct = int(std::unique(found.begin(), found.end()) - found.begin());
    // A negative capacity counts as 0, and addresses beyond the capacity are dropped without
    // notice. With nothing to write, addresses is not touched and may be null.
    const int written = std::min(distinct, std::max(capacity, 0));
    if (written > 0)
        memcpy(addresses, found.begin(), size_t(written) * sizeof(uint32_t));
    return written;
}
