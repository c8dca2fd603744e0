#pragma once
// Points, sizes and rectangles in points (a screen's scale turns them into pixels).

typedef double CGFloat;

struct CGPoint { CGFloat x, y; };
struct CGSize { CGFloat width, height; };
struct CGRect { CGPoint origin; CGSize size; };

inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height)
{
    return CGRect{ { x, y }, { width, height } };
}
