#pragma once
// A view showing one image (retained). Nothing draws it on this host; the headless host's
// capture reads the front image of the key window (UIWindow::hostFrontImage). Main thread.

#include "Platform/UIKit/UIView.h"

class UIImage;

class UIImageView : public UIView
{
public:
    // The frame is the image's size at the origin (empty without an image).
    UIImageView* initWithImage(UIImage* image);
    UIImage* image() const { return m_Image; }
    void setImage(UIImage* image);

protected:
    ~UIImageView() override;

private:
    UIImage* m_Image = nullptr;
};
