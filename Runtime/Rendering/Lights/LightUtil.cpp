/*
 * Turns a light's shared data into what shaders read: built-in vectors, matrices, keywords and
 * textures on the device and the pass context. PrecomputeLightShaderConstants reduces a light to
 * position, colour, range and spot values, and the later setup functions read those from the
 * light's m_ShaderConstants, so they must be filled first. For each object,
 * BuildForwardLightsBlock sorts its lights into main, additional, vertex and spherical-harmonics
 * lights and appends a packed block to a byte buffer. SetupForwardBaseLights or
 * SetupVertexLightsFromBlock later reads that block back and uploads it, while
 * SetupForwardAddLight uploads a single light. The remaining functions answer queries on falloff,
 * bake and probe modes, and set scissor rectangles.
 */
#include "Runtime/Rendering/Lights/LightUtil.h"

#include "Runtime/Rendering/Lights/ActiveLight.h"
#include "Runtime/Rendering/Culling/PerObjectLightCulling.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Rendering/Loops/ForwardLightsBlock.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Lights/LightShaderConstants.h"
#include "Runtime/Rendering/Probes/ProbeSamplingContext.h"
#include "Runtime/Rendering/RenderNodes/RenderNode.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/RectInt.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#define TRELM_LOG_SOURCE "./Runtime/Camera/LightUtil"

namespace LightUtilDetail
{
    // The built-in keywords' bits.
    constexpr int kKeywordSpot = 0;
    constexpr int kKeywordDirectional = 1;
    constexpr int kKeywordDirectionalCookie = 2;
    constexpr int kKeywordPoint = 3;
    constexpr int kKeywordPointCookie = 4;
    constexpr int kKeywordVertexLightOn = 21;
    constexpr uint32_t kBuiltinVectorName = 0x40000000u;

    // These bits share one byte with the light probe mode, which occupies bits 2 to 4 and is read
    // as (flags >> 2) & 7. A flags value of 0x14, for example, means mode 5 with none of these
    // bits set. A new flag must stay clear of those three bits.
    constexpr uint8_t kDropUnslottedLights = 1u << 0;
    constexpr uint8_t kVertexLit = 1u << 1;
    constexpr uint8_t kNoAdditionalLights = 1u << 5;
    constexpr uint8_t kIgnoreObjectLights = 1u << 6;
    // Four, because the base pass packs one light into each component of its X, Y, Z and
    // attenuation vectors. The vertex-lit path uses a separate vector per light instead, and its
    // limit of eight must match the array sizes in Builtins.
    constexpr int kMaxVertexLights = 4;
    constexpr int kMaxVertexLitLights = 8;
    // Importances further apart than this belong to different render modes: no fade between.
    constexpr float kFadeGap = 1000.0f;

    // Reads three floats of one column from column-major storage. The caller picks w: 1 makes the
    // result a point, which translation affects, and 0 a direction, which it doesn't.
    Vector4f Column(const Matrix4x4f& m, int column, float w)
    {
        return Vector4f(m.m_Data[column * 4 + 0], m.m_Data[column * 4 + 1], m.m_Data[column * 4 + 2], w);
    }

    // Gives the factor k in 1 / (1 + k * d * d). A range of 10 gives 0.25, so at distance 10 the
    // light is down to 1 / 26. The range must not be zero, since it is divided by.
    float QuadraticAttenuation(float range)
    {
        return 25.0f / (range * range);
    }

    // The built-in parameters written here, found once.
    struct Builtins
    {
        int worldSpaceLightPos0 = BuiltinVectorParamIndex("_WorldSpaceLightPos0");
        int lightColor0 = BuiltinVectorParamIndex("_LightColor0");
        int lightPosX = BuiltinVectorParamIndex("trelm_4LightPosX0");
        int lightPosY = BuiltinVectorParamIndex("trelm_4LightPosY0");
        int lightPosZ = BuiltinVectorParamIndex("trelm_4LightPosZ0");
        int lightAtten = BuiltinVectorParamIndex("trelm_4LightAtten0");
        int lightColor[8];
        int lightPosition[8];
        int spotDirection[8];
        int lightAttenuation[8];
        int vertexLightParams = BuiltinVectorParamIndex("trelm_VertexLightParams");
        int probesOcclusion = BuiltinVectorParamIndex("trelm_ProbesOcclusion");
        int sh[7] = { BuiltinVectorParamIndex("trelm_SHAr"), BuiltinVectorParamIndex("trelm_SHAg"), BuiltinVectorParamIndex("trelm_SHAb"), BuiltinVectorParamIndex("trelm_SHBr"),
                      BuiltinVectorParamIndex("trelm_SHBg"), BuiltinVectorParamIndex("trelm_SHBb"), BuiltinVectorParamIndex("trelm_SHC") };
        int worldToLight = BuiltinMatrixParamIndex("trelm_WorldToLight");
        int matrixV = BuiltinMatrixParamIndex("trelm_MatrixV");
        int32_t lightTexture0 = GetPropertyId("_LightTexture0");

        Builtins()
        {
            // The longest name built here has 20 characters, so 32 bytes leave room for the
            // terminator. Longer prefixes would be cut by snprintf and then looked up under the
            // wrong name.
            char name[32];
            for (int i = 0; i < 8; ++i)
            {
                snprintf(name, sizeof(name), "trelm_LightColor%d", i);
                lightColor[i] = BuiltinVectorParamIndex(name);
                snprintf(name, sizeof(name), "trelm_LightPosition%d", i);
                lightPosition[i] = BuiltinVectorParamIndex(name);
                snprintf(name, sizeof(name), "trelm_SpotDirection%d", i);
                spotDirection[i] = BuiltinVectorParamIndex(name);
                snprintf(name, sizeof(name), "trelm_LightAtten%d", i);
                lightAttenuation[i] = BuiltinVectorParamIndex(name);
            }
        }
    };

