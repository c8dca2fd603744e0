/*
 * Serves the script math calls with thin adapters over the engine's random, matrix, quaternion and
 * colour space functions. Structs arrive and leave by address: ReadInjectedArgument takes the
 * inputs as values, the math runs on those, and CopyInjectedResult writes the outcome. The random
 * calls share the generator behind GetScriptingRandom, so a draw by one affects what the others
 * return next.
 */
#include "Player/Export/Math/MathExport.h"

#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Logging/LogRecord.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Random.h"

#include <cmath>

#define TRELM_LOG_SOURCE "Runtime/Math/MathScripting"

using Marshalling::CopyInjectedResult;
using Marshalling::ReadInjectedArgument;

namespace
{
    // Log records of this area carry the math scripting file's tag.
    constexpr int kZeroViewingVectorLine = 84;

    // Limits a blend factor to 0..1: -0.5 gives 0 and 1.5 gives 1. NaN fails both comparisons and
    // also gives 1.
    float ClampUnit(float t)
    {
        if (t < 0.0f)
            return 0.0f;
        return t < 1.0f ? t : 1.0f;
    }

    float Bind_Random_get_value() { return GetScriptingRandom().GetFloat(); }
    float Bind_Random_Range(float min, float max) { return GetScriptingRandom().Range(min, max); }
    int32_t Bind_Random_RandomRangeInt(int32_t min, int32_t max) { return GetScriptingRandom().RangeInt(min, max); }

    // The rotation is used as given, not normalised.
    void Bind_Matrix4x4_TRS_Injected(const void* position, const void* rotation, const void* scale, void* result)
    {
        Matrix4x4f trs;
        trs.SetTRS(ReadInjectedArgument<Vector3f>(position), ReadInjectedArgument<Quaternionf>(rotation), ReadInjectedArgument<Vector3f>(scale));
        Matrix4x4f copy;
        trs.Copy(copy);
        CopyInjectedResult(copy, result);
    }

    void Bind_Quaternion_Inverse_Injected(const void* rotation, void* result)
    {
        // The conjugate equals the inverse only for a quaternion of length 1, which the caller
        // must supply. For (0, 0, 0, 2) this returns w = 2, while the true inverse has w = 0.5.
        CopyInjectedResult(Conjugate(ReadInjectedArgument<Quaternionf>(rotation)), result);
    }

    void Bind_Quaternion_Slerp_Injected(const void* a, const void* b, float t, void* result)
    {
        // Clamping is the only difference from the unclamped call: a factor of 1.5 is treated as 1
        // here.
        CopyInjectedResult(QuaternionSlerp(ReadInjectedArgument<Quaternionf>(a), ReadInjectedArgument<Quaternionf>(b), ClampUnit(t)), result);
    }

    void Bind_Quaternion_SlerpUnclamped_Injected(const void* a, const void* b, float t, void* result)
    {
        // The factor goes through as given, so values outside 0..1 reach QuaternionSlerp.
        CopyInjectedResult(QuaternionSlerp(ReadInjectedArgument<Quaternionf>(a), ReadInjectedArgument<Quaternionf>(b), t), result);
    }

    // The shorter arc, blended per component and divided by its length (no guard for 0).
    void Bind_Quaternion_Lerp_Injected(const void* aValue, const void* bValue, float t, void* result)
    {
        t = ClampUnit(t);
        const Quaternionf a = ReadInjectedArgument<Quaternionf>(aValue);
        Quaternionf b = ReadInjectedArgument<Quaternionf>(bValue);
        // b and -b are the same rotation, and a negative dot product means -b is the nearer one.
        // For a = (0, 0, 0, 1) and b = (0, 0, 0, -1), the flip makes both equal; without it the
        // blend at 0.5 would have length 0 and the division below would fail.
        if (Dot(a, b) < 0.0f)
            b = -b;
        const Quaternionf blend = a + (b - a) * t;
        // Blending along the chord shortens the quaternion. From (0, 0, 0, 1) to (0, 0, 1, 0) at
        // 0.5 the blend is (0, 0, 0.5, 0.5) with length 0.7071, and dividing gives (0, 0, 0.7071,
        // 0.7071). For unit inputs the flip above keeps this length at about 0.707 or more.
        const float length = Magnitude(blend);
        CopyInjectedResult(Quaternionf(blend.x / length, blend.y / length, blend.z / length, blend.w / length), result);
    }

    // Radians; z turns first, then x, then y.
    void Bind_Quaternion_Internal_FromEulerRad_Injected(const void* euler, void* result)
    {
        CopyInjectedResult(EulerToQuaternion(ReadInjectedArgument<Vector3f>(euler), kOrderZXY), result);
    }

    void Bind_Quaternion_Internal_ToEulerRad_Injected(const void* rotation, void* result)
    {
        Quaternionf q = ReadInjectedArgument<Quaternionf>(rotation);
        const float length = Magnitude(q);
        // The input need not have length 1: (0, 0, 0, 2) becomes (0, 0, 0, 1) before the
        // conversion. One too short to divide by is replaced by identity.
        q = length < 0.00001f ? Quaternionf::identity : Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
        CopyInjectedResult(QuaternionToEuler(q, kOrderZXY), result);
    }

