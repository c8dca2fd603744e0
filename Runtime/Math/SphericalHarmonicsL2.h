#pragma once
// Third-order (L2) spherical-harmonics lighting: nine coefficients per colour channel.
// Storage is channel-major: coefficient k (0-8) of channel c (0 red, 1 green, 2 blue) is
// element 9c + k. Basis order: constant; linear y, z, x; quadratic xy, yz, (z^2 - 1/3), xz,
// (x^2 - y^2). Plain value: the default constructor leaves the coefficients uninitialised.

#include "Runtime/Math/Vector4.h"

#include <cstddef>
#include <cstdint>

struct Vector3f;

// What the renderers upload for one probe, in this order: the linear-band vectors of red,
// green and blue; the quadratic-band vectors of red, green and blue; the last quadratic term.
struct SHShaderConstants
{
    Vector4f vectors[7];
};

// The stored field name of each float: two digits, a space before single ones ("sh[ 5]").
extern const char* const kSphericalHarmonicsFieldNames[27];

// Directional-light normalisation per coefficient.
extern const float kSHDirectionalNormalization[9];
// Six zero vectors and (0, 0, 0, 1): the constants of an empty probe.
extern const SHShaderConstants kDefaultSHShaderConstants;

// What GetShaderConstantsFromProperties reads of a shader property sheet: per property its
// name identifier (built-in properties have bit 30 set and their index in the low 30 bits) and
// its value offset (low 20 bits) into the value buffer; the vector (4-float) properties are
// the indices [vectorBegin, vectorEnd).
struct ShaderPropertySheetView
{
    const int32_t* names;
    const uint32_t* offsets;
    const uint8_t* values;
    size_t valueBytes;
    int vectorBegin;
    int vectorEnd;
};

class SphericalHarmonicsL2
{
public:
    enum { kCoefficientCount = 9, kChannelCount = 3, kFloatCount = 27 };

    static const char* GetTypeString() { return "SphericalHarmonicsL2"; }
    // Every transfer kind: 27 "float" fields in memory order. A checked read leaves the floats
    // whose fields the stored record lacks.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        for (int i = 0; i < kFloatCount; ++i)
            transfer.Transfer(m_Coefficients[i], kSphericalHarmonicsFieldNames[i]);
    }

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

// The nine basis values of a unit direction, in coefficient order.
void EvaluateSHBasis(const Vector3f& direction, float basis[SphericalHarmonicsL2::kCoefficientCount]);

// The defaults, with every built-in vector property 68-74 of the sheet (when given) replacing
// vector (index - 68). Values that would lie outside the value buffer are ignored.
SHShaderConstants GetShaderConstantsFromProperties(const ShaderPropertySheetView* sheet);

static_assert(sizeof(SphericalHarmonicsL2) == 27 * sizeof(float), "27 packed floats");
