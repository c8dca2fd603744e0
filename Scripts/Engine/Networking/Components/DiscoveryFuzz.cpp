// libFuzzer target: an announcement's bytes as a listener takes them: the text decoding (even
// counts) and the manager form "marker:address:port" with its port check; nothing may raise.
// The script runtime starts as the player starts it. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Platform/Tarnix/Array.h"
#include "Runtime/Threads/ThreadStackTop.h"
#include "Scripts/Engine/Networking/Components/NetworkDiscovery.h"
#include "Scripts/Engine/Networking/TestSupport/FuzzScriptRuntime.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartNetworkingScriptRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using TrelmEngine::Networking::NetworkDiscovery;
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    if (size > NetworkDiscovery::kBufferSize)
        return 0;
    auto* payload = Tarnix::ArrayOf<uint8_t>::New(static_cast<int32_t>(size));
    if (size > 0)
        std::memcpy(payload->Data(), data, size);
    Tarnix::String* address = nullptr;
    int32_t port = -1;
    const bool read = NetworkDiscovery::ReadManagerAnnouncement(payload, address, port);
    if (read && (address == nullptr || port < 0 || port > 65535))
        std::abort();
    if (!read && (size % 2 != 0) && address != nullptr)
        std::abort();
    if (size % 2 == 0)
        NetworkDiscovery::BytesToText(payload);
    return 0;
}
