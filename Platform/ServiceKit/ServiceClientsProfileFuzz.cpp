// Any bytes as the scripted answers' sections of the outside clients: refused with a reason or
// read into the profile, which is then used by a load and a show.
#include "Platform/ServiceKit/MobileAdsClient.h"
#include "Platform/ServiceKit/ServiceAnswers.h"
#include "Platform/ServiceKit/ServiceClientsProfile.h"
#include "Platform/ServiceKit/ServicePump.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Through the answers reader first, as the player reads it: its bounds come before the parse.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (!ServiceKit::SetServiceAnswers(text, error))
        return 0;
    if (ServiceKit::LoadServiceClientsFromAnswers(error))
    {
        const ServiceKit::AdId ad = ServiceKit::MobileAdsCreateRewarded("unit", nullptr);
        ServiceKit::MobileAdsLoad(ad, {});
        ServiceKit::DrainServiceAnswers();
        ServiceKit::MobileAdsShow(ad);
        ServiceKit::DrainServiceAnswers();
    }
    ServiceKit::ResetServiceClients();
    return 0;
}
