#pragma once
// The push-notification client's stand-in: the set-up (start with the application id, the
// received and opened handlers, the in-focus display code, end), and the device ids, delivered
// through the main-thread pump (ServicePump.h) once the set-up has ended. Every call is a record
// ("Push <call> ..."); the push token is never recorded. No notification arrives here. Main
// thread.

#include <functional>
#include <string>

namespace ServiceKit
{
using PushNotificationHandler = std::function<void(const std::string& payload)>;
using PushIdsHandler = std::function<void(const std::string& playerId, const std::string& pushToken)>;

void PushStartInit(const std::string& appId);
void PushSetReceivedHandler(PushNotificationHandler handler);
void PushSetOpenedHandler(PushNotificationHandler handler);
void PushSetInFocusDisplay(int code);
void PushEndInit();
// The profile's ids go to the handler, after the set-up's end (at once when it has ended).
void PushIdsAvailable(PushIdsHandler handler);

bool PushHasReceivedHandler();
bool PushHasOpenedHandler();
void ResetPushClient();
} // namespace ServiceKit
