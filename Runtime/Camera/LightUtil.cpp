/*
 * Turns a light's shared data into the values its shaders read. The light type decides how the
 * matrix columns, spot angle and attenuation are used, then colour and range are written for every
 * type, an unsupported one included. The caller's record is updated in place, so a field that a
 * type's branch leaves out keeps its earlier value.
 */
#include "Runtime/Camera/LightUtil.h"

#include "Runtime/Camera/LightShaderConstants.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/ColorSpaceConversion.h"

#define TRELM_LOG_SOURCE "./Runtime/Camera/LightUtil"

namespace LightUtilDetail
{
    // Elements are stored column by column, so column 3, the translation, starts at element 12.
    // The caller gives w: 1 for a point, 0 for a direction.
    Vector4f Column(const Matrix4x4f& m, int column, float w)
    {
        return Vector4f(m.m_Data[column * 4 + 0], m.m_Data[column * 4 + 1], m.m_Data[column * 4 + 2], w);
    }

    // A range of 10 gives 25 / 100 = 0.25.
    float QuadraticAttenuation(float range)
    {
        return 25.0f / (range * range);
    }
}

void PrecomputeLightShaderConstants(const SharedLightData& light, LightShaderConstants& constants)
{
    using namespace LightUtilDetail;
    constants.lightType = light.m_Type;
    const float range = light.GetRange();
    switch (light.m_Type)
    {
        case kLightSpot:
            constants.position = Column(light.m_LocalToWorld, 3, 1.0f);
            constants.spotDirection = Column(light.m_LocalToWorld, 2, 0.0f);
            constants.spotAngle = light.m_SpotAngle;
            constants.quadraticAttenuation = QuadraticAttenuation(range);
            break;
        case kLightDirectional:
            // A directional light has no place: the position slot carries its z axis, and w 0
            // marks it as a direction.
            constants.position = Column(light.m_LocalToWorld, 2, 0.0f);
            constants.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
            constants.quadraticAttenuation = 0.0f;
            constants.spotAngle = -1.0f;
            break;
        case kLightPoint:
            constants.position = Column(light.m_LocalToWorld, 3, 1.0f);
            constants.spotAngle = -1.0f;
            constants.quadraticAttenuation = QuadraticAttenuation(range);
            constants.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
            break;
        case kLightRectangle:
        case kLightDisc:
            constants.spotAngle = -1.0f;
            break;
        default:
            TRELM_ERROR_OBJECT(light.m_OwnerInstanceID, "Unsupported light type");
            break;
    }
    const ColorRGBAf& color = light.m_FinalColor;
    // The final colour is linear, so only gamma space converts it; alpha passes through unchanged
    // in both.
    if (GetActiveColorSpace() == ColorSpace::Gamma)
        constants.color = Vector4f(LinearToGammaSpace(color.r), LinearToGammaSpace(color.g), LinearToGammaSpace(color.b), color.a);
    else
        constants.color = Vector4f(color.r, color.g, color.b, color.a);
    constants.range = range;
}
