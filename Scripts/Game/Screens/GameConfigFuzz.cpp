// libFuzzer target: any text as a downloaded game configuration, through the shape check and,
// when it passes, the record reader, as the start-up services read it. Only the reader's
// ArgumentException may come out (the services take it as a failed configuration). Built with
// TRELM_FUZZ; run by tools/fuzz.
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Threads/ThreadStackTop.h"
#include "Scripts/Game/Screens/GameConfig.h"
#include "Scripts/Game/Shell/JsonHelper.h"
#include "Scripts/Game/Shell/SaveFuzzStart.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    try
    {
        Tarnix::String* text = Tarnix::String::NewWithLength(reinterpret_cast<const char*>(data), size);
        std::string reason;
        if (Game::GameConfig::IsWellFormed(text, reason))
            Game::JsonHelper::FromJson<Game::GameConfig>(text);
    }
    catch (const Tarnix::ManagedException& e)
    {
        if (e.As<Tarnix::ArgumentException>() == nullptr)
        {
            std::fprintf(stderr, "GameConfigFuzz: an unexpected managed exception: %s\n", e.what());
            std::abort();
        }
    }
    AfterFuzzInput();
    return 0;
}
