// libFuzzer target: the saved root read from a stored text. The input is stored under the save
// key; SaveData::Load reads it (an unreadable text is kept aside and a new root begins), then the
// root is saved back. Load must answer every text with a root the setters can use: any managed
// exception out of it is a fault. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Platform/Tarnix/Exception.h"
#include "Runtime/Threads/ThreadStackTop.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Shell/AppData.h"
#include "Scripts/Game/Shell/SaveData.h"
#include "Scripts/Game/Shell/SaveFuzzStart.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    if (!StoreFuzzText(GameNames::kPrefSaveRoot, reinterpret_cast<const char*>(data), size))
        return 0;
    try
    {
        Game::SaveData::Load();
        Game::SaveData::SetSkin(Game::SaveData::Root()->skin);
        Game::AppData::AddPoints(1);
    }
    catch (const Tarnix::ManagedException& e)
    {
        std::fprintf(stderr, "SaveDataLoadFuzz: a managed exception out of Load or a setter: %s\n", e.what());
        std::abort();
    }
    AfterFuzzInput();
    return 0;
}
