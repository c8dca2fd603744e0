#pragma once
// The application's audio session: activation is recorded (nothing routes sound here), and a
// host or test posts the route-change notification as a headphone plug would. Main thread.

#include "Platform/Foundation/NSObject.h"

class NSError;

extern const char* const AVAudioSessionRouteChangeNotification;
// The user-info key of a route change's reason (an NSNumber).
extern const char* const AVAudioSessionRouteChangeReasonKey;
enum : long
{
    AVAudioSessionRouteChangeReasonNewDeviceAvailable = 1,
    AVAudioSessionRouteChangeReasonOldDeviceUnavailable = 2,
};

class AVAudioSession : public NSObject
{
public:
    static AVAudioSession* sharedInstance();
    // Always succeeds here; error is left untouched.
    bool setActive(bool active, NSError** error);
    bool isActive() const { return m_Active; }

    // --- Host side ---
    // Posts AVAudioSessionRouteChangeNotification from the session with the reason (a plug
    // pulled: the old device unavailable).
    static void hostPostRouteChange(long reason = AVAudioSessionRouteChangeReasonOldDeviceUnavailable);

private:
    bool m_Active = false;
};
