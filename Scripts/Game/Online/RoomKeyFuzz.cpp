// libFuzzer target: the online room key's readers over a key from outside (the server and the
// other player supply it). The input's bytes, two to a UTF-16 unit, are the key; every reader
// must answer within its range (monsters -1 or 5 to 50, stake -1 to 2, the code empty or six
// digits) and raise nothing. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Threads/ThreadStackTop.h"
#include "Scripts/Game/Online/OnlineRoomState.h"
#include "Scripts/Game/Shell/SaveFuzzStart.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "RoomKeyFuzz: %s\n", what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    std::vector<char16_t> units(size / 2);
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    using Game::OnlineRoomState;
    try
    {
        Tarnix::Collector::StoreReference(&OnlineRoomState::roomKey, Tarnix::String::NewUtf16(units.data(), static_cast<int32_t>(units.size())));
        const int32_t monsters = OnlineRoomState::GetMonsterCount();
        if (monsters != -1 && (monsters < OnlineRoomState::kMinMonsters || monsters > OnlineRoomState::kMaxMonsters))
            Fail("a monster count outside the room's range");
        const int32_t stake = OnlineRoomState::GetStakeLevel();
        if (stake < -1 || stake > 2)
            Fail("a stake outside -1 to 2");
        Tarnix::String* code = OnlineRoomState::GetRoomCode();
        if (code->GetLength() != 0 && code->GetLength() != 6)
            Fail("a room code neither empty nor six digits");
        for (int32_t i = 0; i < code->GetLength(); ++i)
            if (code->GetChars()[i] < u'0' || code->GetChars()[i] > u'9')
                Fail("a room code with a character that is no digit");
        OnlineRoomState::GetCreatorId();
    }
    catch (const Tarnix::ManagedException& e)
    {
        std::fprintf(stderr, "RoomKeyFuzz: a managed exception out of a reader: %s\n", e.what());
        std::abort();
    }
    AfterFuzzInput();
    return 0;
}
