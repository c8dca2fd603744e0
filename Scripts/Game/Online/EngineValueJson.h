#pragma once
// EngineValueJson: the engine's value types as JSON objects and back, and a one-level writer of
// any object's public fields and read properties. Writers give a new Object whose zero
// components are left out (the layer mask always writes its value); readers take what members
// they find and leave the rest 0. The game itself calls none of it. Main thread (the curve and
// the rectangle offset are engine objects).
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Keyframe.h"
#include "Scripts/Engine/Core/LayerMask.h"
#include "Scripts/Engine/Core/Matrix4x4.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace TrelmEngine
{
class AnimationCurve;
class RectOffset;
} // namespace TrelmEngine

namespace Tarnix
{
template<class T>
class List;
}

namespace Game
{
class JsonObject;

class EngineValueJson : public Tarnix::Object
{
    TARNIX_CLASS(EngineValueJson, Tarnix::Object)
public:
    static JsonObject* FromVector2(TrelmEngine::Vector2 value);
    static TrelmEngine::Vector2 ToVector2(JsonObject* node);
    static JsonObject* FromVector3(TrelmEngine::Vector3 value);
    static TrelmEngine::Vector3 ToVector3(JsonObject* node);
    static JsonObject* FromVector4(TrelmEngine::Vector4 value);
    static TrelmEngine::Vector4 ToVector4(JsonObject* node);
    // Written w, x, y, z.
    static JsonObject* FromQuaternion(TrelmEngine::Quaternion value);
    static TrelmEngine::Quaternion ToQuaternion(JsonObject* node);
    // Row by row, "m00" to "m33".
    static JsonObject* FromMatrix4x4(TrelmEngine::Matrix4x4 value);
    static TrelmEngine::Matrix4x4 ToMatrix4x4(JsonObject* node);
    // The reader walks the members: a later duplicate wins.
    static JsonObject* FromColor(TrelmEngine::Color value);
    static TrelmEngine::Color ToColor(JsonObject* node);
    // Always written; a missing member reads as the empty mask.
    static JsonObject* FromLayerMask(TrelmEngine::LayerMask value);
    static TrelmEngine::LayerMask ToLayerMask(JsonObject* node);
    // Written x, y, height, width.
    static JsonObject* FromRect(TrelmEngine::Rect value);
    static TrelmEngine::Rect ToRect(JsonObject* node);
    // Integer sides, written bottom, left, right, top; the reader makes a new offset.
    static JsonObject* FromRectOffset(TrelmEngine::RectOffset* value);
    static TrelmEngine::RectOffset* ToRectOffset(JsonObject* node);
    // Written inTangent, outTangent, tangentMode, time, value.
    static JsonObject* FromKeyframe(TrelmEngine::Keyframe value);
    static TrelmEngine::Keyframe ToKeyframe(JsonObject* node);
    // The wrap modes written as their names (which read back as 0: the reader takes numbers),
    // then the keys when there are any. The reader makes a new curve.
    static JsonObject* FromAnimationCurve(TrelmEngine::AnimationCurve* value);
    static TrelmEngine::AnimationCurve* ToAnimationCurve(JsonObject* node);

    // The object's public instance fields in declaration order (base class first), then its
    // public parameterless get_ methods in registration order, each by the writer registered
    // under the member's type name, else through its text (strings as strings, numbers and
    // booleans parsed). Members that give null are left out with a warning. An object met again
    // while its own write runs (a getter writing it) gives Null with a warning.
    static JsonObject* WriteObject(Tarnix::Object* object);

    // The objects whose WriteObject runs, innermost last (each only while its own write runs).
    static inline Tarnix::List<Tarnix::Object*>* alreadyWritten = nullptr;
};

void RegisterEngineValueJson(Tarnix::Image* game);
} // namespace Game
