#include "Classes/TrelmAppController.h"

#include "Classes/TrelmView.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"

// One root view controller holding the root view; the orientation controllers and the splash
// arrive with the orientation and splash layers.
TrelmView* TrelmAppController::createTrelmView()
{
    return (new TrelmView())->initFromMainScreen();
}

void TrelmAppController::createUI()
{
    NSReleaseAndClear(m_RootView);
    if (m_TrelmView != nullptr)
        m_RootView = static_cast<UIView*>(m_TrelmView->retain());
    NSReleaseAndClear(m_RootController);
    m_RootController = new UIViewController();
    m_RootController->setView(m_RootView);
    m_Window->setRootViewController(m_RootController);
    m_Window->makeKeyAndVisible();
}

void TrelmAppController::showGameUI()
{
    SetTrelmEngineReady(true);
}
