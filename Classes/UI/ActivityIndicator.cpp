#include "Classes/UI/ActivityIndicator.h"

#include "Platform/UIKit/UIScreen.h"

namespace
{
    ActivityIndicator* s_Indicator = nullptr;
}

void ActivityIndicator::show(UIView* parent)
{
    if (parent != nullptr)
        parent->retain();
    NSReleaseAndClear(m_Parent);
    m_Parent = parent;
    if (parent != nullptr)
        parent->addSubview(this);
    startAnimating();
    // Centred from the start: the splash may be gone before the next layout turn.
    setNeedsLayout();
    layoutIfNeeded();
}

void ActivityIndicator::layoutSubviews()
{
    if (m_Parent == nullptr)
        return;
    const CGRect bounds = m_Parent->bounds();
    setCenter(CGPoint{ bounds.size.width / 2, bounds.size.height / 2 });
}

ActivityIndicator::~ActivityIndicator()
{
    NSReleaseAndClear(m_Parent);
}

void TrelmShowActivityIndicator(UIView* parent, int style)
{
    if (style < 0 || s_Indicator != nullptr)
        return;
    s_Indicator = new ActivityIndicator();
    s_Indicator->initWithActivityIndicatorStyle(style);
    s_Indicator->setContentScaleFactor(UIScreen::mainScreen()->scale());
    s_Indicator->show(parent);
}

void TrelmHideActivityIndicator()
{
    if (s_Indicator == nullptr)
        return;
    NSStrong<ActivityIndicator> indicator(s_Indicator);
    NSReleaseAndClear(s_Indicator);
    indicator->stopAnimating();
    indicator->removeFromSuperview();
}

ActivityIndicator* TrelmGetActivityIndicator()
{
    return s_Indicator;
}
