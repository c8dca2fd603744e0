#include "Platform/AVFoundation/AVAudioSession.h"

#include "Platform/Foundation/NSNotificationCenter.h"

const char* const AVAudioSessionRouteChangeNotification = "AVAudioSessionRouteChangeNotification";

AVAudioSession* AVAudioSession::sharedInstance()
{
    static AVAudioSession* const session = new AVAudioSession();
    return session;
}

bool AVAudioSession::setActive(bool active, NSError**)
{
    m_Active = active;
    return true;
}

void AVAudioSession::hostPostRouteChange()
{
    NSNotificationCenter::defaultCenter().postNotificationName(AVAudioSessionRouteChangeNotification, sharedInstance());
}
