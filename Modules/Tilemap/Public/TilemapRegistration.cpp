#include "Modules/Tilemap/Public/TilemapRegistration.h"

#include "Modules/Tilemap/Public/Tilemap.h"
#include "Runtime/BaseClasses/ObjectFactory.h"

void RegisterTilemapTypes()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<Tilemap>("Tilemap", "", "Tilemap", 1839735485));
}
