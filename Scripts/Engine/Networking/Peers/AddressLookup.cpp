/*
 * Resolves a host name on a detached worker thread and publishes the outcome through the request's
 * state, which the worker writes last.
 */
#include "Scripts/Engine/Networking/Peers/AddressLookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <thread>

namespace TrelmEngine
{
namespace Networking
{
int32_t AddressLookup::SocketErrorOf(int lookupCode)
{
    switch (lookupCode)
    {
    case EAI_NONAME:
        return 11001;
    case EAI_AGAIN:
        return 11002;
    case EAI_FAIL:
        return 11003;
    case EAI_NODATA:
        return 11004;
    default:
        return -1;
    }
}

std::shared_ptr<AddressLookup> AddressLookup::Start(const std::string& name)
{
    auto request = std::make_shared<AddressLookup>();
    // Both captures are copies: the worker may outlive the caller's string, and its own share of
    // the request keeps the result fields alive until it has written them.
    std::thread([request, name] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* found = nullptr;
        const int code = getaddrinfo(name.c_str(), nullptr, &hints, &found);
        if (code != 0)
        {
            request->errorCode = code;
            request->errorText = gai_strerror(code);
            request->state.store(Failed, std::memory_order_release);
            return;
        }
        char text[INET6_ADDRSTRLEN] = {};
        // The first entry alone is used. If it is neither IPv4 nor IPv6, text stays empty and the
        // request ends as NotFound. The text is a local copy, so freeing the list does not affect
        // it.
        const addrinfo* first = found;
        if (first != nullptr && first->ai_family == AF_INET)
            inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(first->ai_addr)->sin_addr, text, sizeof text);
        else if (first != nullptr && first->ai_family == AF_INET6)
            inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(first->ai_addr)->sin6_addr, text, sizeof text);
        freeaddrinfo(found);
        request->address = text;
        request->state.store(request->address.empty() ? NotFound : Found, std::memory_order_release);
    }).detach();
    return request;
}
} // namespace Networking
} // namespace TrelmEngine
