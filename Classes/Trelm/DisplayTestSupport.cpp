/*
 * Hands a new window and view to a fresh display manager's main display; the caller gets both
 * pointers.
 */
#include "Classes/Trelm/DisplayTestSupport.h"

#include "Classes/DisplayList.h"
#include "Classes/Trelm/DisplayManager.h"
#include "Classes/TrelmView.h"
#include "Platform/UIKit/UIWindow.h"

void MakeTestMainDisplay(GfxRenderingAPI api, const CGRect& frame, UIWindow*& window, TrelmRenderingView*& view)
{
    TrelmRenderingView::InitializeForAPI(api);
    window = new UIWindow();
    window->initWithFrame(frame);
    view = new TrelmRenderingView();
    view->initWithFrame(frame);
    view->setContentScaleFactor(2);
    // The old list and manager go before Initialize, so each call starts from its own main
    // display.
    TrelmResetDisplayList();
    DisplayManager::DestroyInstance();
    DisplayManager::Initialize();
    DisplayManager::Instance()->mainDisplay()->createWithWindow(window, view);
}
