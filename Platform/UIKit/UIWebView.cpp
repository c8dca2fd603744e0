/*
 * Records what it is asked to load and passes the host's load reports straight to the delegate,
 * without matching them to a request.
 */
#include "Platform/UIKit/UIWebView.h"

void UIWebView::loadRequest(const std::string& url)
{
    // Recorded first, so the delegate's callback already finds it in requests().
    m_Requests.push_back(url);
    if (m_Delegate != nullptr)
        m_Delegate->webViewDidStartLoad(this);
}

void UIWebView::loadHTMLString(const std::string& html)
{
    m_HTML.push_back(html);
}

void UIWebView::hostFinishLoad()
{
    if (m_Delegate != nullptr)
        m_Delegate->webViewDidFinishLoad(this);
}

void UIWebView::hostFailLoad(const NSError* error)
{
    if (m_Delegate != nullptr)
        m_Delegate->webViewDidFailLoadWithError(this, error);
}
