#pragma once
// View controllers: each owns one view, made by loadView on first use. Main thread.

#include "Platform/Foundation/NSObject.h"

class UIView;

class UIViewController : public NSObject
{
public:
    UIView* view();
    void setView(UIView* view);
    bool isViewLoaded() const { return m_View != nullptr; }

    // Makes the view when first asked; the default is a plain view over the main screen.
    virtual void loadView();

protected:
    ~UIViewController() override;

private:
    UIView* m_View = nullptr;
};
