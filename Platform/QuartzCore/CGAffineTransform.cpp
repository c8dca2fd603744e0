/*
 * Makes, joins, inverts and applies 2D affine transforms, treating points as row vectors, so the
 * first transform stands on the left of a product.
 */
#include "Platform/QuartzCore/CGAffineTransform.h"

#include <cmath>

const CGAffineTransform CGAffineTransformIdentity = { 1, 0, 0, 1, 0, 0 };

CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle)
{
    const CGFloat cosine = std::cos(angle);
    const CGFloat sine = std::sin(angle);
    return { cosine, sine, -sine, cosine, 0, 0 };
}

CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2)
{
    // The first translation goes through the second transform: a move by (1, 0), then a scale by
    // 2, gives tx = 2.
    return { t1.a * t2.a + t1.b * t2.c,         t1.a * t2.b + t1.b * t2.d,         t1.c * t2.a + t1.d * t2.c,
             t1.c * t2.b + t1.d * t2.d,         t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty };
}

CGAffineTransform CGAffineTransformInvert(CGAffineTransform t)
{
    const CGFloat determinant = t.a * t.d - t.b * t.c;
    if (determinant == 0)
        return t;
    const CGFloat a = t.d / determinant, b = -t.b / determinant, c = -t.c / determinant, d = t.a / determinant;
    // Undoes the translation in the inverted axes: scale 2 with tx = 6 gives a = 0.5 and tx = -3.
    return { a, b, c, d, -(t.tx * a + t.ty * c), -(t.tx * b + t.ty * d) };
}

bool CGAffineTransformIsIdentity(CGAffineTransform t)
{
    // Compares exactly, so a rotation by a full turn, whose sine is not quite 0, is not the
    // identity.
    return t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.tx == 0 && t.ty == 0;
}

CGPoint CGPointApplyAffineTransform(CGPoint point, CGAffineTransform t)
{
    return { t.a * point.x + t.c * point.y + t.tx, t.b * point.x + t.d * point.y + t.ty };
}