    // The static is built on the first call rather than at program load, so the name lookups don't
    // run during static initialisation. Later calls return the same object.
    const Builtins& GetBuiltins()
    {
        static const Builtins s_Builtins;
        return s_Builtins;
    }

    Matrix4x4f Scale(float x, float y, float z)
    {
        Matrix4x4f m;
        m.SetScale(Vector3f(x, y, z));
        return m;
    }

    Vector4f Times(const Vector4f& v, float s)
    {
        return Vector4f(v.x * s, v.y * s, v.z * s, v.w * s);
    }

    // Uses only the 3x3 part of the view matrix, because a direction must turn with the camera but
    // not move with it.
    Vector3f RotateByView(const Matrix4x4f& view, const Vector4f& direction)
    {
        return view.MultiplyVector3x3(Vector3f(direction.x, direction.y, direction.z));
    }

    // The fade between list entries k - 1 and k + 1 around k; false (fade 1) at the ends and
    // across a render-mode gap.
    bool FadeAt(const ObjectLight* list, int count, int k, float& fade)
    {
        fade = 1.0f;
        if (k <= 0 || k >= count - 1)
            return false;
        // The list has to be in descending order of importance, or the gap turns negative and the
        // clamp hides it. The negated test below also rejects a NaN gap.
        const float gap = list[k - 1].importance - list[k + 1].importance;
        if (!(gap < kFadeGap))
            return false;
        // With importances 5, 3 and 1 the gap is 4 and the fade about 0.5: the entry sits halfway
        // between its neighbours. As its importance drops to that of the next entry, the fade
        // reaches 0, so the two can swap places without a visible jump. The added 0.001 prevents a
        // division by zero when all three are equal.
        fade = std::clamp((list[k].importance - list[k + 1].importance) / (gap + 0.001f), 0.0f, 1.0f);
        return true;
    }

    // A NaN fails the comparison and becomes 0, which std::clamp would not ensure.
    float Clamp01(float value)
    {
        return value >= 0.0f ? std::min(value, 1.0f) : 0.0f;
    }
}


// --- Constants -------------------------------------------------------------------------------------

void PrecomputeLightShaderConstants(const SharedLightData& light, LightShaderConstants& constants)
{
    using namespace LightUtilDetail;
    // The type is stored with the constants because SetupVertexLights receives only these and has
    // to tell directional lights from the others.
    constants.lightType = light.m_Type;
    const float range = light.GetRange();
    switch (light.m_Type)
    {
        case kLightSpot:
            constants.position = Column(light.m_LocalToWorld, 3, 1.0f);
            // Column 2 is the light's forward axis in world space; w is 0 because it is a
            // direction.
            constants.spotDirection = Column(light.m_LocalToWorld, 2, 0.0f);
            constants.spotAngle = light.m_SpotAngle;
            constants.quadraticAttenuation = QuadraticAttenuation(range);
            break;
        case kLightDirectional:
            // A directional light has no place, so its forward axis goes into position with w = 0.
            // It points away from the light, which is why the functions that upload it or add it
            // to the harmonics negate it first.
            constants.position = Column(light.m_LocalToWorld, 2, 0.0f);
            constants.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
            constants.quadraticAttenuation = 0.0f;
            // Minus one marks a light without a cone; SetupVertexLights treats only angles above
            // zero as spots.
            constants.spotAngle = -1.0f;
            break;
        case kLightPoint:
            constants.position = Column(light.m_LocalToWorld, 3, 1.0f);
            constants.spotAngle = -1.0f;
            constants.quadraticAttenuation = QuadraticAttenuation(range);
            constants.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
            break;
        case kLightRectangle:
        // Area lights get type, spot angle, colour and range here. Position, spot direction and
        // quadratic attenuation keep the values the caller's struct already held.
        case kLightDisc:
            constants.spotAngle = -1.0f;
            break;
        default:
            TRELM_ERROR_OBJECT(light.m_OwnerInstanceID, "Unsupported light type");
            break;
    }
    const ColorRGBAf& color = light.m_FinalColor;
    // m_FinalColor is linear. In gamma space its three colour channels are converted once here, so
    // the upload functions can scale and send the colour as it is; alpha is never converted.
    if (GetActiveColorSpace() == ColorSpace::Gamma)
        constants.color = Vector4f(LinearToGammaSpace(color.r), LinearToGammaSpace(color.g), LinearToGammaSpace(color.b), color.a);
    else
        constants.color = Vector4f(color.r, color.g, color.b, color.a);
    constants.range = range;
}

// --- Falloff ---------------------------------------------------------------------------------------

float LightFalloff(float x)
{
    // The base curve doesn't reach zero at the edge of the range: at x = 1 it is still 1 / 26.
    // From 0.64 on it is multiplied by a ramp from 1 to 0 to close that gap. At x = 0.82 the curve
    // gives 1 / 21.5 and the ramp 0.5, so the result is about 0.023.
    const float attenuation = 1.0f / (1.0f + 25.0f * x);
    if (x < 0.64000005f)
        return attenuation;
    if (x > 1.0f)
        return 0.0f;
    return attenuation * (1.0f - (x - 0.64000005f) / 0.35999995f);
}

// Evaluates four lights at once, one per component, with squared distances in d and squared ranges
// in r. It has no fade at the edge as LightFalloff has: where d equals r the result is 1 / 26, not
// 0. Components of r must not be zero.
Vector4f LightAttenuationSquared(const Vector4f& d, const Vector4f& r)
{
    return Vector4f(1.0f / (1.0f + 25.0f * d.x / r.x), 1.0f / (1.0f + 25.0f * d.y / r.y), 1.0f / (1.0f + 25.0f * d.z / r.z),
                    1.0f / (1.0f + 25.0f * d.w / r.w));
}

// --- Queries ---------------------------------------------------------------------------------------

