/*
 * Shows a launch image of the bundle over the window until the game UI takes its place.
 * TrelmShowSplashScreen makes the controller, whose create reads the Info orientations, builds the
 * view, puts both into the window and has updateOrientation try the candidate names in order. A
 * later size change either picks an image again or turns the view back to its fixed orientation,
 * depending on s_SplashAutorotates. The globals hold one reference each to the view and its
 * controller, and TrelmHideSplashScreen gives both up. A null s_Splash tells a late callback that
 * nothing is left to turn.
 */
#include "Classes/UI/SplashScreen.h"

#include "Classes/LibEntryPointSteps.h"
#include "Classes/Trelm/DisplayManager.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIWindow.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/SystemQueries.h"

#include <cstdio>
#include <cstring>

namespace
{
    // Owned: create releases the former view before it stores a new one.
    SplashScreen* s_Splash = nullptr;
    SplashScreenController* s_SplashController = nullptr;
    // Set by create. True: the view resizes with the window and changes its image on a turn.
    // False: it is counter-rotated to s_SplashOrientation after each turn.
    bool s_SplashAutorotates = false;
    bool s_SplashUsesStandardNib = false;
    int s_SplashOrientation = 0;

    // Matches either side, so 320x568 and 568x320 both count as 568. The comparison is exact.
    bool HasSide(CGSize size, CGFloat side)
    {
        return size.width == side || size.height == side;
    }

    // Takes a format with up to three %s. Text beyond 127 characters is cut off by snprintf.
    std::string Format(const char* format, const char* a, const char* b = "", const char* c = "")
    {
        char name[128];
        std::snprintf(name, sizeof(name), format, a, b, c);
        return name;
    }

    // An absent key or a value that is no array leaves every flag false. An entry that is no
    // string is compared as "" and sets nothing.
    OrientationMask ReadSupportedOrientations()
    {
        OrientationMask mask;
        const NSArray* names = dynamic_cast<const NSArray*>(NSBundle::mainBundle().objectForInfoDictionaryKey("UISupportedInterfaceOrientations"));
        for (size_t i = 0; names != nullptr && i < names->count(); ++i)
        {
            const NSString* name = dynamic_cast<const NSString*>(names->objectAtIndex(i));
            const char* text = name != nullptr ? name->UTF8String() : "";
            if (std::strcmp(text, "UIInterfaceOrientationPortrait") == 0)
                mask.portrait = true;
            else if (std::strcmp(text, "UIInterfaceOrientationPortraitUpsideDown") == 0)
                mask.portraitUpsideDown = true;
            // Crossed, as the platform names the landscape sides of device and interface.
            else if (std::strcmp(text, "UIInterfaceOrientationLandscapeRight") == 0)
                mask.landscapeLeft = true;
            else if (std::strcmp(text, "UIInterfaceOrientationLandscapeLeft") == 0)
                mask.landscapeRight = true;
        }
        return mask;
    }
}

// The mask can overrule the code: code 3 with just portrait allowed gives "-Portrait", and code 1
// with just landscape allowed gives "-Landscape". With no flag set the answer is "-Landscape" for
// every code.
const char* TrelmLaunchImageOrientationSuffix(const OrientationMask& mask, int code)
{
    const bool portrait = mask.portrait || mask.portraitUpsideDown;
    if ((code == 1 || code == 2) && portrait)
        return "-Portrait";
    if (((code == 3 || code == 4) && (mask.landscapeLeft || mask.landscapeRight)) || !portrait)
        return "-Landscape";
    return "-Portrait";
}

