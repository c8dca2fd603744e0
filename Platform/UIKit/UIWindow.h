#pragma once
// The application's window: a view on a screen holding the root view controller's view.
// Main thread.

#include "Platform/UIKit/UIView.h"

class UIImage;
class UIScreen;
class UIViewController;

class UIWindow : public UIView
{
public:
    UIWindow() { setHidden(true); }
    UIView* initWithFrame(CGRect frame) override;

    UIScreen* screen() const { return m_Screen; }
    void setScreen(UIScreen* screen) { m_Screen = screen; }
    // Shown, key, and with the main screen's safe-area insets on its views.
    void makeKeyAndVisible();
    bool isKeyWindow() const;

    UIViewController* rootViewController() const { return m_RootViewController; }
    // Retains the controller and shows its view, sized to the window, in place of the last one:
    // the last one hears viewWillDisappear and viewDidDisappear, the new one viewWillAppear and
    // viewDidAppear. When it does not allow the shown orientation, the interface turns.
    void setRootViewController(UIViewController* controller);

    static UIWindow* keyWindow();
    // Where a touch at point (window points) lands: in the view of the controller presented
    // over the root controller (the topmost, which covers the window), else in this window.
    UIView* hitTestForTouch(CGPoint point);

    // --- Host side ---
    // The image of the frontmost image view with one (the last added, deepest first), or null:
    // what a capture shows while no rendering surface has presented.
    UIImage* hostFrontImage() const;

protected:
    ~UIWindow() override;

private:
    UIScreen* m_Screen = nullptr;
    UIViewController* m_RootViewController = nullptr;
};
