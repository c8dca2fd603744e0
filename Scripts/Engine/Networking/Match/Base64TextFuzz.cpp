// libFuzzer target: access-token texts from the service's replies as DecodeBase64 reads them.
// Anything decoded encodes back to the same text (the canonical form is all it takes), and a
// refusal leaves no bytes.
#include "Scripts/Engine/Networking/Match/Base64Text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace TrelmEngine::Networking::Match;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<uint8_t> bytes;
    if (DecodeBase64(text, bytes))
    {
        if (EncodeBase64(bytes.data(), bytes.size()) != text)
            __builtin_trap();
    }
    else if (!bytes.empty())
        __builtin_trap();
    return 0;
}
