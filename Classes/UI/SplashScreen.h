#pragma once
// The launch screen's copy shown from launch until the game UI: the best-matching launch image
// of the bundle in the window, in its own controller that follows the Info file's supported
// orientations. Storyboards and nibs cannot be loaded here (the bundle never finds them), so
// the launch image is the only splash. Main thread.

#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIImageView.h"

#include "Classes/UI/TrelmViewControllerBase.h"

#include <string>
#include <vector>

class UIWindow;

// The orientations of Info "UISupportedInterfaceOrientations", in the splash's naming:
// landscapeLeft is set by "UIInterfaceOrientationLandscapeRight" and the other way round.
struct OrientationMask
{
    bool portrait = false;
    bool portraitUpsideDown = false;
    bool landscapeLeft = false;
    bool landscapeRight = false;
};

class SplashScreen : public UIImageView
{
public:
    // Tells the screen manager the size and orientation, then shows the launch image for them
    // (the view stays empty when no name finds one).
    void updateOrientation(int code, const OrientationMask& mask);
    void layoutSubviews() override;
    void FreeSubviews();
    UIImageView* imageView() const { return m_ImageView; }
    // Null when no splash is shown.
    static SplashScreen* Instance();

protected:
    ~SplashScreen() override;

private:
    UIImageView* m_ImageView = nullptr;
};

class SplashScreenController : public TrelmViewControllerBase
{
public:
    // Reads the mask, makes the splash view and shows it in window as this controller's view.
    void create(UIWindow* window);
    void viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator* coordinator) override;
    bool shouldAutorotate() override { return true; }
    UIInterfaceOrientationMask supportedInterfaceOrientations() override;
    const OrientationMask& supportedOrientations() const { return m_SupportedOrientations; }
    static SplashScreenController* Instance();

private:
    OrientationMask m_SupportedOrientations;
};

void TrelmShowSplashScreen(UIWindow* window);
// The splash view leaves its superview and both globals are released.
void TrelmHideSplashScreen();

// The candidate launch-image names, best first, for an idiom, the mask, the screen in points
// (either side may be the long one), the orientation and the scale.
std::vector<std::string> TrelmLaunchImageNames(UIUserInterfaceIdiom idiom, const OrientationMask& mask, CGSize sizeInPoints, int code, CGFloat scale);
// "-Portrait" or "-Landscape".
const char* TrelmLaunchImageOrientationSuffix(const OrientationMask& mask, int code);
