#pragma once
// Values the engine's preferences cannot hold (bools, 64-bit integers, vectors, quaternions,
// colours and arrays of every supported element), kept in their int and string preferences.
// Arrays are packed into a byte buffer opened by its kind code and stored as standard Base64
// with "=" fill; every 32-bit word is little-endian on every host. The layout is a stored format:
// what one run writes, a later run reads unchanged.
//
// Writers answer false when the store refused the value or the input was refused (SetLong lets
// the store's PreferenceWriteException through). Corrupt or mismatched data is logged, naming
// the key, and reads as an empty array; a stored text that is no Base64 raises FormatException;
// a negative stored bool-array count raises ArgumentOutOfRangeException. Main thread: the shared
// cursor and scratch word make every pack and unpack non-reentrant.
#include "Platform/Tarnix/Array.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/VectorTypes.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
template<class T>
class List;
} // namespace Tarnix

namespace Game
{
enum class PrefsArrayKind : uint8_t
{
    Floats = 0,
    Ints = 1,
    Bools = 2,
    Strings = 3,
    Vector2s = 4,
    Vector3s = 5,
    Quaternions = 6,
    Colors = 7,
};
TARNIX_ENUM(PrefsArrayKind)

class PrefsStore : public Tarnix::Object
{
    TARNIX_CLASS(PrefsStore, Tarnix::Object)
public:
    using Vector2 = TrelmEngine::Vector2;
    using Vector3 = TrelmEngine::Vector3;
    using Quaternion = TrelmEngine::Quaternion;
    using Color = TrelmEngine::Color;
    template<class T>
    using Array = Tarnix::ArrayOf<T>;

    static bool SetBool(Tarnix::String* key, bool value);
    static bool GetBool(Tarnix::String* key);
    static bool GetBool(Tarnix::String* key, bool defaultValue);

    // Two int preferences, the low and the high 32 bits under the key and a suffix each.
    static void SetLong(Tarnix::String* key, int64_t value);
    static int64_t GetLong(Tarnix::String* key);
    static int64_t GetLong(Tarnix::String* key, int64_t defaultValue);
    static void SplitLong(int64_t value, int32_t& low, int32_t& high);

    // Float arrays of 2, 3, 4 and 4 elements (a colour is kind Floats too). Too few floats read
    // as zero, zero, the identity and (0, 0, 0, 0); the default only for a missing key.
    static bool SetVector2(Tarnix::String* key, Vector2 value);
    static bool SetVector3(Tarnix::String* key, Vector3 value);
    static bool SetQuaternion(Tarnix::String* key, Quaternion value);
    static bool SetColor(Tarnix::String* key, Color value);
    static Vector2 GetVector2(Tarnix::String* key);
    static Vector2 GetVector2(Tarnix::String* key, Vector2 defaultValue);
    static Vector3 GetVector3(Tarnix::String* key);
    static Vector3 GetVector3(Tarnix::String* key, Vector3 defaultValue);
    static Quaternion GetQuaternion(Tarnix::String* key);
    static Quaternion GetQuaternion(Tarnix::String* key, Quaternion defaultValue);
    static Color GetColor(Tarnix::String* key);
    static Color GetColor(Tarnix::String* key, Color defaultValue);

    // The plain getters answer a new array, empty for a missing key or refused data; the default
    // getters, for a missing key only, defaultSize copies of the default value.
    static bool SetIntArray(Tarnix::String* key, Array<int32_t>* values);
    static Array<int32_t>* GetIntArray(Tarnix::String* key);
    static Array<int32_t>* GetIntArray(Tarnix::String* key, int32_t defaultValue, int32_t defaultSize);
    static bool SetFloatArray(Tarnix::String* key, Array<float>* values);
    static Array<float>* GetFloatArray(Tarnix::String* key);
    static Array<float>* GetFloatArray(Tarnix::String* key, float defaultValue, int32_t defaultSize);
    static bool SetBoolArray(Tarnix::String* key, Array<bool>* values);
    static Array<bool>* GetBoolArray(Tarnix::String* key);
    static Array<bool>* GetBoolArray(Tarnix::String* key, bool defaultValue, int32_t defaultSize);
    // Elements of at most 255 UTF-16 code units; a null or longer one refuses the whole write.
    static bool SetStringArray(Tarnix::String* key, Array<Tarnix::String*>* values);
    static Array<Tarnix::String*>* GetStringArray(Tarnix::String* key);
    static Array<Tarnix::String*>* GetStringArray(Tarnix::String* key, Tarnix::String* defaultValue, int32_t defaultSize);
    static bool SetVector2Array(Tarnix::String* key, Array<Vector2>* values);
    static Array<Vector2>* GetVector2Array(Tarnix::String* key);
    static Array<Vector2>* GetVector2Array(Tarnix::String* key, Vector2 defaultValue, int32_t defaultSize);
    static bool SetVector3Array(Tarnix::String* key, Array<Vector3>* values);
    static Array<Vector3>* GetVector3Array(Tarnix::String* key);
    static Array<Vector3>* GetVector3Array(Tarnix::String* key, Vector3 defaultValue, int32_t defaultSize);
    static bool SetQuaternionArray(Tarnix::String* key, Array<Quaternion>* values);
    static Array<Quaternion>* GetQuaternionArray(Tarnix::String* key);
    static Array<Quaternion>* GetQuaternionArray(Tarnix::String* key, Quaternion defaultValue, int32_t defaultSize);
    static bool SetColorArray(Tarnix::String* key, Array<Color>* values);
    static Array<Color>* GetColorArray(Tarnix::String* key);
    static Array<Color>* GetColorArray(Tarnix::String* key, Color defaultValue, int32_t defaultSize);

    // One information line: the key and the name of the kind stored under it.
    static void LogArrayKind(Tarnix::String* key);

    // The packing underneath, over the shared cursor, endian offsets and scratch word.
    static void ResetCursor();
    static void PutWord(uint8_t* bytes);
    static void TakeWord(const uint8_t* bytes);
    static void PutInt32(uint8_t* bytes, int32_t value);
    static void PutFloat(uint8_t* bytes, float value);
    static int32_t TakeInt32(const uint8_t* bytes);
    static float TakeFloat(const uint8_t* bytes);
    static bool StoreBytes(Tarnix::String* key, const Array<uint8_t>* bytes);
    // count elements, each `words` words put by writer(i), after the kind byte.
    template<class Writer>
    static bool SaveElements(Tarnix::String* key, int32_t count, PrefsArrayKind kind, int32_t words, Writer writer);
    // The elements under the key read by reader() into the list, when the kind and length fit.
    template<class T, class Reader>
    static void LoadElements(Tarnix::String* key, Tarnix::List<T>* list, PrefsArrayKind kind, int32_t words, Reader reader);

    static inline int32_t s_Cursor = 0;
    static inline int32_t s_EndianOffset1 = 0;
    static inline int32_t s_EndianOffset2 = 0;
    static inline Array<uint8_t>* s_Scratch = nullptr;
};

void RegisterPrefsStore(Tarnix::Image* game);
} // namespace Game
