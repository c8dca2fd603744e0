#pragma once
// Screens: the main screen and the ones the host connects later. Bounds are in points; scale
// turns them into pixels. The main screen's bounds follow its interface orientation (wide in
// the landscape ones); its fixed coordinate space is the upright, portrait-up one. Connecting or disconnecting a screen posts
// "UIScreenDidConnectNotification" or "UIScreenDidDisconnectNotification" with the screen as
// object. Main thread.

#include "Platform/Foundation/NSObject.h"
#include "Platform/UIKit/UIGeometry.h"

#include <vector>

extern const char* const UIScreenDidConnectNotification;
extern const char* const UIScreenDidDisconnectNotification;

class UIScreen;

// A screen's coordinate space: the interface's (following its orientation) or the fixed one.
class UICoordinateSpace
{
public:
    UICoordinateSpace(const UIScreen* screen, bool fixed) : m_Screen(screen), m_Fixed(fixed) {}
    CGPoint convertPointToCoordinateSpace(CGPoint point, const UICoordinateSpace& to) const;

private:
    const UIScreen* m_Screen;
    bool m_Fixed;
};

class UIScreen : public NSObject
{
public:
    static UIScreen* mainScreen();
    // The main screen first, then the connected ones in connection order.
    static const std::vector<UIScreen*>& screens();

    CGRect bounds() const { return m_Bounds; }
    CGFloat scale() const { return m_Scale; }
    CGFloat nativeScale() const { return m_Scale; }
    long maximumFramesPerSecond() const { return 60; }
    // 0 sRGB (until the host says otherwise), 1 Display P3.
    long displayGamut() const { return m_DisplayGamut; }
    long forceTouchCapability() const { return 1; } // unavailable
    UICoordinateSpace coordinateSpace() const { return UICoordinateSpace(this, false); }
    UICoordinateSpace fixedCoordinateSpace() const { return UICoordinateSpace(this, true); }
    // The orientation the interface is shown in (1-4; 1 for screens other than the main one).
    long interfaceOrientation() const { return m_InterfaceOrientation; }

    // --- Host side ---
    // The main screen's size (points) and scale; 375 x 667 at 2 until the host sets it.
    static void hostSetMainScreen(CGFloat width, CGFloat height, CGFloat scale);
    // The interface turned to orientation (1-4): a quarter turn exchanges width and height.
    void hostSetInterfaceOrientation(long orientation);
    // A new screen (one reference held by the screen list until it is disconnected).
    static UIScreen* hostConnectScreen(CGFloat width, CGFloat height, CGFloat scale);
    static void hostDisconnectScreen(UIScreen* screen);
    // The main screen's safe-area insets (points), given to the key window's views.
    static void hostSetSafeAreaInsets(UIEdgeInsets insets);
    static UIEdgeInsets hostSafeAreaInsets();
    // The gamut the screen shows (1: Display P3, a wide-colour screen).
    void hostSetDisplayGamut(long gamut) { m_DisplayGamut = gamut; }

private:
    UIScreen(CGFloat width, CGFloat height, CGFloat scale);

    CGRect m_Bounds;
    CGFloat m_Scale;
    long m_InterfaceOrientation = 1;
    long m_DisplayGamut = 0;
};
