#include "Tools/LitScene/LitSceneHalo.h"

#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Math/ColorSpaceConversion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace
{
    // In the camera's view (x right, y up, -z ahead): above the ground's far edge, left of
    // the centre, twice its size and more in front of the camera (no distance fade).
    const Vector3f kViewPosition(-1.3f, 1.7f, -6.0f);
    constexpr float kRange = 1.0f;
    constexpr float kCentreLift = 0.333f;
    constexpr int kFalloffSize = 64;

    typedef std::array<double, 3> Vec;
    Vec Sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
    Vec Cross(const Vec& a, const Vec& b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
    double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

    double Size() { return double(kLitSceneHaloStrength) * kRange; }
    double TanHalf() { return std::tan(double(GetLitSceneCamera().fieldOfView) * 0.5 * 3.14159265358979323846 / 180.0); }
    double Aspect() { return double(kLitSceneWidth) / double(kLitSceneHeight); }
    Vec Centre() { return {kViewPosition.x, kViewPosition.y, kViewPosition.z + kCentreLift * Size()}; }

    // Screen position (pixels from the lower left) of a view point.
    std::array<double, 2> Project(const Vec& p)
    {
        return {kLitSceneWidth * 0.5 * (1.0 + p[0] / -p[2] / (TanHalf() * Aspect())), kLitSceneHeight * 0.5 * (1.0 + p[1] / -p[2] / TanHalf())};
    }

    // The generated falloff's texel and its bilinear sample with clamped edges.
    double FalloffTexel(int x, int y)
    {
        x = std::clamp(x, 0, kFalloffSize - 1);
        y = std::clamp(y, 0, kFalloffSize - 1);
        const int half = kFalloffSize / 2;
        const float u = (float(x - half) + 0.5f) / float(half), v = (float(y - half) + 0.5f) / float(half);
        const float value = 1.0f - std::min(u * u + v * v, 1.0f);
        return double(int(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f)) / 255.0;
    }

    double Falloff(double u, double v)
    {
        const double x = u * kFalloffSize - 0.5, y = v * kFalloffSize - 0.5;
        const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        const double fx = x - x0, fy = y - y0;
        return (FalloffTexel(x0, y0) * (1 - fx) + FalloffTexel(x0 + 1, y0) * fx) * (1 - fy) +
               (FalloffTexel(x0, y0 + 1) * (1 - fx) + FalloffTexel(x0 + 1, y0 + 1) * fx) * fy;
    }

    // The uv where the pixel centre's ray meets the halo's fan; false when it misses.
    bool HaloUV(int px, int py, double& u, double& v)
    {
        const Vec ray = {(2.0 * (px + 0.5) / kLitSceneWidth - 1.0) * TanHalf() * Aspect(), (2.0 * (py + 0.5) / kLitSceneHeight - 1.0) * TanHalf(), -1.0};
        const double s = Size();
        const Vec origin = {kViewPosition.x, kViewPosition.y, kViewPosition.z};
        static const double ring[9][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
        static const double ringUV[9][2] = {{0, 0.5}, {0, 0}, {0.5, 0}, {1, 0}, {1, 0.5}, {1, 1}, {0.5, 1}, {0, 1}, {0, 0.5}};
        const Vec c = Centre();
        for (int k = 0; k < 8; ++k)
        {
            const Vec a = {origin[0] + ring[k][0] * s, origin[1] + ring[k][1] * s, origin[2]};
            const Vec b = {origin[0] + ring[k + 1][0] * s, origin[1] + ring[k + 1][1] * s, origin[2]};
            // Moller-Trumbore from the eye at the origin.
            const Vec e1 = Sub(c, a), e2 = Sub(b, a);
            const Vec p = Cross(ray, e2);
            const double det = Dot(e1, p);
            if (std::fabs(det) < 1e-12)
                continue;
            const Vec t = Sub(Vec{0, 0, 0}, a);
            const double wc = Dot(t, p) / det;
            const Vec q = Cross(t, e1);
            const double wb = Dot(ray, q) / det;
            if (wc < 0 || wb < 0 || wc + wb > 1)
                continue;
            const double wa = 1 - wc - wb;
            u = wa * ringUV[k][0] + wc * 0.5 + wb * ringUV[k + 1][0];
            v = wa * ringUV[k][1] + wc * 0.5 + wb * ringUV[k + 1][1];
            return true;
        }
        return false;
    }

    uint8_t Byte(double value) { return uint8_t(std::clamp(int(std::floor(value * 255.0 + 0.5)), 0, 255)); }
}

const LitSceneLight& GetLitSceneHaloLight()
{
    // The view position back in the world through the camera's turn and place.
    static const LitSceneLight light = [] {
        const LitSceneCamera& camera = GetLitSceneCamera();
        const Quaternionf& r = camera.rotation;
        const Vector3f local(kViewPosition.x, kViewPosition.y, -kViewPosition.z);
        // q v q*, for the unit quaternion.
        const Vector3f u(r.x, r.y, r.z);
        const Vector3f t = Cross(u, local) * 2.0f;
        const Vector3f world = camera.position + local + t * r.w + Cross(u, t);
        return LitSceneLight{ "Halo Lamp", kLightPoint, world, Quaternionf::identity, ColorRGBAf(1.0f, 0.8f, 0.4f, 1.0f), 1.0f, kRange, 30.0f, 2, 0u };
    }();
    return light;
}

bool IsUnderLitSceneHalo(int x, int y)
{
    const double s = Size();
    const std::array<double, 2> low = Project({kViewPosition.x - s, kViewPosition.y - s, kViewPosition.z});
    const std::array<double, 2> high = Project({kViewPosition.x + s, kViewPosition.y + s, kViewPosition.z});
    return x >= low[0] - 4 && x <= high[0] + 4 && y >= low[1] - 4 && y <= high[1] + 4;
}

std::vector<KitProbe> LitSceneHaloProbes(const std::vector<int>& litFrames, const std::vector<int>& switchedOffFrames)
{
    const LitSceneLight& light = GetLitSceneHaloLight();
    const ColorRGBAf& background = GetLitSceneCamera().background;
    // The light's colour (intensity 1) times the gamma of the strength, as bytes.
    const float scale = LinearToGammaSpace(kLitSceneHaloStrength);
    const ColorRGBA32 halo = ToColorRGBA32(ColorRGBAf(light.color.r * scale, light.color.g * scale, light.color.b * scale, light.color.a * scale));
    const ColorRGBA32 back = ToColorRGBA32(background);
    const std::array<double, 2> centre = Project(Centre());
    const double radius = Project({kViewPosition.x + Size(), kViewPosition.y, kViewPosition.z})[0] - centre[0];
    std::vector<KitProbe> probes;
    for (double along : {0.0, 0.25, 0.5, 0.75})
        for (int axis = 0; axis < 2; ++axis)
        {
            if (along == 0.0 && axis == 1)
                continue;
            const int x = int(std::floor(centre[0] + (axis == 0 ? along * radius : 0.0)));
            const int y = int(std::floor(centre[1] - (axis == 1 ? along * radius : 0.0)));
            double u = 0.5, v = 0.5;
            const double value = HaloUV(x, y, u, v) ? Falloff(u, v) : 0.0;
            const std::string where = std::to_string(x) + ", " + std::to_string(y);
            const auto add = [](uint8_t b, uint8_t h, double f) { return Byte(b / 255.0 + h / 255.0 * f); };
            for (int frame : litFrames)
                probes.push_back(KitProbe{frame, x, y, add(back.r, halo.r, value), add(back.g, halo.g, value), add(back.b, halo.b, value), 255, 3,
                                          "the halo at pixel " + where + " (falloff " + std::to_string(value) + ")"});
            for (int frame : switchedOffFrames)
                probes.push_back(KitProbe{frame, x, y, back.r, back.g, back.b, 255, 3, "the background where the halo was, at pixel " + where});
        }
    return probes;
}
