/*
 * Holds back requests for the device ids until PushEndInit, then answers them from the profile. A
 * request made before the end waits in a list, and a later one goes straight to the pump.
 * PushStartInit opens the set-up again, so requests after it wait for the next PushEndInit. The
 * notification handlers are stored and can be asked about, but not called.
 */
#include "Platform/ServiceKit/PushClient.h"

#include "Platform/ServiceKit/ServiceClientsProfile.h"
#include "Platform/ServiceKit/ServicePump.h"
#include "Platform/ServiceKit/ServiceRecorder.h"

#include <vector>

namespace ServiceKit
{
namespace
{
constexpr char kPushService[] = "Push";

struct PushState
{
    bool ended = false;
    PushNotificationHandler received;
    PushNotificationHandler opened;
    // Waiting for the set-up's end.
    std::vector<PushIdsHandler> waiting;
};

PushState& PushClientState()
{
    static PushState state;
    return state;
}

void DeliverIds(PushIdsHandler handler)
{
    // Read when the answer is posted, so a request that waited gets the ids as they stand at
    // PushEndInit, not as they were when it was made.
    const PushProfile profile = GetServiceClientsProfile().push;
    PostServiceAnswer([handler = std::move(handler), profile] {
        if (handler)
            handler(profile.playerId, profile.pushToken);
    });
}
} // namespace

void PushStartInit(const std::string& appId)
{
    RecordServiceCall(kPushService, "startInit", appId);
    PushClientState().ended = false;
}

void PushSetReceivedHandler(PushNotificationHandler handler)
{
    RecordServiceCall(kPushService, "setReceivedHandler");
    PushClientState().received = std::move(handler);
}

void PushSetOpenedHandler(PushNotificationHandler handler)
{
    RecordServiceCall(kPushService, "setOpenedHandler");
    PushClientState().opened = std::move(handler);
}

void PushSetInFocusDisplay(int code)
{
    RecordServiceCall(kPushService, "inFocusDisplay", std::to_string(code));
}

void PushEndInit()
{
    RecordServiceCall(kPushService, "endInit");
    PushClientState().ended = true;
    // Taken out of the state before posting, so a second PushEndInit does not answer the same
    // requests again. The clear() is needed because a moved-from vector has no guaranteed
    // contents.
    std::vector<PushIdsHandler> waiting = std::move(PushClientState().waiting);
    PushClientState().waiting.clear();
    for (PushIdsHandler& handler : waiting)
        DeliverIds(std::move(handler));
}

void PushIdsAvailable(PushIdsHandler handler)
{
    RecordServiceCall(kPushService, "idsAvailable");
    if (PushClientState().ended)
        DeliverIds(std::move(handler));
    else
        PushClientState().waiting.push_back(std::move(handler));
}

bool PushHasReceivedHandler()
{
    return static_cast<bool>(PushClientState().received);
}

bool PushHasOpenedHandler()
{
    return static_cast<bool>(PushClientState().opened);
}

void ResetPushClient()
{
    PushClientState() = PushState{};
}
} // namespace ServiceKit
