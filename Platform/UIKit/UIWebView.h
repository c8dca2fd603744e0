#pragma once
// The web view: this system loads nothing from the network. It records each request and each
// HTML text it is given, and tells its delegate of a load started, finished or failed when the
// host (or a test) reports one. Main thread.

#include "Platform/UIKit/UIView.h"

#include <cstdint>
#include <string>
#include <vector>

class NSError;
class UIWebView;

class UIWebViewDelegate
{
public:
    virtual void webViewDidStartLoad(UIWebView* webView) = 0;
    virtual void webViewDidFinishLoad(UIWebView* webView) = 0;
    virtual void webViewDidFailLoadWithError(UIWebView* webView, const NSError* error) = 0;

protected:
    ~UIWebViewDelegate() = default;
};

class UIWebView : public UIView
{
public:
    // Null delegate: nobody is told.
    void setDelegate(UIWebViewDelegate* delegate) { m_Delegate = delegate; }
    void setScalesPageToFit(bool scales) { m_ScalesPageToFit = scales; }
    bool scalesPageToFit() const { return m_ScalesPageToFit; }
    // An opaque RGBA colour.
    void setBackgroundColor(uint32_t rgba) { m_Background = rgba; }
    uint32_t backgroundColor() const { return m_Background; }

    // The request's URL text, recorded ("" for one that did not parse); the delegate is told the
    // load started.
    void loadRequest(const std::string& url);
    // The page's HTML (without a base URL), recorded.
    void loadHTMLString(const std::string& html);
    const std::vector<std::string>& requests() const { return m_Requests; }
    const std::vector<std::string>& loadedHTML() const { return m_HTML; }

    // The host's report of the current load: the delegate is told.
    void hostFinishLoad();
    void hostFailLoad(const NSError* error);

private:
    UIWebViewDelegate* m_Delegate = nullptr;
    bool m_ScalesPageToFit = false;
    uint32_t m_Background = 0;
    std::vector<std::string> m_Requests;
    std::vector<std::string> m_HTML;
};
