/*
 * Registers the script classes of the four outside clients with one image, in a fixed order,
 * through each client's own registration function.
 */
#include "Scripts/Game/Services/Vendor/VendorScripts.h"

#include "Scripts/Game/Services/Vendor/EngineAds.h"
#include "Scripts/Game/Services/Vendor/Facebook.h"
#include "Scripts/Game/Services/Vendor/MobileAds.h"
#include "Scripts/Game/Services/Vendor/PushNotifications.h"

namespace Game
{
void RegisterVendorScripts(Tarnix::Image* game)
{
    RegisterMobileAds(game);
    RegisterEngineAds(game);
    RegisterFacebook(game);
    RegisterPushNotifications(game);
}
} // namespace Game
