// libFuzzer target: any text through the JSON value model's scanner. The first byte picks
// maxDepth (-2, -1, 0, 1, 2 or 200), keepRaw and strict; the rest is the text (UTF-8). The tree
// is printed both ways and copied. No managed exception may come out of any of it. Built with
// TRELM_FUZZ; run by tools/fuzz.
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Threads/ThreadStackTop.h"
#include "Scripts/Game/Online/JsonObject.h"
#include "Scripts/Game/Shell/SaveFuzzStart.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    constexpr int32_t kDepths[] = {-2, -1, 0, 1, 2, 200};
    const uint8_t options = data[0];
    const int32_t maxDepth = kDepths[(options & 7) % 6];
    const bool keepRaw = (options & 8) != 0;
    const bool strict = (options & 16) != 0;
    try
    {
        Tarnix::String* text = Tarnix::String::NewWithLength(reinterpret_cast<const char*>(data + 1), size - 1);
        Game::JsonObject* node = Game::JsonObject::FromText(text, maxDepth, keepRaw, strict);
        node->Print(false);
        node->Print(true);
        node->Clone();
    }
    catch (const Tarnix::ManagedException& e)
    {
        std::fprintf(stderr, "JsonObjectParseFuzz: a managed exception out of the parse or the prints: %s\n", e.what());
        std::abort();
    }
    AfterFuzzInput();
    return 0;
}