// A 375x667 phone at scale 2 gets "LaunchImage-800-667h@2x", "LaunchImage~667h", "LaunchImage@2x"
// and "LaunchImage", in that order. A size with none of the listed sides gets just the generic
// names at the end.
std::vector<std::string> TrelmLaunchImageNames(UIUserInterfaceIdiom idiom, const OrientationMask& mask, CGSize size, int code, CGFloat scale)
{
    std::vector<std::string> names;
    const char* suffix = TrelmLaunchImageOrientationSuffix(mask, code);
    if (idiom == UIUserInterfaceIdiomPad)
    {
        scale = scale > 2 ? 2 : scale;
        // Portrait at scale 2 gives "LaunchImage-700-Portrait@2x~ipad".
        names.emplace_back(Format("LaunchImage%s%s%s~ipad", "-700", suffix, scale <= 1 ? "" : "@2x"));
        names.emplace_back("LaunchImage");
        return names;
    }
    if (HasSide(size, 568))
    {
        names.emplace_back("LaunchImage-700-568h@2x");
        names.emplace_back("LaunchImage~568h");
    }
    else if (HasSide(size, 667))
    {
        if (scale < 2)
            names.emplace_back("LaunchImage-800-667h");
        names.emplace_back("LaunchImage-800-667h@2x");
        names.emplace_back("LaunchImage~667h");
    }
    else if (HasSide(size, 736))
    {
        // Below scale 3 the name without a scale suffix goes first, and the @3x one remains as a
        // fallback.
        if (scale < 3)
            names.emplace_back(Format("LaunchImage-800%s-736h", suffix));
        names.emplace_back(Format("LaunchImage-800%s-736h@3x", suffix));
        names.emplace_back("LaunchImage~736h");
    }
    else if (HasSide(size, 812))
    {
        if (scale < 3)
            names.emplace_back(Format("LaunchImage-1100%s-2436h", suffix));
        names.emplace_back(Format("LaunchImage-1100%s-2436h@3x", suffix));
    }
    if (scale > 1)
        names.emplace_back("LaunchImage@2x");
    names.emplace_back("LaunchImage");
    return names;
}

SplashScreen* SplashScreen::Instance()
{
    return s_Splash;
}

// The screen manager gets pixels: bounds of 375x667 at scale 2 are reported as 750x1334. The first
// name that loads ends the search; if none does, an image set by an earlier call stays.
void SplashScreen::updateOrientation(int code, const OrientationMask& mask)
{
    const CGFloat scale = TrelmScreenScaleFactor(UIScreen::mainScreen());
    const CGRect frame = bounds();
    TrelmUpdateScreenSize(uint32_t(frame.size.width * scale), uint32_t(frame.size.height * scale), code);
    UIScreen* screen = UIScreen::mainScreen();
    // imageNamed reads the bundle's PNG file, which is also all the platform's second pass
    // (the file by its path) could find here: one pass.
    for (const std::string& name : TrelmLaunchImageNames(UIDevice::currentDevice().userInterfaceIdiom(), mask, screen->bounds().size, code, screen->scale()))
    {
        UIImage* image = UIImage::imageNamed(name.c_str());
        if (image == nullptr)
            continue;
        if (m_ImageView == nullptr)
        {
            // The reference from new stays in m_ImageView until FreeSubviews or the destructor
            // releases it.
            m_ImageView = (new UIImageView())->initWithImage(image);
            addSubview(m_ImageView);
        }
        else
            m_ImageView->setImage(image);
        image->release();
        setNeedsLayout();
        return;
    }
}

void SplashScreen::layoutSubviews()
{
    if (m_ImageView != nullptr)
        m_ImageView->setFrame(bounds());
}

void SplashScreen::FreeSubviews()
{
    if (m_ImageView != nullptr)
        m_ImageView->removeFromSuperview();
    // Clearing the pointer keeps the destructor from releasing the same image view a second time.
    NSReleaseAndClear(m_ImageView);
}

SplashScreen::~SplashScreen()
{
    NSReleaseAndClear(m_ImageView);
}

SplashScreenController* SplashScreenController::Instance()
{
    return s_SplashController;
}

// The bits are 1 << code. The crossed naming cancels out here: Info's LandscapeRight sets
// landscapeLeft, which gives 8 = 1 << 3, UIKit's landscape right.
UIInterfaceOrientationMask SplashScreenController::supportedInterfaceOrientations()
{
    const OrientationMask& mask = m_SupportedOrientations;
    return (mask.portrait ? 2ul : 0ul) | (mask.portraitUpsideDown ? 4ul : 0ul) | (mask.landscapeLeft ? 8ul : 0ul) | (mask.landscapeRight ? 16ul : 0ul);
}

