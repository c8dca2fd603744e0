/*
 * Shows a modal alert and holds the caller until its action has run. Both entry points go through
 * one helper, which presents the alert and then alternates the optional poll with short run-loop
 * steps. The alert's action and the wait loop share one local flag.
 */
#include "PlatformDependent/iPhonePlayer/iPhoneAlert.h"

#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/UIKit/UIAlertController.h"
#include "Platform/UIKit/UIWindow.h"
#include "PlatformDependent/iPhonePlayer/TopViewController.h"

namespace
{
constexpr double kWaitStepSeconds = 0.1;

void ShowAndWait(const char* title, const char* message, const char* button, void (*poll)())
{
    // -1 until the action runs (the shared done marker).
    int done = -1;
    NSStrong<UIViewController> presenter(KeyWindowPresenter());
    // Before the window exists the alert goes over a controller of its own.
    UIViewController* own = presenter.get() == nullptr ? new UIViewController() : nullptr;
    {
        // Closes before the wait, so set-up temporaries aren't held for as long as the player
        // takes.
        NSAutoreleasePoolScope pool;
        UIAlertController* alert = UIAlertController::alertControllerWithTitle(title, message, UIAlertControllerStyle::Alert);
        // Capturing done by reference holds because the loop below keeps this frame alive until
        // the action has written it.
        alert->addAction(UIAlertAction::actionWithTitle(button, UIAlertActionStyle::Default, [&done](UIAlertAction*) { done = 0; }));
        (own != nullptr ? own : presenter.get())->presentViewController(alert, false, nullptr);
    }
    while (done == -1)
    {
        if (poll != nullptr)
            poll();
        NSRunLoop::currentRunLoop().runUntilDate(NSDate::dateWithTimeIntervalSinceNow(kWaitStepSeconds));
    }
    // Released only now, since it presents the alert throughout the wait.
    if (own != nullptr)
        own->release();
}
} // namespace

void IPhoneShowAlert(const char* message, void (*poll)())
{
    ShowAndWait("Debug", message, "Ok", poll);
}

void IPhoneShowAlertWithButton(const char* title, const char* message, const char* button)
{
    ShowAndWait(title, message, button, nullptr);
}
