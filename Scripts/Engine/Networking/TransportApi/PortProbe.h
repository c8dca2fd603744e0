#pragma once
// Whether something accepts TCP connections on an address and port: a non-blocking connect that
// waits at most the given milliseconds. True only for a completed connection (which is closed at
// once); a refusal, a timeout, an address that does not resolve or any socket error is false. The
// socket is closed in every case. Any thread.
#include <cstdint>

namespace TrelmEngine
{
namespace Networking
{
bool ProbeTcpPort(const char* address, int32_t port, int32_t timeoutMilliseconds);
} // namespace Networking
} // namespace TrelmEngine
