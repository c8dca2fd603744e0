#pragma once
// A minimal in-game page viewer: a web view and a "Close" button laid over the key window at
// fixed frames, and an error page when a load fails. Closing resumes the player. Main thread.

#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWebView.h"

#include <string>

class UIButton;

// The text with "&", "<", ">", '"' and "'" as HTML character references, so it shows as text.
std::string HTMLEscaped(const std::string& text);

class WebViewController : public UIViewController, public UIWebViewDelegate
{
public:
    WebViewController* init();
    // Shows the views over the key window and starts loading the URL.
    void load(const std::string& url);
    // The close button's action: removes the views and resumes the player.
    void action(NSObject* sender);

    void webViewDidStartLoad(UIWebView*) override {}
    void webViewDidFinishLoad(UIWebView*) override {}
    // Shows the error page with the error's description.
    void webViewDidFailLoadWithError(UIWebView* webView, const NSError* error) override;

    UIWebView* webView() const { return m_webView; }
    UIButton* closeButton() const { return m_closeButton; }

protected:
    ~WebViewController() override;

private:
    UIWebView* m_webView = nullptr;
    UIButton* m_closeButton = nullptr;
};
