/*
 * ComputeOrthoProjection uses these in turn: the scale first, then the offset that depends on it,
 * then the matrix. They keep no state and do not check divisors, so design sizes, screen sizes and
 * edge spans must not be zero.
 */
#include "Scripts/Kits/Pennaro/camera/OrthoProjectionKernels.h"

#include "Scripts/Kits/Pennaro/camera/pnroCameraSettings.h"

#include <cmath>

namespace Pennaro
{
namespace TE = TrelmEngine;

float SnapContainFactor(float x)
{
    // 2.7 becomes 2; 0.3 has a log2 near -1.74, floored to -2, and becomes 0.25. Exactly 1 takes
    // the second path and stays 1.
    if (x > 1.0f)
        return std::floor(x);
    return float(std::exp2(std::floor(std::log2(double(x)))));
}

TE::Vector2 OverrideScale(pnroOverrideScaling scaling, float manualScale, float nw, float nh, float W, float H)
{
    switch (scaling)
    {
    case pnroOverrideScaling::MatchWidth:
        return {W / nw, W / nw};
    case pnroOverrideScaling::MatchHeight:
        return {H / nh, H / nh};
    case pnroOverrideScaling::StretchAxes:
        return {W / nw, H / nh};
    case pnroOverrideScaling::Unscaled:
        return {1.0f, 1.0f};
    case pnroOverrideScaling::Cover:
    {
        float x = std::fmax(W / nw, H / nh);
        return {x, x};
    }
    case pnroOverrideScaling::Contain:
    case pnroOverrideScaling::ContainSnapped:
    {
        // The tighter axis decides: 960 x 640 on 1920 x 1080 gives 1080 / 640 = 1.6875, where
        // Cover takes 2.
        float x = W / H < nw / nh ? W / nw : H / nh;
        if (scaling == pnroOverrideScaling::ContainSnapped)
            x = SnapContainFactor(x);
        return {x, x};
    }
    case pnroOverrideScaling::Manual:
        break;
    }
    return {manualScale, manualScale};
}

TE::Vector2 CentredOffset(float sx, float sy, float nw, float nh, float W, float H)
{
    // rint rounds ties to even in the default rounding mode.
    return {std::rint((sx * nw - W) * 0.5f), std::rint((sy * nh - H) * 0.5f)};
}

TE::Matrix4x4 BuildOrthoMatrix(float sx, float sy, float left, float right, float bottom, float top, float near, float far)
{
    // The terms not set below must be zero.
    TE::Matrix4x4 m = TE::Matrix4x4::s_Zero;
    m.m00 = sx * (2.0f / (right - left));
    m.m03 = -(left + right) / (right - left);
    m.m11 = sy * (2.0f / (top - bottom));
    m.m13 = -(bottom + top) / (top - bottom);
    m.m22 = -2.0f / (far - near);
    m.m23 = -(near + far) / (far - near);
    m.m33 = 1.0f;
    return m;
}
} // namespace Pennaro
