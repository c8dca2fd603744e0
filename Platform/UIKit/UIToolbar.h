#pragma once
// Toolbars and their bar items: a system item (Done, Cancel) with its action, or an item
// holding a view (shown on the toolbar as its subview). Main thread.

#include "Platform/UIKit/UIView.h"

#include <functional>

enum UIBarButtonSystemItem : int { UIBarButtonSystemItemDone = 0, UIBarButtonSystemItemCancel = 1, UIBarButtonSystemItemCustom = -1 };

class UIBarButtonItem : public NSObject
{
public:
    // A system item calling action(item) when pressed.
    UIBarButtonItem(UIBarButtonSystemItem systemItem, std::function<void(UIBarButtonItem*)> action);
    // An item showing view (retained).
    explicit UIBarButtonItem(UIView* customView);

    int systemItem() const { return m_SystemItem; }
    UIView* customView() const { return m_CustomView; }
    // Runs the action (a custom item has none).
    void press();

protected:
    ~UIBarButtonItem() override;

private:
    int m_SystemItem;
    std::function<void(UIBarButtonItem*)> m_Action;
    UIView* m_CustomView = nullptr;
};

class UIToolbar : public UIView
{
public:
    // Retains the items; their views become the toolbar's subviews in place of the last ones'.
    void setItems(const std::vector<UIBarButtonItem*>& items);
    const std::vector<UIBarButtonItem*>& items() const { return m_Items; }

protected:
    ~UIToolbar() override;

private:
    std::vector<UIBarButtonItem*> m_Items;
};
