/*
 * Implements reference-counted bar items and the toolbar that holds them, where an item's custom
 * view is owned by the item and, while shown, by the toolbar as a subview.
 */
#include "Platform/UIKit/UIToolbar.h"

UIBarButtonItem::UIBarButtonItem(UIBarButtonSystemItem systemItem, std::function<void(UIBarButtonItem*)> action)
    : m_SystemItem(systemItem), m_Action(std::move(action))
{
}

UIBarButtonItem::UIBarButtonItem(UIView* customView) : m_SystemItem(UIBarButtonSystemItemCustom), m_CustomView(customView)
{
    if (m_CustomView != nullptr)
        m_CustomView->retain();
}

UIBarButtonItem::~UIBarButtonItem()
{
    NSReleaseAndClear(m_CustomView);
}

void UIBarButtonItem::press()
{
    if (!m_Action)
        return;
    const std::function<void(UIBarButtonItem*)> action = m_Action; // it may replace the item's
    action(this);
}

void UIToolbar::setItems(const std::vector<UIBarButtonItem*>& items)
{
    // A copy first: items may be this toolbar's own list, emptied below.
    std::vector<UIBarButtonItem*> incoming(items);
    // Retained before the old items are released, so an item in both lists never drops to zero
    // references.
    for (UIBarButtonItem* item : incoming)
        item->retain();
    std::vector<UIBarButtonItem*> old;
    old.swap(m_Items);
    for (UIBarButtonItem* item : old)
    {
        // A view that has since moved to another parent is left there.
        if (item->customView() != nullptr && item->customView()->superview() == this)
            item->customView()->removeFromSuperview();
        item->release();
    }
    m_Items.swap(incoming);
    for (UIBarButtonItem* item : m_Items)
        if (item->customView() != nullptr)
            addSubview(item->customView());
}

UIToolbar::~UIToolbar()
{
    // The custom views stay subviews until the UIView destructor releases them.
    for (UIBarButtonItem* item : m_Items)
        item->release();
}
