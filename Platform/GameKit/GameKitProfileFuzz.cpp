// Any bytes as the scripted answers' "gamekit" section: refused with a reason or read into a
// profile, which is then set and read back.
#include "Platform/GameKit/GameKitProfile.h"
#include "Platform/ServiceKit/ServiceAnswers.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Through the answers reader first, as the player reads it: its bounds come before the parse.
    const std::string text = "{\"gamekit\":" + std::string(reinterpret_cast<const char*>(data), size) + "}";
    std::string error;
    if (!ServiceKit::SetServiceAnswers(text, error))
        return 0;
    if (LoadGameKitProfileFromAnswers(error))
    {
        (void)GetGameKitProfile();
        (void)GameKitAnswerFor("reportScores");
        ClearGameKitProfile();
    }
    return 0;
}
