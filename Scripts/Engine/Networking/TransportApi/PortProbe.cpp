#include "Scripts/Engine/Networking/TransportApi/PortProbe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

namespace TrelmEngine
{
namespace Networking
{
namespace
{
// Waits for the connect to finish; false on timeout or error.
bool WaitConnected(int socket, int32_t timeoutMilliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left < 0)
            return false;
        pollfd entry{socket, POLLOUT, 0};
        const int ready = poll(&entry, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        int error = 0;
        socklen_t length = sizeof(error);
        return getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
}
} // namespace

bool ProbeTcpPort(const char* address, int32_t port, int32_t timeoutMilliseconds)
{
    if (address == nullptr || port <= 0 || port > 65535)
        return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(address, std::to_string(port).c_str(), &hints, &found) != 0 || found == nullptr)
        return false;
    bool connected = false;
    const int socket = ::socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, found->ai_protocol);
    if (socket >= 0)
    {
        if (connect(socket, found->ai_addr, found->ai_addrlen) == 0)
            connected = true;
        else if (errno == EINPROGRESS)
            connected = WaitConnected(socket, timeoutMilliseconds);
        close(socket);
    }
    freeaddrinfo(found);
    return connected;
}
} // namespace Networking
} // namespace TrelmEngine
