#pragma once
// Third-order (L2) spherical-harmonics lighting: nine coefficients per colour channel.
// Storage is channel-major: coefficient k (0-8) of channel c (0 red, 1 green, 2 blue) is
// element 9c + k. Basis order: constant; linear y, z, x; quadratic xy, yz, (z^2 - 1/3), xz,
// (x^2 - y^2). Plain value: the default constructor leaves the coefficients uninitialised.

#include "Runtime/Math/Vector4.h"

struct Vector3f;

// What the renderers upload for one probe, in this order: the linear-band vectors of red,
// green and blue; the quadratic-band vectors of red, green and blue; the last quadratic term.
struct SHShaderConstants
{
    Vector4f vectors[7];
};

// Directional-light normalisation per coefficient.
extern const float kSHDirectionalNormalization[9];
// Six zero vectors and (0, 0, 0, 1): the constants of an empty probe.
extern const SHShaderConstants kDefaultSHShaderConstants;

class SphericalHarmonicsL2
{
public:
    enum { kCoefficientCount = 9, kChannelCount = 3, kFloatCount = 27 };

    float& GetCoefficient(int channel, int k) { return m_Coefficients[channel * kCoefficientCount + k]; }
    float GetCoefficient(int channel, int k) const { return m_Coefficients[channel * kCoefficientCount + k]; }
    float* GetPtr() { return m_Coefficients; }
    const float* GetPtr() const { return m_Coefficients; }

    void SetZero();
    SphericalHarmonicsL2& operator+=(const SphericalHarmonicsL2& other);
    // this += other * weight, element-wise.
    void AddWeighted(const SphericalHarmonicsL2& other, float weight);
    // Adds the colour to the constant terms as it is (no basis factor).
    void AddAmbient(float r, float g, float b);
    // A light arriving along the unit direction, with colour (r, g, b), scaled by 16 pi / 17.
    void AddDirectionalLight(const Vector3f& direction, float r, float g, float b);

    SHShaderConstants GetShaderConstants() const;

private:
    float m_Coefficients[kFloatCount];
};

static_assert(sizeof(SphericalHarmonicsL2) == 27 * sizeof(float), "27 packed floats");
