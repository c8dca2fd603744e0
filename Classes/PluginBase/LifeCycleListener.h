#pragma once
// Native plug-ins hear of the application's life cycle without subclassing the application
// controller: the layer posts the delegate's callbacks as notifications on the default centre,
// and these functions subscribe an object's optional methods to them. A method is subscribed
// when the object announces its selector ("didBecomeActive:") through respondsToSelector. The
// centre holds the listener weakly: a listener freed by its plug-in is never called again.
// Main thread.

#include "Platform/Foundation/NSObject.h"

struct NSNotification;

// Every method optional: announce the ones implemented.
class LifeCycleListener : public NSObject
{
public:
    virtual void didFinishLaunching(const NSNotification&) {}   // "didFinishLaunching:"
    virtual void didBecomeActive(const NSNotification&) {}      // "didBecomeActive:"
    virtual void willResignActive(const NSNotification&) {}     // "willResignActive:"
    virtual void didEnterBackground(const NSNotification&) {}   // "didEnterBackground:"
    virtual void willEnterForeground(const NSNotification&) {}  // "willEnterForeground:"
    virtual void willTerminate(const NSNotification&) {}        // "willTerminate:"
};

// For each announced LifeCycleListener selector, an observer of its UIApplication…Notification
// (any sender). Registering an object twice makes it hear each notification twice.
void TrelmRegisterLifeCycleListener(LifeCycleListener* listener);
