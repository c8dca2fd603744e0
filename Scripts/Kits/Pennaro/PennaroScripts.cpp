#include "Scripts/Kits/Pennaro/PennaroScripts.h"

#include "Scripts/Kits/Pennaro/core/pnroPin.h"
#include "Scripts/Kits/Pennaro/core/pnroSystem.h"
#include "Scripts/Kits/Pennaro/sprites/pnroCollectionSize.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteMeshBuilder.h"

void RegisterPennaroScripts(Tarnix::Image* game)
{
    // Field types before the classes that hold them.
    Pennaro::RegisterPin(game);
    Pennaro::RegisterSystem(game);
    Pennaro::RegisterCollectionSize(game);
    Pennaro::RegisterSpriteEntry(game);
    Pennaro::RegisterSpriteCollectionData(game);
    Pennaro::RegisterSpriteMeshBuilder(game);
}
