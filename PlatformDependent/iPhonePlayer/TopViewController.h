#pragma once
// The top of a controller's presentations: the one free to present a view of its own.
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"

inline UIViewController* TopPresentedController(UIViewController* controller)
{
    while (controller != nullptr && controller->presentedViewController() != nullptr)
        controller = controller->presentedViewController();
    return controller;
}

// The top of the key window's root controller's presentations; none without a key window.
inline UIViewController* KeyWindowPresenter()
{
    UIWindow* window = UIWindow::keyWindow();
    return TopPresentedController(window != nullptr ? window->rootViewController() : nullptr);
}
