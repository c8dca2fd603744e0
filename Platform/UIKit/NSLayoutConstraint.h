#pragma once
// A layout constraint as far as the keyboard's input line uses it: a width equal to a constant.
// Kept by the view it is added to; it lays nothing out here. Main thread.

#include "Platform/Foundation/NSObject.h"
#include "Platform/QuartzCore/CGGeometry.h"

class NSLayoutConstraint : public NSObject
{
public:
    explicit NSLayoutConstraint(CGFloat constant) : constant(constant) {}
    CGFloat constant;
};
