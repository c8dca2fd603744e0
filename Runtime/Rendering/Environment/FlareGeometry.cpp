// The flares' pure parts: the fade, the in-view test, the image cells of the texture layouts and
// the quads one geometry job writes.
#include "Runtime/Rendering/Environment/Flares.h"

#include "Runtime/Math/ColorSpaceConversion.h"

#include <algorithm>
#include <cmath>

namespace FlareGeometryDetail
{
    constexpr float kDirectionEpsilon = 0.00001f;
    constexpr float kRotatedScale = 1.4f;
    constexpr float kSizeScale = 0.01f;

    // The sRGB curve of a brightness, as the colours are scaled by it.
    float GammaBrightness(float b)
    {
        if (b <= 0.0f)
            return 0.0f;
        if (b <= 0.0031308f)
            return 12.92f * b;
        if (b < 1.0f)
            return 1.055f * std::pow(b, 1.0f / 2.4f) - 0.055f;
        if (b == 1.0f)
            return 1.0f;
        return std::pow(b, 0.4545455f);
    }

    uint8_t ToByte(float value) { return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }

    ColorRGBA32 VertexColor(const ColorRGBAf& color, bool linear)
    {
        ColorRGBA32 bytes(ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a));
        if (!linear)
            return bytes;
        auto convert = [](uint8_t channel) { return ToByte(GammaToLinearSpace(float(channel) / 255.0f)); };
        return ColorRGBA32(convert(bytes.r), convert(bytes.g), convert(bytes.b), bytes.a);
    }
}

float FadeFlareBrightness(float brightness, bool visible, float fadeSpeed, float deltaTime)
{
    const float step = fadeSpeed * deltaTime;
    if (visible && brightness < 1.0f)
        return std::min(brightness + step, 1.0f);
    if (!visible && brightness > 0.0f)
        return std::max(brightness - step * 0.5f, 0.0f);
    return brightness;
}

bool IsFlareInView(const Vector3f& viewportPoint, bool directional, float far)
{
    const bool inside = viewportPoint.x > 0.0f && viewportPoint.x < 1.0f && viewportPoint.y > 0.0f && viewportPoint.y < 1.0f;
    return inside && (directional || viewportPoint.z < far);
}

Rectf FlareImageRect(int32_t layout, int32_t image, const Vector2f& halfTexel)
{
    float uLow = 0.0f, vLow = 0.0f, width = 1.0f, height = 1.0f;
    // Layout 1's first three images keep their lower edges exactly.
    bool keepLower = false;
    if (layout == FlareAsset::kLargeRestSmall || layout == FlareAsset::kMixedSizes)
    {
        if (image == 0)
        {
            height = 0.5f;
            keepLower = layout == FlareAsset::kMixedSizes;
        }
        else if (layout == FlareAsset::kLargeRestSmall)
        {
            const int32_t cell = image - 1;
            width = 0.5f;
            height = 0.25f;
            uLow = 0.5f * float(cell % 2);
            vLow = 0.5f + 0.25f * float(cell / 2);
        }
        else if (image <= 2)
        {
            width = 0.5f;
            height = 0.25f;
            vLow = image == 1 ? 0.5f : 0.75f;
            keepLower = true;
        }
        else
        {
            const int32_t cell = image - 3;
            width = 0.25f;
            height = 0.125f;
            uLow = 0.5f + 0.25f * float(cell % 2);
            vLow = 0.5f + 0.125f * float(cell / 2);
        }
    }
    else
    {
        const int32_t columns = std::max(layout - 1, 1);
        width = height = 1.0f / float(columns);
        uLow = width * float(image % columns);
        vLow = height * float(image / columns);
    }
    float uHigh = uLow + width, vHigh = vLow + height;
    uHigh -= halfTexel.x;
    vHigh -= halfTexel.y;
    if (!keepLower)
    {
        uLow += halfTexel.x;
        vLow += halfTexel.y;
    }
    return Rectf(uLow, vLow, uHigh - uLow, vHigh - vLow);
}

