/*
 * Evaluates the basis, accumulates light into the 27 coefficients, and packs them into the seven
 * vectors a shader receives. Everything that adds light works on top of the current contents, so a
 * new object has to go through SetZero first. Shader constants come either from a probe's
 * coefficients or from a property sheet laid over the defaults.
 */
#include "Runtime/Math/SphericalHarmonicsL2.h"

#include "Runtime/Math/Vector3.h"

#include <cstring>

const char* const kSphericalHarmonicsFieldNames[27] = {
    "sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]", "sh[ 9]",
    "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]", "sh[18]", "sh[19]",
    "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};

// The signs match those in EvaluateSHBasis, so in each product of basis and factor they cancel.
// The linear y term, for example, is (-0.48860252 y) * (-0.325735), which is positive for positive
// y.
const float kSHDirectionalNormalization[9] = {
    0.2820948f, -0.325735f, 0.325735f, -0.325735f, 0.2731371f, -0.2731371f, 0.07884789f, -0.2731371f, 0.13656855f};

const SHShaderConstants kDefaultSHShaderConstants = {{
    Vector4f(0.0f, 0.0f, 0.0f, 0.0f), Vector4f(0.0f, 0.0f, 0.0f, 0.0f), Vector4f(0.0f, 0.0f, 0.0f, 0.0f),
    Vector4f(0.0f, 0.0f, 0.0f, 0.0f), Vector4f(0.0f, 0.0f, 0.0f, 0.0f), Vector4f(0.0f, 0.0f, 0.0f, 0.0f),
    Vector4f(0.0f, 0.0f, 0.0f, 1.0f)}};

void SphericalHarmonicsL2::SetZero()
{
    for (float& c : m_Coefficients)
        c = 0.0f;
}

SphericalHarmonicsL2& SphericalHarmonicsL2::operator+=(const SphericalHarmonicsL2& other)
{
    for (int i = 0; i < kFloatCount; ++i)
        m_Coefficients[i] += other.m_Coefficients[i];
    return *this;
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL2& other, float weight)
{
    for (int i = 0; i < kFloatCount; ++i)
        m_Coefficients[i] += other.m_Coefficients[i] * weight;
}

// These are elements 0, 9 and 18 of the storage.
void SphericalHarmonicsL2::AddAmbient(float r, float g, float b)
{
    GetCoefficient(0, 0) += r;
    GetCoefficient(1, 0) += g;
    GetCoefficient(2, 0) += b;
}

// The direction must have unit length: it is not normalised here, and the linear and quadratic
// terms would grow with it.
void EvaluateSHBasis(const Vector3f& d, float basis[SphericalHarmonicsL2::kCoefficientCount])
{
    basis[0] = 0.2820948f * 1.0f;
    basis[1] = 0.48860252f * -d.y;
    basis[2] = 0.48860252f * d.z;
    basis[3] = 0.48860252f * -d.x;
    basis[4] = 1.0925485f * (d.x * d.y);
    basis[5] = 1.0925485f * -(d.y * d.z);
    basis[6] = 0.9461747f * (d.z * d.z - 1.0f / 3.0f);
    basis[7] = 1.0925485f * -(d.x * d.z);
    basis[8] = 0.54627424f * (d.x * d.x - d.y * d.y);
}

void SphericalHarmonicsL2::AddDirectionalLight(const Vector3f& d, float r, float g, float b)
{
    float basis[kCoefficientCount];
    EvaluateSHBasis(d, basis);
    // 16 pi / 17
    const float colour[kChannelCount] = {r * 2.956793f, g * 2.956793f, b * 2.956793f};
    for (int k = 0; k < kCoefficientCount; ++k)
    {
        // Computed once per coefficient and shared by the channels. For a channel of strength 1,
        // the constant term gains 0.2820948 * 0.2820948 * 2.956793 = 0.2353.
        const float normalized = basis[k] * kSHDirectionalNormalization[k];
        for (int c = 0; c < kChannelCount; ++c)
            GetCoefficient(c, k) += normalized * colour[c];
    }
}

SHShaderConstants SphericalHarmonicsL2::GetShaderConstants() const
{
    SHShaderConstants out;
    for (int c = 0; c < kChannelCount; ++c)
    {
        // Components follow x, y, z, hence the order 3, 1, 2. Coefficient 6 is split: its -1 part
        // joins the constant here and its 3 z^2 part goes into the quadratic vector, together c6 *
        // (3 z^2 - 1). With c0 = 1 and c6 = 7, this w is -6 and the other vector's z is 21.
        out.vectors[c] = Vector4f(GetCoefficient(c, 3), GetCoefficient(c, 1), GetCoefficient(c, 2), GetCoefficient(c, 0) - GetCoefficient(c, 6));
        out.vectors[3 + c] = Vector4f(GetCoefficient(c, 4), GetCoefficient(c, 5), 3.0f * GetCoefficient(c, 6), GetCoefficient(c, 7));
    }
    out.vectors[6] = Vector4f(GetCoefficient(0, 8), GetCoefficient(1, 8), GetCoefficient(2, 8), 1.0f);
    return out;
}

SHShaderConstants GetShaderConstantsFromProperties(const ShaderPropertySheetView* sheet)
{
    SHShaderConstants out = kDefaultSHShaderConstants;
    if (sheet == nullptr)
        return out;
    constexpr int32_t kBuiltinFlag = 0x40000000;
    constexpr int kFirstSHVector = 68;
    for (int i = sheet->vectorBegin; i < sheet->vectorEnd; ++i)
    {
        const int32_t name = sheet->names[i];
        if ((name & kBuiltinFlag) == 0)
            continue;
        // For example, 0x40000044 has the flag set and index 68, which selects vector 0. If a name
        // occurs twice, the later property wins.
        const int index = (name & 0x3FFFFFFF) - kFirstSHVector;
        if (index < 0 || index >= 7)
            continue;
        const size_t offset = sheet->offsets[i] & 0xFFFFFu;
        // Testing the offset first keeps the unsigned subtraction from wrapping. In an 80-byte
        // buffer, offset 64 still fits and 72 does not.
        if (offset > sheet->valueBytes || sheet->valueBytes - offset < sizeof(Vector4f))
            continue;
        std::memcpy(out.vectors[index].GetPtr(), sheet->values + offset, sizeof(Vector4f));
    }
    return out;
}