float GetRenderModeSortBias(int renderMode)
{
    // The step of 1000 matches kFadeGap: once a bias separates two neighbours by that much, FadeAt
    // sees them as belonging to different render modes. Values outside 0 to 2 get no bias.
    static const float kBias[3] = { 0.0f, 1000.0f, -1000.0f };
    return renderMode >= 0 && renderMode < 3 ? kBias[renderMode] : 0.0f;
}

// Rejects point and spot lights whose range, or cone angle for a spot, is too close to zero.
// Attenuation and the world-to-light matrix divide by the range, so such values would give huge or
// infinite results. Other types pass without a check.
bool IsLightRangeValid(const SharedLightData& light)
{
    if (light.m_Type == kLightPoint)
        return light.m_Range >= 1e-8f;
    if (light.m_Type == kLightSpot)
        return !(light.m_Range < 0.001f || light.m_SpotAngle < 0.001f);
    return true;
}

int GetLightBakeMode(const SharedLightData& light)
{
    // Disc lights return 2 whatever their baking output says; rectangle lights do so unless the
    // graphics settings exist and allow realtime area lights.
    if (light.m_Type == kLightDisc)
        return 2;
    const LightBakingOutput& output = light.m_BakingOutput;
    // The stored bake type counts only if the light has actually been baked; otherwise 4 stands
    // in, which leads to a result of 0 unless the rectangle case replaces it.
    int32_t bakeType = output.isBaked ? output.lightmapBakeType : 4;
    if (light.m_Type == kLightRectangle)
    {
        const GraphicsSettings* settings = GetGraphicsSettingsPtr();
        if (settings == nullptr || !settings->GetRealtimeAreaLights())
            bakeType = 2;
    }
    if (bakeType == 2)
        return 2;
    // Both conditions are needed for 1: a bake type of 1 with any other mixed lighting mode
    // returns 0.
    return bakeType == 1 && output.mixedLightingMode == 1 ? 1 : 0;
}

bool IsNonZero(int value)
{
    return value != 0;
}

// --- Keywords --------------------------------------------------------------------------------------

void SetLightKeywords(const SharedLightData& light, ShaderKeywordSet& keywords)
{
    using namespace LightUtilDetail;
    // The keyword set carries over from the previous light, so all five are cleared first.
    // Otherwise a point light drawn after a spot light would leave both variants enabled.
    for (int keyword : { kKeywordSpot, kKeywordDirectional, kKeywordDirectionalCookie, kKeywordPoint, kKeywordPointCookie })
        keywords.Disable(keyword);
    if (light.m_Type == kLightSpot)
        keywords.Enable(kKeywordSpot);
    else if (light.m_Type == kLightDirectional)
        keywords.Enable(light.m_HasCookie ? kKeywordDirectionalCookie : kKeywordDirectional);
    else if (light.m_Type == kLightPoint)
        keywords.Enable(light.m_HasCookie ? kKeywordPointCookie : kKeywordPoint);
}

// Writes out only for point lights, spot lights and directional lights with a cookie. In the other
// cases out stays untouched, so the caller must pass in a matrix that is already valid.
void ComputeWorldToLightMatrix(const SharedLightData& light, Matrix4x4f& out)
{
    using namespace LightUtilDetail;
    const Matrix4x4f& worldToLight = light.m_WorldToLocal;
    if (light.m_Type == kLightPoint)
    {
        // Dividing by the range makes the length of the light-space position the fraction of the
        // range covered: with range 10, a point 5 units away has length 0.5.
        const float s = 1.0f / light.m_Range;
        MultiplyMatrices4x4(Scale(s, s, s), worldToLight, out);
    }
    else if (light.m_Type == kLightDirectional)
    {
        if (!light.m_HasCookie)
            return;
        // Maps one cookie tile, centred on the light's axis, to texture coordinates 0 to 1. With a
        // cookie size of 10, light-space x = -5 becomes 0 and x = 5 becomes 1. Depth is scaled to
        // 0, as the cookie doesn't change along the light's direction.
        const float s = 1.0f / light.m_CookieSize;
        Matrix4x4f offset = Matrix4x4f::identity;
        offset.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        Matrix4x4f scaled;
        MultiplyMatrices4x4(Scale(s, s, 0.0f), worldToLight, scaled);
        MultiplyMatrices4x4(offset, scaled, out);
    }
    else if (light.m_Type == kLightSpot)
    {
        const float s = 1.0f / light.GetRange();
        Matrix4x4f projection = Matrix4x4f::identity;
        // Puts a multiple of depth into w, so the shader's divide by w gives the cone projection.
        // With a cotangent of 1, w is twice the scaled z, and a point where x equals z lands at
        // 0.5. Clearing element (3, 3) below removes the constant 1 that would otherwise be added
        // to w.
        projection.Get(3, 2) = 2.0f / light.m_SpotCotangent;
        projection.Get(3, 3) = 0.0f;
        Matrix4x4f scaled;
        MultiplyMatrices4x4(Scale(s, s, s), worldToLight, scaled);
        MultiplyMatrices4x4(projection, scaled, out);
    }
}

// --- Forward ---------------------------------------------------------------------------------------

void SetLightColorAndTexture(const SharedLightData& light, ShaderPassContext& context, Texture* cookie, Texture* spotTexture,
                             Texture* pointTexture, float scale)
{
    using namespace LightUtilDetail;
    const Builtins& builtins = GetBuiltins();
    // The colour is uploaded for any type; only the texture choice below depends on it, and types
    // other than spot, point and directional stop there.
    GetGfxDevice().SetBuiltinVector(builtins.lightColor0, Times(light.m_ShaderConstants.color, scale));
    Texture* attenuation = nullptr;
    if (light.m_Type == kLightSpot)
        attenuation = spotTexture;
    else if (light.m_Type == kLightPoint)
        attenuation = pointTexture;
    else if (light.m_Type != kLightDirectional)
        return;
    ShaderTexturePropertyName name;
    name.name = builtins.lightTexture0;
    // A cookie and an attenuation texture share one property, and the cookie wins. A directional
    // light without a cookie sets no texture, so the property keeps its earlier value.
    if (light.m_HasCookie)
        context.m_Properties.SetTextureWithDimension(name, cookie);
    else if (attenuation != nullptr)
        context.m_Properties.SetTextureWithDimension(name, attenuation);
}

