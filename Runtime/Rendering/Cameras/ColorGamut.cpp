#include "Runtime/Rendering/Cameras/ColorGamut.h"

#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace ColorGamutDetail
{
    // The answer and the frame it was worked out in (the installed clock's: without a time
    // manager a stopped clock, whose frame never changes).
    bool s_Cached = false;
    int32_t s_Active = kColorGamutSRGB;
    int32_t s_Frame = -1;

    bool IsSupported(int32_t gamut)
    {
        return (gamut == kColorGamutSRGB || gamut == kColorGamutDisplayP3) && PlatformIsColorSpaceSupported(gamut);
    }
}

int32_t GetActiveColorGamut()
{
    using namespace ColorGamutDetail;
    const int32_t frame = GetTimeSource().GetFrameCount();
    // The first call works the answer out too: a cache holding the first listed gamut unasked
    // would answer a gamut the device cannot show.
    if (s_Cached && frame == s_Frame)
        return s_Active;
    int32_t active = kColorGamutSRGB;
    if (const PlayerSettings* player = GetPlayerSettingsPtr())
        for (int32_t gamut : player->m_ColorGamuts)
            if (IsSupported(gamut))
            {
                active = gamut;
                break;
            }
    s_Cached = true;
    s_Active = active;
    s_Frame = frame;
    return active;
}

void ResetActiveColorGamutForTests()
{
    using namespace ColorGamutDetail;
    s_Cached = false;
    s_Active = kColorGamutSRGB;
    s_Frame = -1;
}
