#include "Platform/UIKit/UIActivityIndicatorView.h"

UIActivityIndicatorView* UIActivityIndicatorView::initWithActivityIndicatorStyle(long style)
{
    const CGFloat side = style == 0 ? 37 : 20;
    initWithFrame(CGRectMake(0, 0, side, side));
    m_Style = style;
    return this;
}