void SetupForwardAddLight(const SharedLightData& light, ShaderPassContext& context, Texture* cookie, Texture* spotTexture,
                          Texture* pointTexture, float scale)
{
    using namespace LightUtilDetail;
    const Builtins& builtins = GetBuiltins();
    GfxDevice& device = GetGfxDevice();
    const Vector4f& position = light.m_ShaderConstants.position;
    if (light.m_Type == kLightDirectional)
        device.SetBuiltinVector(builtins.worldSpaceLightPos0, Vector4f(-position.x, -position.y, -position.z, 0.0f));
    else
        device.SetBuiltinVector(builtins.worldSpaceLightPos0, Vector4f(position.x, position.y, position.z, 1.0f));
    // Starts from the matrix the device already holds, because ComputeWorldToLightMatrix may leave
    // it unwritten. Uploading an uninitialised matrix would be the result otherwise.
    Matrix4x4f worldToLight = device.GetBuiltinState().matrices[builtins.worldToLight];
    ComputeWorldToLightMatrix(light, worldToLight);
    device.SetBuiltinMatrix(builtins.worldToLight, worldToLight);
    SetLightKeywords(light, context.m_Keywords);
    SetLightColorAndTexture(light, context, cookie, spotTexture, pointTexture, scale);
}

void SetupForwardBaseLights(const ForwardLightsBlock& block, ShaderPassContext& context, Texture* spotTexture, Texture* pointTexture)
{
    using namespace LightUtilDetail;
    const Builtins& builtins = GetBuiltins();
    GfxDevice& device = GetGfxDevice();
    // The block stores additional lights first and vertex lights after them, in both the reference
    // and the factor array. Both pointers skip the additional ones by the same count, so index i
    // means the same light in each.
    const ActiveLight* const* lights = block.GetLights() + block.additionalLightCount;
    const float* factors = block.GetLightFactors() + block.additionalLightCount;
    const int vertexCount = std::min(block.vertexLightCount, kMaxVertexLights);
    // Unused slots keep position 0 and attenuation 1, but the loop uploads black for them, so they
    // add no light.
    Vector4f x(0, 0, 0, 0), y(0, 0, 0, 0), z(0, 0, 0, 0), attenuation(1, 1, 1, 1);
    for (int i = 0; i < kMaxVertexLights; ++i)
    {
        Vector4f color(0.0f, 0.0f, 0.0f, 0.0f);
        if (i < vertexCount)
        {
            float weight = 1.0f;
            // Slot 0 gets what the pixel version of the light leaves over: a pixel fade of 0.75
            // gives a weight of 0.25. This test comes before the one for the last slot, so a lone
            // vertex light takes the pixel weight and not vertexFade.
            if (i == 0 && block.pixelFade != 1.0f)
                weight = 1.0f - block.pixelFade;
            else if (i == vertexCount - 1)
                weight = block.vertexFade;
            weight *= factors[i];
            const LightShaderConstants& constants = lights[i]->light->m_ShaderConstants;
            (&x.x)[i] = constants.position.x;
            (&y.x)[i] = constants.position.y;
            (&z.x)[i] = constants.position.z;
            (&attenuation.x)[i] = QuadraticAttenuation(constants.range);
            color = Times(constants.color, weight);
        }
        device.SetBuiltinVector(builtins.lightColor[i], color);
    }
    device.SetBuiltinVector(builtins.lightPosX, x);
    device.SetBuiltinVector(builtins.lightPosY, y);
    device.SetBuiltinVector(builtins.lightPosZ, z);
    device.SetBuiltinVector(builtins.lightAtten, attenuation);
    if (vertexCount > 0)
        context.m_Keywords.Enable(kKeywordVertexLightOn);
    else
        context.m_Keywords.Disable(kKeywordVertexLightOn);

    if (block.mainLight == nullptr)
    {
        // Without a main light the base pass still runs, so position and colour are zeroed;
        // otherwise the main light of the object drawn before would light this one too.
        device.SetBuiltinVector(builtins.worldSpaceLightPos0, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        device.SetBuiltinVector(builtins.lightColor0, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        return;
    }
    const SharedLightData& main = *block.mainLight->light;
    const Vector4f& forward = main.m_ShaderConstants.position;
    device.SetBuiltinVector(builtins.worldSpaceLightPos0, Vector4f(-forward.x, -forward.y, -forward.z, 0.0f));
    Matrix4x4f worldToLight = device.GetBuiltinState().matrices[builtins.worldToLight];
    ComputeWorldToLightMatrix(main, worldToLight);
    device.SetBuiltinMatrix(builtins.worldToLight, worldToLight);
    SetLightKeywords(main, context.m_Keywords);
    // A main light has no cookie (one with a cookie is never taken as the main light).
    SetLightColorAndTexture(main, context, nullptr, spotTexture, pointTexture, block.mainLightFactor);
}

void AddLightToSH(const AABB& bounds, const SharedLightData& light, SphericalHarmonicsL2& sh, float weight)
{
    const LightShaderConstants& constants = light.m_ShaderConstants;
    // Works with the unconverted m_FinalColor, not constants.color, so the harmonics are summed
    // from linear values even in gamma space.
    const ColorRGBAf& final = light.m_FinalColor;
    Vector3f direction;
    ColorRGBAf color = final;
    if (light.m_Type == kLightDirectional)
    {
        direction = Vector3f(-constants.position.x, -constants.position.y, -constants.position.z);
    }
    else
    {
        const Vector3f position(constants.position.x, constants.position.y, constants.position.z);
        const Vector3f toLight = position - bounds.GetCenter();
        const float lengthSquared = Dot(toLight, toLight);
        // A light at the very centre of the bounds has no direction; the zero vector avoids
        // dividing by a length of zero.
        direction = lengthSquared > 1e-30f ? toLight / std::sqrt(lengthSquared) : Vector3f(0.0f, 0.0f, 0.0f);
        const float rangeSquared = constants.range * constants.range;
        const Vector3f& extent = bounds.GetExtent();
        const float extentSquared = Dot(extent, extent);
        // The distance is never taken as less than the length of the extent, so a light inside a
        // large object doesn't light all of it at full strength. With range 10, squared extent 4
        // and the light at the centre, the attenuation is 1 / (1 + 25 * 4 / 100) = 0.5.
        const float distanceSquared = std::max(lengthSquared, extentSquared);
        float attenuation = 1.0f / (1.0f + 25.0f * distanceSquared / rangeSquared);
        // An object larger than the light's reach is lit only in part, so the light is weakened
        // once more by the ratio of the squares. A squared range of 100 against a squared extent
        // of 400 leaves a quarter.
        if (extentSquared > rangeSquared)
            attenuation *= rangeSquared / extentSquared;
        color = ColorRGBAf(final.r * attenuation, final.g * attenuation, final.b * attenuation, final.a * attenuation);
    }
    sh.AddDirectionalLight(direction, color.r * weight, color.g * weight, color.b * weight);
}

namespace LightUtilDetail
{
    // The block of an object that shares none (its main light, shareable and sampledProbes
    // worked out by the caller), appended. Apart from BuildForwardLightsBlock so that a shared
    // block, the answer for most objects of a 2-D scene, returns before this frame is set up.
    size_t AppendForwardLightsBlock(dynamic_array<uint8_t>& buffer, const ObjectLight* list, int count, const ActiveLights& activeLights,
                                    const RenderNode& node, const ShaderPropertySheet* properties, bool exclude,
                                    const ForwardLightSettings& settings, float occlusionOffset, ForwardLightsBlockReuse* reuse,
                                    const ActiveLight* mainLight, bool shareable, bool sampledProbes);
}

// Returns an offset into buffer, not a pointer, because growing the buffer can move its memory.
// The caller must pass list sorted by falling importance, since slots go to the first entries and
// the fades compare neighbours.
size_t BuildForwardLightsBlock(dynamic_array<uint8_t>& buffer, const ObjectLight* list, int count, const ActiveLights& activeLights,
                               const RenderNode& node, const ShaderPropertySheet* properties, bool exclude,
                               const ForwardLightSettings& settings, float occlusionOffset, ForwardLightsBlockReuse* reuse)
{
    using namespace LightUtilDetail;
    const uint8_t flags = settings.flags;
    const int probeMode = (flags >> 2) & 7;
    const ActiveLight* active = activeLights.lights.data();
    const bool vertexLit = (flags & kVertexLit) != 0;
    const ActiveLight* mainLight = nullptr;
    // Only entry 0 is considered as the shared main light, and only if its culling mask includes
    // the object's layer. Masking the layer with 31 keeps the shift within the 32 bits of the
    // mask.
    if (!vertexLit && activeLights.hasMainLight && !activeLights.lights.empty() && (active[0].cullingMask & (1u << (node.layer & 31))) != 0 &&
        active[0].hasCookie == 0)
        mainLight = &active[0];
    // Without lights of its own, custom probe values or light probes sampled at its place,
    // nothing of the object but its main light goes into the block.
    const bool sampledProbes = probeMode >= 2 && probeMode <= 4 && settings.probeContext != nullptr && (settings.probeContext->flags & 1) != 0;
    const bool shareable = reuse != nullptr && probeMode != 5 && !sampledProbes && (count == 0 || (!vertexLit && (flags & kIgnoreObjectLights) != 0));
    // An offset of ~0 means no block has been stored yet. The main light is compared as well
    // because the layer test can accept it for one object and refuse it for the next.
    if (shareable && reuse->offset != ~size_t(0) && reuse->flags == flags && reuse->mainLight == mainLight)
        return reuse->offset;
    return AppendForwardLightsBlock(buffer, list, count, activeLights, node, properties, exclude, settings, occlusionOffset, reuse, mainLight, shareable,
                                    sampledProbes);
}

size_t LightUtilDetail::AppendForwardLightsBlock(dynamic_array<uint8_t>& buffer, const ObjectLight* list, int count, const ActiveLights& activeLights,
                                                 const RenderNode& node, const ShaderPropertySheet* properties, bool exclude,
                                                 const ForwardLightSettings& settings, float occlusionOffset, ForwardLightsBlockReuse* reuse,
                                                 const ActiveLight* mainLight, bool shareable, bool sampledProbes)
{
    const uint8_t flags = settings.flags;
    const int probeMode = (flags >> 2) & 7;
    const ActiveLight* active = activeLights.lights.data();
    const bool vertexLit = (flags & kVertexLit) != 0;

    // 1. Lights kept only for being near the view leave objects that ask so.
    dynamic_array<ObjectLight> filtered(kMemTempAlloc);
    if ((flags & kVertexLit) == 0 && exclude)
    {
        for (int k = 0; k < count; ++k)
            if (active[list[k].activeLightIndex].offScreen == 0)
                filtered.push_back(list[k]);
        // From here list points into filtered, which is why filtered is declared at function
        // scope. The indices kept in additional, vertex and pixelCut refer to this shortened list
        // and are used until the references are gathered.
        list = filtered.data();
        count = int(filtered.size());
    }

    // 2.-7. The header, the references and their factors, gathered before the append.
    ForwardLightsBlock header;
    // Clears padding as well as fields, so the bytes later copied into the buffer are all defined.
    // It also leaves mainLight null for the vertex-lit case, which never assigns it.
    std::memset(&header, 0, sizeof(header));
    header.lightProbeMode = probeMode;
    header.mainLightFactor = 1.0f;
    header.pixelFade = 1.0f;
    header.vertexFade = 1.0f;
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    dynamic_array<int32_t> additional(kMemTempAlloc), vertex(kMemTempAlloc);

    if (vertexLit)
    {
        // Vertex-lit objects take the first eight lights as they come, with no main light, no
        // fades and nothing moved into the harmonics.
        for (int k = 0; k < std::min(count, kMaxVertexLitLights); ++k)
            vertex.push_back(k);
    }
    else
    {
        header.mainLight = mainLight;
        if ((probeMode == 0 || probeMode == 1) && settings.probeContext != nullptr)
            sh = settings.probeContext->ambientProbe;
        // Emptying the list here skips the sorting loop, while the main light and the ambient
        // probe above still apply.
        if ((flags & kIgnoreObjectLights) != 0)
            count = 0;
        int pixelCut = -1;
        for (int k = 0; k < count; ++k)
        {
            const ActiveLight& light = active[list[k].activeLightIndex];
            // The main light is drawn by the base pass, once.
            if (&light == header.mainLight)
                continue;
            const int32_t mode = light.renderMode;
            // If entry 0 didn't qualify, the first directional light in the list that has no
            // cookie and isn't of mode 2 becomes the main light. It is tested before the
            // additional lights so that it uses up none of their slots.
            if (header.mainLight == nullptr && mode != 2 && light.type == kLightDirectional && light.hasCookie == 0)
            {
                header.mainLight = &light;
            }
            else if ((flags & kNoAdditionalLights) == 0 && (mode == 1 || (mode != 2 && int(additional.size()) < settings.maxAdditionalLights)))
            {
                // Mode 1 lights get in even beyond the limit, mode 2 lights never do, and the
                // others do while slots remain. With a limit of 2 and modes 1, 1, 1, 0, three
                // lights become additional and the fourth goes on to the vertex lights.
                additional.push_back(k);
                // Remembers the light that took the last slot, as it is the one that may lose it
                // next. It stays -1 if a mode 1 light filled the slot, because such a light isn't
                // subject to the limit and needs no fade.
                if (int(additional.size()) == settings.maxAdditionalLights && mode != 1)
                    pixelCut = k;
            }
            else if ((flags & kDropUnslottedLights) == 0)
            {
                // Vertex slots hold positions, which a directional light lacks, so it goes into
                // the harmonics, as does any light left once the four slots are taken.
                if (light.type == kLightDirectional || int(vertex.size()) == kMaxVertexLights)
                    AddLightToSH(node.worldAABB, *light.light, sh, 1.0f);
                else
                    vertex.push_back(k);
            }
        }

        // 6. Fades, hiding the switch between classes.
        if ((flags & kIgnoreObjectLights) == 0)
        {
            // Both counts are taken before the insertion below changes vertex, because the
            // position of the last vertex light is worked out from the original split.
            const int additionalBefore = int(additional.size());
            const int vertexBefore = int(vertex.size());
            bool insertedIntoFull = false;
            float fade = 1.0f;
            if (pixelCut >= 0 && FadeAt(list, count, pixelCut, fade))
            {
                header.pixelFade = fade;
                if ((flags & kDropUnslottedLights) == 0)
                {
                    const ActiveLight& cut = active[list[pixelCut].activeLightIndex];
                    if (cut.type == kLightDirectional)
                    {
                        // The cut light can't become a vertex light, so the part its pixel version
                        // loses is added to the harmonics: a fade of 0.7 puts 0.3 of it there.
                        AddLightToSH(node.worldAABB, *cut.light, sh, 1.0f - fade);
                    }
                    else
                    {
                        // Drawn both ways: the last pixel light fades into the first vertex light.
                        insertedIntoFull = vertexBefore == kMaxVertexLights;
                        // It must go to the front, because SetupForwardBaseLights gives the weight
                        // 1 - pixelFade to slot 0. If that makes five lights, the last and least
                        // important one is dropped.
                        vertex.insert(vertex.begin(), pixelCut);
                        if (int(vertex.size()) > kMaxVertexLights)
                            vertex.pop_back();
                    }
                }
            }
            if (vertexBefore > 0)
            {
                int position = additionalBefore + vertexBefore - 1;
                // With two additional and four vertex lights the last vertex light is entry 5.
                // When the insertion has pushed that one out, entry 4 is now last and has to carry
                // the fade.
                if (insertedIntoFull)
                    --position;
                FadeAt(list, count, position, header.vertexFade);
            }
        }
    }
    header.additionalLightCount = int32_t(additional.size());
    header.vertexLightCount = int32_t(vertex.size());

    // 8. The light probes at the object's place (modes 2 to 4).
    if (sampledProbes)
    {
        SphericalHarmonicsL2 probes;
        InterpolateProbeSH(*settings.probeContext, node.lightProbeCoordinates, probeMode, probes);
        sh += probes;
    }

    // 9. The harmonics: custom probe values come from the object's sheet, where it sets them.
    const Builtins& builtins = GetBuiltins();
    if (probeMode == 5)
    {
        // Starts from the defaults, so a vector the sheet doesn't set keeps its default value
        // instead of zero. The sheet's entries are found by the built-in vector's index combined
        // with kBuiltinVectorName.
        header.sh = kDefaultSHShaderConstants;
        if (properties != nullptr)
            for (int i = 0; i < 7; ++i)
            {
                const int32_t entry = properties->FindEntry(int32_t(kBuiltinVectorName | uint32_t(builtins.sh[i])), kShaderPropVector);
                if (entry >= 0)
                    header.sh.vectors[i] = properties->GetVector(entry);
            }
    }
    else
    {
        header.sh = sh.GetShaderConstants();
    }

    // 10. The factors: the probe occlusion of custom values, else that of the light probes at
    // the object's place, else 1.
    const int total = header.additionalLightCount + header.vertexLightCount;
    dynamic_array<const ActiveLight*> references(kMemTempAlloc);
    dynamic_array<float> factors(kMemTempAlloc);
    // Additional lights must come before vertex lights: readers find the vertex lights by skipping
    // additionalLightCount entries.
    for (int32_t k : additional)
        references.push_back(&active[list[k].activeLightIndex]);
    for (int32_t k : vertex)
        references.push_back(&active[list[k].activeLightIndex]);
    // These ones remain if neither occlusion source below applies, and then occlusionOffset isn't
    // applied either.
    factors.resize_initialized(size_t(total), 1.0f);
    const int32_t occlusionEntry = probeMode == 5 && properties != nullptr
        ? properties->FindEntry(int32_t(kBuiltinVectorName | uint32_t(builtins.probesOcclusion)), kShaderPropVector) : -1;
    if (occlusionEntry >= 0)
    {
        const Vector4f occlusion = properties->GetVector(occlusionEntry);
        const auto factorOf = [&](const ActiveLight* light) {
            const int32_t channel = light != nullptr ? light->bakingOutput.occlusionMaskChannel : -1;
            // A light without a channel from 0 to 3, or a missing main light, counts as unoccluded
            // before the offset. A channel value of 0.8 with an offset of 0.1 gives 0.9, while no
            // channel with an offset of 0.5 is clamped to 1.
            const float value = channel >= 0 && channel < 4 ? (&occlusion.x)[channel] : 1.0f;
            return Clamp01(value + occlusionOffset);
        };
        header.mainLightFactor = factorOf(header.mainLight);
        for (int i = 0; i < total; ++i)
            factors[size_t(i)] = factorOf(references[size_t(i)]);
    }
    else if (probeMode >= 2 && probeMode != 5 && settings.probeContext != nullptr && (settings.probeContext->flags & 2) != 0)
    {
        const auto factorOf = [&](const ActiveLight* light) {
            const int32_t index = light != nullptr ? light->bakingOutput.probeOcclusionLightIndex : -1;
            return Clamp01(GetProbeOcclusion(*settings.probeContext, node.lightProbeCoordinates, index) + occlusionOffset);
        };
        header.mainLightFactor = factorOf(header.mainLight);
        for (int i = 0; i < total; ++i)
            factors[size_t(i)] = factorOf(references[size_t(i)]);
    }

    // The block, padded so the next one's references stay aligned.
    const size_t offset = buffer.size();
    // Pointers are placed before floats so that they follow the header directly and stay aligned
    // whatever the light count. The size is rounded up to a multiple of 16, so 100 bytes would
    // take 112.
    const size_t bytes = sizeof(ForwardLightsBlock) + size_t(total) * (sizeof(const ActiveLight*) + sizeof(float));
    buffer.resize_uninitialized(offset + ((bytes + 15) & ~size_t(15)));
    uint8_t* at = buffer.data() + offset;
    // The new bytes are uninitialised until these copies. The address is taken after the resize,
    // because a pointer from before it could refer to memory already released.
    std::memcpy(at, &header, sizeof(header));
    // A block without lights has no arrays to copy (their data may be null).
    if (total > 0)
    {
        std::memcpy(at + sizeof(header), references.data(), size_t(total) * sizeof(const ActiveLight*));
        std::memcpy(at + sizeof(header) + size_t(total) * sizeof(const ActiveLight*), factors.data(), size_t(total) * sizeof(float));
    }
    // Stores the main light passed in by the caller, the same value BuildForwardLightsBlock
    // compares for the next object.
    if (shareable)
        *reuse = ForwardLightsBlockReuse{ offset, flags, mainLight };
    return offset;
}

void SetupVertexLights(int count, const LightShaderConstants* lights, ShaderKeywordSet& keywords)
{
    using namespace LightUtilDetail;
    const Builtins& builtins = GetBuiltins();
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f view = device.GetBuiltinState().matrices[builtins.matrixV];
    count = std::clamp(count, 0, kMaxVertexLitLights);
    bool anySpot = false, anyLocal = false;
    for (int i = 0; i < count; ++i)
    {
        const LightShaderConstants& light = lights[i];
        device.SetBuiltinVector(builtins.lightColor[i], light.color);
        const bool directional = light.lightType == kLightDirectional;
        if (directional)
        {
            // Vertex lighting works in view space, so directions and positions are transformed
            // here. The direction is negated to point towards the light, and w = 0 tells it apart
            // from the positions, which have w = 1.
            const Vector3f direction = RotateByView(view, light.position);
            device.SetBuiltinVector(builtins.lightPosition[i], Vector4f(-direction.x, -direction.y, -direction.z, 0.0f));
        }
        else
        {
            const Vector3f position = view.MultiplyPoint3x4(Vector3f(light.position.x, light.position.y, light.position.z));
            device.SetBuiltinVector(builtins.lightPosition[i], Vector4f(position.x, position.y, position.z, 1.0f));
            anyLocal = true;
        }
        // These defaults are for lights without a cone; a spot replaces them with its own cosine
        // and scale.
        float x = -1.0f, y = 1.0f;
        if (light.spotAngle > 0.0f)
        {
            anySpot = true;
            const Vector3f direction = RotateByView(view, light.spotDirection);
            device.SetBuiltinVector(builtins.spotDirection[i], Vector4f(-direction.x, -direction.y, -direction.z, 0.0f));
            const float radians = light.spotAngle * 0.017453292f;
            // The cone goes from full strength at a quarter of the spot angle to nothing at half
            // of it, both measured from the axis. For 60 degrees the cosines are 0.966 and 0.866,
            // so x is 0.866 and y about 10, and (cosine - x) * y runs from 0 to 1 between them.
            // Equal cosines, as with a tiny angle, would divide by zero, so y is 1 then.
            const float c1 = std::cos(radians * 0.25f);
            const float c2 = std::cos(radians * 0.5f);
            x = c2;
            y = c1 != c2 ? 1.0f / (c1 - c2) : 1.0f;
        }
        else
        {
            device.SetBuiltinVector(builtins.spotDirection[i], Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
        }
        device.SetBuiltinVector(builtins.lightAttenuation[i], Vector4f(x, y, light.quadraticAttenuation, light.range * light.range));
    }
    // Clears slots left from an earlier object with more lights; black is what stops them from
    // contributing.
    for (int i = count; i < kMaxVertexLitLights; ++i)
    {
        device.SetBuiltinVector(builtins.lightColor[i], Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        device.SetBuiltinVector(builtins.lightPosition[i], Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
    }
    device.SetBuiltinVector(builtins.vertexLightParams, Vector4f(float(count), 0.0f, 1.0f, 0.0f));
    for (int keyword : { kKeywordSpot, kKeywordDirectional, kKeywordDirectionalCookie, kKeywordPoint, kKeywordPointCookie })
        keywords.Disable(keyword);
    // One variant has to serve all the lights, so the most demanding one present decides: a single
    // spot selects the spot keyword, otherwise any light with a position selects the point
    // keyword. Directional lights alone, or no lights, leave all five off.
    if (anySpot)
        keywords.Enable(kKeywordSpot);
    else if (anyLocal)
        keywords.Enable(kKeywordPoint);
}

void SetupVertexLightsFromBlock(const ForwardLightsBlock& block, ShaderKeywordSet& keywords)
{
    using namespace LightUtilDetail;
    const int count = std::min(block.GetLightCount(), kMaxVertexLitLights);
    LightShaderConstants lights[kMaxVertexLitLights];
    for (int i = 0; i < count; ++i)
    {
        const ActiveLight& light = *block.GetLights()[i];
        // Works on a copy, because the scaled colour applies to this object only while
        // m_ShaderConstants is shared by every object the light reaches. Only the first count
        // entries are filled, and SetupVertexLights reads no others.
        lights[i] = light.light->m_ShaderConstants;
        lights[i].color = Times(lights[i].color, light.fade * block.GetLightFactors()[i]);
    }
    SetupVertexLights(count, lights, keywords);
}

// The order of the tests sets the priority: a dynamic lightmap index gives 0 even when custom
// probe values are asked for, and those in turn win over a static lightmap. In the forward block,
// modes 0 and 1 start from the ambient probe, 2 to 4 can sample light probes and 5 reads the
// object's property sheet.
int GetLightProbeMode(const ProbeSamplingContext& context, const RenderNode& node, bool realtimeGI)
{
    const uint32_t usage = (node.rendererFlags >> BaseRenderer::kLightProbeShift) & 7;
    const bool probes = ((usage == 1 || usage == 2) && (context.flags & 2) != 0) || (usage == 3 && (context.flags & 1) != 0);
    // Indices 0xFFFE and above don't refer to a lightmap.
    const bool staticLightmap = node.lightmapIndex < 0xFFFE;
    if (node.lightmapIndexDynamic < 0xFFFE)
        return 0;
    if (usage == 4)
        return 5;
    // Here probes are used even on an object with a static lightmap, which gets mode 3; if any of
    // the three conditions fails, the lightmap below leads to 0 instead.
    if (probes && realtimeGI && node.lodMask > 1)
        return staticLightmap ? 3 : 4;
    if (staticLightmap)
        return 0;
    return probes ? 4 : 1;
}

// --- Scissor ---------------------------------------------------------------------------------------

namespace
{
    RectInt LightRectPixels(const Rectf& rect, const Rectf& viewport, bool addOrigin)
    {
        // The rectangle is given in fractions of the viewport. With a viewport 800 wide starting
        // at x = 100, a rect x of 0.25 becomes 200, or 300 with the origin added. Rounding comes
        // last, so it applies to the final position.
        Rectf pixels(rect.x * viewport.width, rect.y * viewport.height, rect.width * viewport.width, rect.height * viewport.height);
        if (addOrigin)
        {
            pixels.x += viewport.x;
            pixels.y += viewport.y;
        }
        return RoundRectToRectInt(pixels);
    }

    bool IsEmptyRect(const RectInt& rect) { return rect.width <= 0 || rect.height <= 0; }

    // Without the tests for empty input, a rectangle of zero size at the origin would stretch the
    // union to (0, 0). If both are empty, the result is b and still empty.
    RectInt UnionIgnoringEmpty(const RectInt& a, const RectInt& b)
    {
        if (IsEmptyRect(a))
            return b;
        if (IsEmptyRect(b))
            return a;
        const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
        const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
        return RectInt{ x0, y0, x1 - x0, y1 - y0 };
    }
}

void SetLightScissorRect(const Rectf rects[2], bool perEye, const Rectf& viewport, bool addOrigin, int targetWidth, GfxDevice& device)
{
    constexpr int kSideBySideStereo = 1;
    const int mode = device.GetStereoMode();
    if (mode == 0)
    {
        // With one eye drawn at a time, the second rectangle is used only if the caller supplies
        // one per eye and eye 1 is active.
        const int eye = perEye && device.GetBuiltinState().activeStereoEye == 1 ? 1 : 0;
        device.SetScissorRect(LightRectPixels(rects[eye], viewport, addOrigin));
        return;
    }
    // Both eyes get the same rectangle, large enough for either, so both entries of rects must be
    // filled in stereo.
    const RectInt both = UnionIgnoringEmpty(LightRectPixels(rects[0], viewport, addOrigin), LightRectPixels(rects[1], viewport, addOrigin));
    RectInt right = both;
    // With the eyes side by side in one target, the right eye's pixels start at half its width: in
    // a target 2000 wide, x = 100 becomes 1100. In other stereo modes both eyes use the same
    // coordinates.
    if (mode == kSideBySideStereo && targetWidth >= 2)
        right.x += targetWidth / 2;
    device.GetStereoSupport().SetEyeRects2(both, right);
}

void SetOrDisableScissor(bool enable, const RectInt& rect, GfxDevice& device)
{
    if (enable)
        device.SetScissorRect(rect);
    else
        device.DisableScissor();
}
