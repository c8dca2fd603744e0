#include "Scripts/Game/Screens/SocialServices.h"

namespace Game
{
void RegisterSocialServices(Tarnix::Image* game)
{
    RegisterGameCenterManager(game);
    RegisterFacebookManager(game);
    RegisterStoreReview(game);
}
} // namespace Game
