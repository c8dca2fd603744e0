#pragma once
// The loading spinner over the splash view, when the Info file names a style. Main thread.

#include "Platform/UIKit/UIActivityIndicatorView.h"

class ActivityIndicator : public UIActivityIndicatorView
{
public:
    // parent (retained; may be null: then the indicator shows nowhere) gets it as subview.
    void show(UIView* parent);
    // Centred on the parent.
    void layoutSubviews() override;
    UIView* parent() const { return m_Parent; }

protected:
    ~ActivityIndicator() override;

private:
    UIView* m_Parent = nullptr;
};

// Style 0 or more, and none shown yet: a new indicator of that style at the screen's scale on
// parent. A negative style shows none.
void TrelmShowActivityIndicator(UIView* parent, int style);
void TrelmHideActivityIndicator();
// Null when none is shown.
ActivityIndicator* TrelmGetActivityIndicator();