    // Degrees; each step of the half angle in single precision, as the native math does.
    void Bind_Quaternion_AngleAxis_Injected(float angle, const void* axisValue, void* result)
    {
        const Vector3f axis = ReadInjectedArgument<Vector3f>(axisValue);
        const float length = Magnitude(axis);
        // An axis this short has no usable direction, so the angle is ignored and the result is no
        // rotation.
        if (length <= 0.000001f)
            return CopyInjectedResult(Quaternionf::identity, result);
        // For 90 degrees: 0.25 turns, then 1.5708 radians, then a half angle of 0.7854. Regrouping
        // the factors could change the last bits of the result.
        const float halfAngle = angle / 360.0f * 2.0f * 3.14159274f * 0.5f;
        const float s = std::sin(halfAngle);
        const float c = std::cos(halfAngle);
        // Dividing the sine by the axis length normalises the axis in the same multiplication.
        // With 90 degrees about (0, 2, 0), scale is 0.35355 and the result (0, 0.7071, 0, 0.7071).
        const float scale = s / length;
        CopyInjectedResult(Quaternionf(axis.x * scale, axis.y * scale, axis.z * scale, c), result);
    }

    void Bind_Quaternion_LookRotation_Injected(const void* forwardValue, const void* upwardsValue, void* result)
    {
        const Vector3f forward = ReadInjectedArgument<Vector3f>(forwardValue);
        const Vector3f upwards = ReadInjectedArgument<Vector3f>(upwardsValue);
        Quaternionf rotation = Quaternionf::identity;
        // If forward and upwards together yield no rotation, the fallback uses forward alone.
        if (!LookRotationToQuaternion(forward, upwards, rotation))
        {
            const float length = Magnitude(forward);
            if (length > 0.00001f)
            {
                Matrix3x3f turn;
                // Turns the +z axis onto forward and ignores upwards, so the roll about forward is
                // whatever this turn gives. The division makes forward unit length and relies on
                // the length test above.
                turn.SetFromToRotation(Vector3f(0.0f, 0.0f, 1.0f), forward / length);
                rotation = MatrixToQuaternion(turn);
            }
            else
                TRELM_LOG_AT_LINE(kZeroViewingVectorLine, 0, "Look rotation viewing vector is zero");
        }
        // Reached on every path, so the caller's result is also written after the zero vector
        // message.
        CopyInjectedResult(rotation, result);
    }

    float Bind_Mathf_GammaToLinearSpace(float value) { return GammaToLinearSpace(value); }
    float Bind_Mathf_LinearToGammaSpace(float value) { return LinearToGammaSpace(value); }

    // These functions take no receiver, so their parameters match the signature strings one for
    // one. In the _Injected rows the last reference parameter is the result.
    const InternalCallBinding kMathBindings[] = {
        {"TrelmEngine.Random::get_value()", BindingFunction(&Bind_Random_get_value)},
        {"TrelmEngine.Random::Range(System.Single,System.Single)", BindingFunction(&Bind_Random_Range)},
        {"TrelmEngine.Random::RandomRangeInt(System.Int32,System.Int32)", BindingFunction(&Bind_Random_RandomRangeInt)},
        {"TrelmEngine.Matrix4x4::TRS_Injected(TrelmEngine.Vector3&,TrelmEngine.Quaternion&,TrelmEngine.Vector3&,TrelmEngine.Matrix4x4&)",
         BindingFunction(&Bind_Matrix4x4_TRS_Injected)},
        {"TrelmEngine.Quaternion::Inverse_Injected(TrelmEngine.Quaternion&,TrelmEngine.Quaternion&)",
         BindingFunction(&Bind_Quaternion_Inverse_Injected)},
        {"TrelmEngine.Quaternion::Slerp_Injected(TrelmEngine.Quaternion&,TrelmEngine.Quaternion&,System.Single,TrelmEngine.Quaternion&)",
         BindingFunction(&Bind_Quaternion_Slerp_Injected)},
        {"TrelmEngine.Quaternion::SlerpUnclamped_Injected(TrelmEngine.Quaternion&,TrelmEngine.Quaternion&,System.Single,TrelmEngine.Quaternion&)",
         BindingFunction(&Bind_Quaternion_SlerpUnclamped_Injected)},
        {"TrelmEngine.Quaternion::Lerp_Injected(TrelmEngine.Quaternion&,TrelmEngine.Quaternion&,System.Single,TrelmEngine.Quaternion&)",
         BindingFunction(&Bind_Quaternion_Lerp_Injected)},
        {"TrelmEngine.Quaternion::Internal_FromEulerRad_Injected(TrelmEngine.Vector3&,TrelmEngine.Quaternion&)",
         BindingFunction(&Bind_Quaternion_Internal_FromEulerRad_Injected)},
        {"TrelmEngine.Quaternion::Internal_ToEulerRad_Injected(TrelmEngine.Quaternion&,TrelmEngine.Vector3&)",
         BindingFunction(&Bind_Quaternion_Internal_ToEulerRad_Injected)},
        {"TrelmEngine.Quaternion::AngleAxis_Injected(System.Single,TrelmEngine.Vector3&,TrelmEngine.Quaternion&)",
         BindingFunction(&Bind_Quaternion_AngleAxis_Injected)},
        {"TrelmEngine.Quaternion::LookRotation_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&,TrelmEngine.Quaternion&)",
         BindingFunction(&Bind_Quaternion_LookRotation_Injected)},
        {"TrelmEngine.Mathf::GammaToLinearSpace(System.Single)", BindingFunction(&Bind_Mathf_GammaToLinearSpace)},
        {"TrelmEngine.Mathf::LinearToGammaSpace(System.Single)", BindingFunction(&Bind_Mathf_LinearToGammaSpace)},
    };

    // The count is taken from the array, so a new row above needs no change here.
    const InternalCallBindingTable kMathBindingTable = {
        "Runtime/Export/Math/MathExport", kMathBindings, sizeof(kMathBindings) / sizeof(kMathBindings[0])};
}

const InternalCallBindingTable& GetMathBindings()
{
    return kMathBindingTable;
}
