#pragma once
// The default configuration's text, the last resort of the start-up services: every switch on,
// a banner shown on each screen, a countdown for each placement, the rotation of the two
// networks (the mobile one twice, first), three promotions (titles only: no image or store
// address), and a server record without a server.
// The data builder stores it as the text asset GameNames::kDefaultConfigResource.
#include <string>

namespace Game
{
std::string DefaultGameConfigText();
} // namespace Game
