/*
 * Records whether the one shared session is active and posts route changes, with the reason as a
 * number in the user info, to the default notification center.
 */
#include "Platform/AVFoundation/AVAudioSession.h"

#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSNotificationCenter.h"

const char* const AVAudioSessionRouteChangeNotification = "AVAudioSessionRouteChangeNotification";
const char* const AVAudioSessionRouteChangeReasonKey = "AVAudioSessionRouteChangeReasonKey";

AVAudioSession* AVAudioSession::sharedInstance()
{
    // Made on the first call and never deleted, so the pointer stays valid as a notification's
    // sender.
    static AVAudioSession* const session = new AVAudioSession();
    return session;
}

bool AVAudioSession::setActive(bool active, NSError**)
{
    m_Active = active;
    return true;
}

void AVAudioSession::hostPostRouteChange(long reason)
{
    NSDictionary* info = new NSDictionary(1);
    info->setObjectForKey(NSNumber::numberWithLongLong(reason), AVAudioSessionRouteChangeReasonKey);
    NSNotificationCenter::defaultCenter().postNotificationName(AVAudioSessionRouteChangeNotification, sharedInstance(), info);
    info->release();
}
