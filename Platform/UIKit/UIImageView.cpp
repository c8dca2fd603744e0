/*
 * Keeps one reference to the shown image, swapped in setImage and dropped in the destructor.
 */
#include "Platform/UIKit/UIImageView.h"

#include "Platform/UIKit/UIImage.h"

UIImageView* UIImageView::initWithImage(UIImage* image)
{
    const CGSize size = image != nullptr ? image->size() : CGSize{ 0, 0 };
    initWithFrame(CGRectMake(0, 0, size.width, size.height));
    setImage(image);
    return this;
}

void UIImageView::setImage(UIImage* image)
{
    // Retained before the old one goes, so setting the same image again keeps it alive.
    if (image != nullptr)
        image->retain();
    NSReleaseAndClear(m_Image);
    m_Image = image;
}

UIImageView::~UIImageView()
{
    NSReleaseAndClear(m_Image);
}
