/*
 * Describes the Tilemap class to the type manager, with its class-level set-up and clean-up
 * callbacks attached before the description is handed over.
 */
#include "Modules/Tilemap/Public/TilemapRegistration.h"

#include "Modules/Tilemap/Public/Tilemap.h"
#include "Runtime/BaseClasses/ObjectFactory.h"

void RegisterTilemapTypes()
{
    TypeRegistration tilemap = MakeObjectTypeRegistration<Tilemap>("Tilemap", "", "Tilemap", 1839735485);
    tilemap.initCallback = &Tilemap::InitializeClass;
    tilemap.cleanupCallback = &Tilemap::CleanupClass;
    GetTypeManager().RegisterType(tilemap);
}
