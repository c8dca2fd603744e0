#pragma once
// The platform's asynchronous host-name lookup: getaddrinfo on a worker thread of its own. The
// worker touches no script object; the caller polls the request from its own thread (the
// result is published with release, read with acquire).
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace TrelmEngine
{
namespace Networking
{
struct AddressLookup
{
    enum State : int
    {
        Pending = 0,
        Found = 1,
        NotFound = 2, // the lookup succeeded with no address
        Failed = 3,   // a lookup failure; errorCode holds getaddrinfo's code
    };
    // getaddrinfo's failure as a socket error code: 11001 host not found, 11002 try again,
    // 11003 no recovery, 11004 no data, -1 any other.
    static int32_t SocketErrorOf(int lookupCode);
    std::atomic<int> state{Pending};
    std::string address;
    int errorCode = 0;
    std::string errorText;

    // Starts the worker; the request lives while the worker or the caller holds it.
    static std::shared_ptr<AddressLookup> Start(const std::string& name);
};
} // namespace Networking
} // namespace TrelmEngine
