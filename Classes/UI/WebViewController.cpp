/*
 * Two views are made once in init, laid over the key window by load, and taken off again by action
 * or by the destructor. The controller is the web view's delegate, so a failed load comes back
 * here and is answered with a small HTML page. init has to run before load or action, because both
 * use the two views without a null check.
 */
#include "Classes/UI/WebViewController.h"

#include "Platform/Foundation/NSError.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIWindow.h"
#include "Player/PlayerLifeCycle.h"

namespace
{
    constexpr uint32_t kWhite = 0xffffffffu;
    constexpr uint32_t kClear = 0;
    constexpr long kButtonTypeRoundedRect = 1;
}

// Reads the input once, byte by byte, and appends to a separate string, so the ampersands it
// writes are not escaped a second time. Bytes of multi-byte UTF-8 characters match no case and
// pass through unchanged.
std::string HTMLEscaped(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text)
    {
        switch (c)
        {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&#39;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

WebViewController* WebViewController::init()
{
    m_webView = new UIWebView();
    // The two frames meet without a gap: 16 + 432 = 448, where the button starts, and 448 + 32 =
    // 480.
    m_webView->initWithFrame(CGRectMake(0, 16, 320, 432));
    m_webView->setBackgroundColor(kWhite);
    m_webView->setScalesPageToFit(true);
    m_webView->setDelegate(this);

    m_closeButton = UIButton::buttonWithType(kButtonTypeRoundedRect);
    m_closeButton->initWithFrame(CGRectMake(0, 448, 320, 32));
    m_closeButton->setTitle("Close", UIControlStateNormal);
    m_closeButton->setBackgroundColor(kClear);
    // Taken off again when the controller goes, so a button kept elsewhere never reaches it.
    m_closeButton->addTarget([this](UIButton* sender) { action(sender); }, UIControlEventTouchUpInside);
    return this;
}

void WebViewController::load(const std::string& url)
{
    if (UIWindow* window = UIWindow::keyWindow())
    {
        window->addSubview(m_webView);
        window->addSubview(m_closeButton);
    }
    UIApplication::sharedApplication()->setStatusBarHidden(false);
    m_webView->loadRequest(url);
}

void WebViewController::action(NSObject*)
{
    m_webView->removeFromSuperview();
    m_closeButton->removeFromSuperview();
    UIApplication::sharedApplication()->setStatusBarHidden(true);
    SetPlayerPause(kPlayerRunning, true);
}

void WebViewController::webViewDidFailLoadWithError(UIWebView* webView, const NSError* error)
{
    // The description can echo the address that failed: it is page text, never markup.
    const std::string description = error != nullptr ? HTMLEscaped(error->localizedDescription()) : std::string();
    webView->loadHTMLString("<html><center><font size=+5 color='red'>An error occurred:<br>" + description + "</font></center></html>");
}

WebViewController::~WebViewController()
{
    // Both pointers are still null when init never ran.
    if (m_webView != nullptr)
    {
        // Something else may still retain the web view; without this it would keep a delegate
        // pointer to a destroyed controller.
        m_webView->setDelegate(nullptr);
        m_webView->removeFromSuperview();
    }
    if (m_closeButton != nullptr)
    {
        m_closeButton->removeAllTargets();
        m_closeButton->removeFromSuperview();
    }
    NSReleaseAndClear(m_webView);
    NSReleaseAndClear(m_closeButton);
}
