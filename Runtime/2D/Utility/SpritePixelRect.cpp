#include "Runtime/2D/Utility/SpriteUtility.h"

#include "Runtime/Math/Rect.h"

#include <algorithm>
#include <cmath>

namespace SpriteUtility
{
    namespace
    {
        // Rectangles come from data and scripts: bounds beyond int range count as invalid.
        bool ToPixel(double value, int32_t& out)
        {
            if (!(value >= -2147483648.0 && value <= 2147483647.0))
                return false;
            out = int32_t(value);
            return true;
        }
    }

    PixelRect GetClampedPixelRect(int32_t textureWidth, int32_t textureHeight, const Rectf& rect)
    {
        PixelRect r = { 0, 0, 0, 0, true };
        const bool converted = ToPixel(std::floor(double(rect.x)), r.x0) && ToPixel(std::floor(double(rect.y)), r.y0)
            && ToPixel(std::ceil(double(rect.x) + double(rect.width)), r.x1) && ToPixel(std::ceil(double(rect.y) + double(rect.height)), r.y1);
        if (!converted || r.x0 < 0 || r.y0 < 0 || int64_t(r.x1) > int64_t(textureWidth) + 1 || int64_t(r.y1) > int64_t(textureHeight) + 1)
            return r;
        r.x1 = std::min(r.x1, textureWidth);
        r.y1 = std::min(r.y1, textureHeight);
        // A rectangle starting on the one-pixel allowance clamps to nothing (or less): its crop
        // would read outside the texture.
        r.invalid = !(r.x0 < r.x1 && r.y0 < r.y1);
        return r;
    }
}
