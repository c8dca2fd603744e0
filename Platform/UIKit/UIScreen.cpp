/*
 * Keeps one list of screens, built on first use, whose front entry is the main screen. Host calls
 * resize or turn a screen and add or remove the others, announcing each connection and
 * disconnection. Point conversion reads the screen's current orientation and bounds, so its
 * results change once the host turns the interface.
 */
#include "Platform/UIKit/UIScreen.h"

#include "Platform/Foundation/NSNotificationCenter.h"

#include <algorithm>

const char* const UIScreenDidConnectNotification = "UIScreenDidConnectNotification";
const char* const UIScreenDidDisconnectNotification = "UIScreenDidDisconnectNotification";

namespace
{
    UIEdgeInsets s_SafeAreaInsets{};

    std::vector<UIScreen*>& ScreenList()
    {
        // Never destroyed: screens live for the process.
        static std::vector<UIScreen*>* screens = new std::vector<UIScreen*>();
        return *screens;
    }
}

UIScreen::UIScreen(CGFloat width, CGFloat height, CGFloat scale) : m_Bounds(CGRectMake(0, 0, width, height)), m_Scale(scale) {}

UIScreen* UIScreen::mainScreen()
{
    std::vector<UIScreen*>& list = ScreenList();
    if (list.empty())
        list.push_back(new UIScreen(375, 667, 2));
    return list.front();
}

const std::vector<UIScreen*>& UIScreen::screens()
{
    // Creates the main screen if there is none yet, so the returned list is never empty.
    mainScreen();
    return ScreenList();
}

void UIScreen::hostSetMainScreen(CGFloat width, CGFloat height, CGFloat scale)
{
    UIScreen* screen = mainScreen();
    screen->m_Bounds = CGRectMake(0, 0, width, height);
    screen->m_Scale = scale;
}

UIScreen* UIScreen::hostConnectScreen(CGFloat width, CGFloat height, CGFloat scale)
{
    // The main screen must enter the list first, or the new screen would land at the front and be
    // taken for it.
    mainScreen();
    UIScreen* screen = new UIScreen(width, height, scale);
    ScreenList().push_back(screen);
    NSNotificationCenter::defaultCenter().postNotificationName(UIScreenDidConnectNotification, screen);
    return screen;
}

void UIScreen::hostDisconnectScreen(UIScreen* screen)
{
    std::vector<UIScreen*>& list = ScreenList();
    // The search starts after the front entry, so passing the main screen changes nothing.
    auto found = std::find(list.begin() + 1, list.end(), screen);
    if (found == list.end())
        return;
    // Removed before the notice, so an observer reading screens() no longer finds it; the list's
    // reference is dropped only afterwards.
    list.erase(found);
    // Observers see the screen before it goes.
    NSNotificationCenter::defaultCenter().postNotificationName(UIScreenDidDisconnectNotification, screen);
    screen->release();
}

void UIScreen::hostSetSafeAreaInsets(UIEdgeInsets insets)
{
    s_SafeAreaInsets = insets;
}

UIEdgeInsets UIScreen::hostSafeAreaInsets()
{
    return s_SafeAreaInsets;
}

namespace
{
    bool IsLandscape(long orientation)
    {
        return orientation == 3 || orientation == 4;
    }
}

void UIScreen::hostSetInterfaceOrientation(long orientation)
{
    if (orientation < 1 || orientation > 4)
        return;
    // Only a change between upright and landscape swaps the sides: going from 1 to 3 turns 375 x
    // 667 into 667 x 375, while 3 to 4 keeps the bounds.
    if (IsLandscape(orientation) != IsLandscape(m_InterfaceOrientation))
        m_Bounds = CGRectMake(0, 0, m_Bounds.size.height, m_Bounds.size.width);
    m_InterfaceOrientation = orientation;
}

CGPoint UICoordinateSpace::convertPointToCoordinateSpace(CGPoint point, const UICoordinateSpace& to) const
{
    if (m_Fixed == to.m_Fixed)
        return point;
    // Only this space's screen is consulted, so both spaces must belong to the same screen.
    const long orientation = m_Screen->interfaceOrientation();
    const CGSize size = m_Screen->bounds().size;
    // The fixed space's size: the interface's, upright.
    const CGFloat w = IsLandscape(orientation) ? size.height : size.width;
    const CGFloat h = IsLandscape(orientation) ? size.width : size.height;
    if (!m_Fixed)
    {
        // Interface to fixed. In orientation 3 with bounds 667 x 375, w is 375, so (100, 20)
        // becomes (355, 100).
        switch (orientation)
        {
        case 2: return CGPoint{ w - point.x, h - point.y };
        case 3: return CGPoint{ w - point.y, point.x };
        case 4: return CGPoint{ point.y, h - point.x };
        default: return point;
        }
    }
    // Fixed to interface, the inverse of the cases above: in orientation 3, (355, 100) gives back
    // (100, 20). A change to one switch needs its counterpart in the other.
    switch (orientation)
    {
    case 2: return CGPoint{ w - point.x, h - point.y };
    case 3: return CGPoint{ point.y, w - point.x };
    case 4: return CGPoint{ h - point.y, point.x };
    default: return point;
    }
}
