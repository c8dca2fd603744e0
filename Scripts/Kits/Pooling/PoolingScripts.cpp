/*
 * Registers the pooling kit's script classes with the given image, one register call after
 * another.
 */
#include "Scripts/Kits/Pooling/PoolingScripts.h"

#include "Scripts/Kits/Pooling/PoolCoroutines.h"
#include "Scripts/Kits/Pooling/PoolInstanceHooks.h"
#include "Scripts/Kits/Pooling/PrefabInstancePool.h"
#include "Scripts/Kits/Pooling/PrefabLookup.h"
#include "Scripts/Kits/Pooling/PreRuntimePoolItem.h"
#include "Scripts/Kits/Pooling/SpawnPool.h"
#include "Scripts/Kits/Pooling/SpawnPoolsDict.h"

void RegisterPoolingScripts(Tarnix::Image* game)
{
    // Parents and field types before their users.
    Pooling::RegisterPoolInstanceHooks(game);
    Pooling::RegisterPrefabLookup(game);
    // PrefabInstancePool has a field of type SpawnPool, so that class is declared here, ahead of
    // it, and registered in full only afterwards.
    Pooling::DeclareSpawnPool(game);
    Pooling::RegisterPrefabInstancePool(game);
    Pooling::RegisterSpawnPool(game);
    Pooling::RegisterPoolCoroutines(game);
    Pooling::RegisterSpawnPoolsDict(game);
    Pooling::RegisterPreRuntimePoolItem(game);
}