void WriteFlareGeometry(const FlareDrawSource& flare, uint16_t firstVertex, FlareVertex* vertices, uint16_t* indices)
{
    using namespace FlareGeometryDetail;
    Vector3f view;
    if (flare.directional)
        view = flare.worldToCamera.MultiplyVector3x3(-flare.position * flare.near2);
    else
        view = flare.worldToCamera.MultiplyPoint3x4(flare.position);
    const Vector2f d(view.x, view.y);
    const float z = view.z;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    const Vector2f dir = length > kDirectionEpsilon ? Vector2f(d.x / length, d.y / length) : Vector2f(1.0f, 0.0f);
    float b = flare.brightness;
    if (flare.useFog)
    {
        const float fog = flare.fogDensity * z;
        b *= std::exp(-(fog * fog));
    }
    const float g = GammaBrightness(b);

    for (int32_t e = 0; e < flare.elementCount; ++e)
    {
        const FlareElement& element = flare.elements[e];
        const uint16_t base = uint16_t(firstVertex + e * 4);
        uint16_t* quad = indices + size_t(e) * 6;
        quad[0] = base;
        quad[1] = uint16_t(base + 1);
        quad[2] = uint16_t(base + 2);
        quad[3] = base;
        quad[4] = uint16_t(base + 2);
        quad[5] = uint16_t(base + 3);

        const Rectf cell = FlareImageRect(flare.textureLayout, element.imageIndex, flare.halfTexel);
        const float uLow = cell.x, uHigh = cell.x + cell.width, vLow = cell.y, vHigh = cell.y + cell.height;
        const float halfSize = element.size * z * (element.zoom ? b * kSizeScale : kSizeScale);
        const Vector2f a = element.rotate ? Vector2f(dir.x * halfSize * kRotatedScale, dir.y * halfSize * kRotatedScale) : Vector2f(halfSize, halfSize);

        ColorRGBAf color = element.color;
        if (element.useLightColor)
        {
            color = ColorRGBAf(color.r * flare.color.r, color.g * flare.color.g, color.b * flare.color.b, color.a * flare.color.a);
            if (element.fade)
                color = ColorRGBAf(color.r * g, color.g * g, color.b * g, color.a * g);
        }
        else
            color = ColorRGBAf(color.r * g, color.g * g, color.b * g, color.a * g);
        const ColorRGBA32 bytes = VertexColor(color, flare.linear);

        const float toCentre = 1.0f - element.position;
        const Vector3f centre(d.x * toCentre, d.y * toCentre, z);
        Vector3f corners[4];
        if (!flare.stereo)
        {
            corners[0] = centre - Vector3f(a.x, a.y, 0.0f);
            corners[1] = centre + Vector3f(a.y, -a.x, 0.0f);
            corners[2] = centre + Vector3f(a.x, a.y, 0.0f);
            corners[3] = centre + Vector3f(-a.y, a.x, 0.0f);
        }
        else
        {
            // World space, facing the camera; the eyes' own views stay in effect.
            const Vector3f worldCentre = flare.cameraToWorld.MultiplyPoint3x4(centre);
            Vector3f forward = flare.cameraPosition - worldCentre;
            const float distance = Magnitude(forward);
            forward = distance > kDirectionEpsilon ? forward / distance : Vector3f(0, 0, 1);
            Vector3f up = element.rotate ? Vector3f(0, 1, 0) : flare.cameraToWorld.MultiplyVector3x3(Vector3f(0, 1, 0));
            // The axes as the camera sees them, so the quad keeps the mono form's orientation.
            Vector3f right = Cross(forward, up);
            if (SqrMagnitude(right) < 1e-8f)
                right = Cross(forward, Vector3f(0, 0, 1));
            right = Normalize(right);
            up = Cross(right, forward);
            auto at = [&](float x, float y) { return worldCentre + right * x + up * y; };
            corners[0] = at(-a.x, -a.y);
            corners[1] = at(a.y, -a.x);
            corners[2] = at(a.x, a.y);
            corners[3] = at(-a.y, a.x);
        }
        FlareVertex* out = vertices + size_t(e) * 4;
        out[0] = FlareVertex{corners[0], bytes, uHigh, 1.0f - vLow};
        out[1] = FlareVertex{corners[1], bytes, uLow, 1.0f - vLow};
        out[2] = FlareVertex{corners[2], bytes, uLow, 1.0f - vHigh};
        out[3] = FlareVertex{corners[3], bytes, uHigh, 1.0f - vHigh};
    }
}
