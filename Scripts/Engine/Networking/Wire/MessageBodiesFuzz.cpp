// libFuzzer target: every message body, and runs of the reader's own operations, read from
// hostile bytes through PackedIntReader (HostileBytes); a failure may only be the runtime's
// own exception. The script runtime starts as the player starts it. Built with TRELM_FUZZ; run
// by tools/fuzz.
#include "Runtime/Threads/ThreadStackTop.h"
#include "Scripts/Engine/Networking/TestSupport/FuzzScriptRuntime.h"
#include "Scripts/Engine/Networking/Wire/HostileBytesTestSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartNetworkingScriptRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    TrelmEngine::Networking::HostileBytes::ReadHostileBytes(data, size);
    return 0;
}
