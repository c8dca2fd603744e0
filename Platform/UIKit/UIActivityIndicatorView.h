#pragma once
// The spinning activity indicator: its style and whether it animates (nothing spins here).
// Main thread.

#include "Platform/UIKit/UIView.h"

class UIActivityIndicatorView : public UIView
{
public:
    // A 20 x 20 point view (37 x 37 for style 0, the large white one).
    UIActivityIndicatorView* initWithActivityIndicatorStyle(long style);
    long activityIndicatorViewStyle() const { return m_Style; }
    void startAnimating() { m_Animating = true; }
    void stopAnimating() { m_Animating = false; }
    bool isAnimating() const { return m_Animating; }

private:
    long m_Style = 0;
    bool m_Animating = false;
};