void SplashScreenController::create(UIWindow* window)
{
    // A reference to the member, so the narrowing further down also changes what
    // supportedInterfaceOrientations answers.
    OrientationMask& mask = m_SupportedOrientations;
    mask = ReadSupportedOrientations();
    const UIUserInterfaceIdiom idiom = UIDevice::currentDevice().userInterfaceIdiom();
    UIScreen* screen = UIScreen::mainScreen();
    const CGSize points = screen->bounds().size;
    s_SplashAutorotates = HasSide(points, 736) || idiom == UIUserInterfaceIdiomPad || TrelmIsIOS11OrLater() != 0;
    const char* name = TrelmGetLaunchStoryboardName();
    s_SplashUsesStandardNib = false;
    s_SplashOrientation = 1;
    if (name != nullptr && std::strcmp(name, idiom == UIUserInterfaceIdiomPad ? "LaunchScreen-iPad" : "LaunchScreen-iPhone") == 0)
    {
        s_SplashUsesStandardNib = true;
        s_SplashOrientation = mask.portrait || mask.portraitUpsideDown ? 1 : 3;
    }
    NSReleaseAndClear(s_Splash);
    s_Splash = new SplashScreen();
    s_Splash->initWithFrame(screen->bounds());
    s_Splash->setContentScaleFactor(screen->scale());
    if (s_SplashAutorotates)
    {
        s_Splash->autoresizingMask = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;
        s_Splash->autoresizesSubviews = true;
    }
    else if (mask.portrait || mask.portraitUpsideDown)
        mask.landscapeLeft = mask.landscapeRight = false;
    // Reached with landscapeRight set only if portrait is not allowed. With both landscape sides
    // one is kept and the orientation stays 3; with landscapeRight alone it becomes 4.
    if (!s_SplashAutorotates && s_SplashUsesStandardNib && mask.landscapeRight)
    {
        if (mask.landscapeLeft)
            mask.landscapeRight = false;
        else
            s_SplashOrientation = 4;
    }
    // Holds the view through the window calls, whatever becomes of s_Splash meanwhile.
    NSStrong<SplashScreen> splash(s_Splash);
    window->setRootViewController(this);
    setView(splash.get());
    window->addSubview(splash.get());
    window->bringSubviewToFront(splash.get());
    // Read only now, because a controller whose view is in no window would answer 1.
    const int code = TrelmClampOrientation(TrelmOrientationOfController(this));
    splash->updateOrientation(code, mask);
    int shown = s_SplashAutorotates ? code : s_SplashOrientation;
    // The image names for these two sizes carry no orientation, so the view is turned to portrait
    // even when the interface is in landscape.
    if (s_SplashAutorotates && idiom != UIUserInterfaceIdiomPad && !s_SplashUsesStandardNib && (HasSide(points, 568) || HasSide(points, 667)))
        shown = 1;
    TrelmOrientView(this, splash.get(), shown);
}

// An autorotating splash changes its image before the turn; a fixed one is counter-rotated once
// the turn completes. Without a coordinator the transform is the identity.
void SplashScreenController::viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator* coordinator)
{
    const int from = TrelmOrientationOfController(this);
    const int to = OrientationAfterTransform(from, coordinator != nullptr ? coordinator->targetTransform() : CGAffineTransformIdentity);
    if (s_SplashAutorotates && s_Splash != nullptr)
        s_Splash->updateOrientation(to, m_SupportedOrientations);
    if (coordinator != nullptr)
    {
        // The block's copy keeps the controller alive until the completion has run.
        NSStrong<SplashScreenController> self(this);
        coordinator->animateAlongsideTransition(nullptr, [self] {
            // The splash may be gone by the next turn.
            if (!s_SplashAutorotates && s_Splash != nullptr)
                TrelmOrientView(self.get(), s_Splash, s_SplashOrientation);
        });
    }
    TrelmViewControllerBase::viewWillTransitionToSize(size, coordinator);
}

void TrelmShowSplashScreen(UIWindow* window)
{
    if (window == nullptr)
        return;
    NSReleaseAndClear(s_SplashController);
    s_SplashController = new SplashScreenController();
    // The temporary holds a reference of its own until create returns, so releasing the global
    // meanwhile does not destroy the controller in use.
    NSStrong<SplashScreenController>(s_SplashController)->create(window);
    window->makeKeyAndVisible();
}

void TrelmHideSplashScreen()
{
    if (s_Splash != nullptr)
    {
        // Keeps the view alive while it leaves the window and drops its image view; the globals go
        // last.
        NSStrong<SplashScreen> splash(s_Splash);
        splash->removeFromSuperview();
        splash->FreeSubviews();
    }
    NSReleaseAndClear(s_Splash);
    NSReleaseAndClear(s_SplashController);
}
