#pragma once
// The script API's float vectors TrelmEngine.Vector2, Vector3 and Vector4: plain values whose
// fields the engine reads and writes through internal calls, so their order and widths are
// fixed. All arithmetic happens here; nothing calls the engine. Any thread.
//
// Two equalities: == is a tolerance test (squared distance < 9.9999994e-11, the float nearest
// 1e-5 squared; false with any NaN), Equals is exact per component with NaN equal to NaN.
// Hash containers use Equals and GetHashCode. Aggregate initialisation ({x, y, z}) is the
// C++ form of the constructors.
#include "Platform/Tarnix/FloatingEquals.h"
#include "Platform/Tarnix/Object.h"

#include <cstddef>
#include <cstdint>

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace TrelmEngine
{
// 0 for +0 and -0, else the float's bits: equal bit patterns hash equally, NaNs by their bits.
int32_t HashOfFloat(float value);
// h(a) ^ (h(b) << 2) ^ (h(c) >> 2) ^ (h(d) >> 1), arithmetic right shifts.
inline int32_t CombineHashes(int32_t a, int32_t b) { return a ^ static_cast<int32_t>(static_cast<uint32_t>(b) << 2); }
inline int32_t CombineHashes(int32_t a, int32_t b, int32_t c) { return CombineHashes(a, b) ^ (c >> 2); }
inline int32_t CombineHashes(int32_t a, int32_t b, int32_t c, int32_t d) { return CombineHashes(a, b, c) ^ (d >> 1); }
// One more value into a running hash of a sequence (hash * 31 ^ next, wrapping).
inline int32_t FoldHash(int32_t hash, int32_t next) { return static_cast<int32_t>(static_cast<uint32_t>(hash) * 31u) ^ next; }

struct Vector3;

struct Vector2
{
    TARNIX_VALUE_TYPE(Vector2)
    float x;
    float y;

    static const Vector2 s_Zero, s_One, s_Up, s_Down, s_Left, s_Right;

    void Set(float newX, float newY);
    // 0 x, 1 y; any other index raises IndexOutOfRangeException (a store then changes nothing).
    float GetItem(int32_t index) const;
    void SetItem(int32_t index, float value);
    // In place: divided by the magnitude when it exceeds 1e-5, else zero.
    void Normalize();
    Vector2 GetNormalized() const;
    float GetMagnitude() const;
    float GetSqrMagnitude() const;
    bool Equals(const Vector2& other) const;
    bool Equals(Tarnix::Object* other) const;
    int32_t GetHashCode() const;
    Tarnix::String* ToString() const;

    static Vector2 Lerp(Vector2 a, Vector2 b, float t);
    static Vector2 Scale(Vector2 a, Vector2 b);
    static float Dot(Vector2 a, Vector2 b);
    // Unsigned, degrees in [0, 180]; 0 when either vector is (near) zero.
    static float Angle(Vector2 from, Vector2 to);
};
static_assert(sizeof(Vector2) == 8 && offsetof(Vector2, y) == 4);

struct Vector3
{
    TARNIX_VALUE_TYPE(Vector3)
    float x;
    float y;
    float z;

    static const Vector3 s_Zero, s_One, s_Up, s_Down, s_Left, s_Right, s_Forward, s_Back;

    void Set(float newX, float newY, float newZ);
    float GetItem(int32_t index) const;
    void SetItem(int32_t index, float value);
    void Normalize();
    Vector3 GetNormalized() const;
    float GetMagnitude() const;
    float GetSqrMagnitude() const;
    // In place: component-wise product with scale.
    void Scale(Vector3 scale);
    bool Equals(const Vector3& other) const;
    bool Equals(Tarnix::Object* other) const;
    int32_t GetHashCode() const;
    Tarnix::String* ToString() const;

    static Vector3 Lerp(Vector3 a, Vector3 b, float t);
    static Vector3 LerpNoClamp(Vector3 a, Vector3 b, float t);
    static Vector3 Scale(Vector3 a, Vector3 b);
    static Vector3 Cross(Vector3 a, Vector3 b);
    static Vector3 Normalize(Vector3 value);
    static float Dot(Vector3 a, Vector3 b);
    static float Angle(Vector3 from, Vector3 to);
    static float Distance(Vector3 a, Vector3 b);
    // Scaled down to maxLength when longer; no guard against a zero length.
    static Vector3 LimitLength(Vector3 vector, float maxLength);
    static float Magnitude(Vector3 vector);
    static float SqrMagnitude(Vector3 vector);
    static Vector3 Min(Vector3 a, Vector3 b);
    static Vector3 Max(Vector3 a, Vector3 b);
};
static_assert(sizeof(Vector3) == 12 && offsetof(Vector3, y) == 4 && offsetof(Vector3, z) == 8);

struct Vector4
{
    TARNIX_VALUE_TYPE(Vector4)
    float x;
    float y;
    float z;
    float w;

    static const Vector4 s_Zero, s_One;

    float GetItem(int32_t index) const;
    void SetItem(int32_t index, float value);
    float GetMagnitude() const;
    float GetSqrMagnitude() const;
    bool Equals(const Vector4& other) const;
    bool Equals(Tarnix::Object* other) const;
    int32_t GetHashCode() const;
    Tarnix::String* ToString() const;

    static float Dot(Vector4 a, Vector4 b);
};
static_assert(sizeof(Vector4) == 16 && offsetof(Vector4, y) == 4 && offsetof(Vector4, z) == 8 && offsetof(Vector4, w) == 12);

inline constexpr Vector2 Vector2::s_Zero{0.0f, 0.0f};
inline constexpr Vector2 Vector2::s_One{1.0f, 1.0f};
inline constexpr Vector2 Vector2::s_Up{0.0f, 1.0f};
inline constexpr Vector2 Vector2::s_Down{0.0f, -1.0f};
inline constexpr Vector2 Vector2::s_Left{-1.0f, 0.0f};
inline constexpr Vector2 Vector2::s_Right{1.0f, 0.0f};
inline constexpr Vector3 Vector3::s_Zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::s_One{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 Vector3::s_Up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Vector3::s_Down{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 Vector3::s_Left{-1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::s_Right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::s_Forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Vector3::s_Back{0.0f, 0.0f, -1.0f};
inline constexpr Vector4 Vector4::s_Zero{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::s_One{1.0f, 1.0f, 1.0f, 1.0f};

inline Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vector2 operator*(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
inline Vector2 operator/(Vector2 a, Vector2 b) { return {a.x / b.x, a.y / b.y}; }
inline Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
inline Vector2 operator*(Vector2 a, float d) { return {a.x * d, a.y * d}; }
inline Vector2 operator*(float d, Vector2 a) { return {a.x * d, a.y * d}; }
inline Vector2 operator/(Vector2 a, float d) { return {a.x / d, a.y / d}; }
bool operator==(Vector2 a, Vector2 b);
inline bool operator!=(Vector2 a, Vector2 b) { return !(a == b); }

inline Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
inline Vector3 operator*(Vector3 a, float d) { return {a.x * d, a.y * d, a.z * d}; }
inline Vector3 operator*(float d, Vector3 a) { return {a.x * d, a.y * d, a.z * d}; }
inline Vector3 operator/(Vector3 a, float d) { return {a.x / d, a.y / d, a.z / d}; }
bool operator==(Vector3 a, Vector3 b);
inline bool operator!=(Vector3 a, Vector3 b) { return !(a == b); }

inline Vector4 operator+(Vector4 a, Vector4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline Vector4 operator-(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline Vector4 operator*(Vector4 a, float d) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
inline Vector4 operator/(Vector4 a, float d) { return {a.x / d, a.y / d, a.z / d, a.w / d}; }
bool operator==(Vector4 a, Vector4 b);
inline bool operator!=(Vector4 a, Vector4 b) { return !(a == b); }

// The implicit conversions: z dropped, z = 0, (x, y, 0, 0).
inline Vector2 ToVector2(Vector3 v) { return {v.x, v.y}; }
inline Vector3 ToVector3(Vector2 v) { return {v.x, v.y, 0.0f}; }
inline Vector4 ToVector4(Vector2 v) { return {v.x, v.y, 0.0f, 0.0f}; }

// Vector2, Vector3, Vector4 with their members and statics.
void RegisterVectorTypes(Tarnix::Image* coreModule);
} // namespace TrelmEngine
