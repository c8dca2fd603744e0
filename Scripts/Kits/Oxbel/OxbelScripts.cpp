#include "Scripts/Kits/Oxbel/OxbelScripts.h"

#include "Scripts/Kits/Oxbel/core/ByteReader.h"
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"
#include "Scripts/Kits/Oxbel/core/OxbelList.h"
#include "Scripts/Kits/Oxbel/core/UnscaledClock.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"

void RegisterOxbelScripts(Tarnix::Image* game)
{
    // The list first: the other classes hold lists.
    Oxbel::RegisterOxbelList(game);
    Oxbel::RegisterUnscaledClock(game);
    Oxbel::RegisterEventDelegate(game);
    Oxbel::RegisterByteReader(game);
    Oxbel::RegisterOxbelTools(game);
    Oxbel::RegisterOxbelMath(game);
}
