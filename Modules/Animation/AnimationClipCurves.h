#pragma once
// The curve records of an animation clip. Each list of the clip holds one kind; a curve is found
// by its transform path (the empty path is the animated root) and, for float and object-reference
// curves, by the animated attribute, the component class and the script. The stored order of the
// fields differs from the in-memory one.

#include "Runtime/Animation/CompressedAnimationCurve.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class MonoScript;

// A component class as stored: its persistent class ID (-1 for none), typed "Type*". Reads keep
// an unregistered ID in a placeholder type, so it is written back unchanged.
struct StoredClassID
{
    int32_t classID = -1;

    static const char* GetTypeString() { return "Type*"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.TransferBasicData(classID); }
};

// The class ID for a type (-1 for null) and the type for a class ID (null for -1).
int32_t ClassIDOfType(const TypeRecord* type);
const TypeRecord* TypeOfClassID(int32_t classID);

struct QuaternionCurve
{
    core::string path;
    AnimationCurveQuat curve;
    // The binder's cache of the curve's hash; 0 until computed; never stored.
    mutable uint32_t hash = 0;

    QuaternionCurve() : path(kMemAnimation) {}
    bool operator==(const QuaternionCurve& other) const { return path == other.path && curve == other.curve; }

    static const char* GetTypeString() { return "QuaternionCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// One record kind for the Euler, position and scale lists.
struct Vector3Curve
{
    core::string path;
    AnimationCurveVec3 curve;
    mutable uint32_t hash = 0;

    Vector3Curve() : path(kMemAnimation) {}
    bool operator==(const Vector3Curve& other) const { return path == other.path && curve == other.curve; }

    static const char* GetTypeString() { return "Vector3Curve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct FloatCurve
{
    core::string path;
    core::string attribute;
    const TypeRecord* type = nullptr;
    PPtr<MonoScript> script;
    AnimationCurve curve;
    mutable uint32_t hash = 0;

    FloatCurve() : path(kMemAnimation), attribute(kMemAnimation) {}
    bool operator==(const FloatCurve& other) const;

    static const char* GetTypeString() { return "FloatCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct PPtrKeyframe
{
    float time = 0.0f;
    PPtr<Object> value;

    bool operator==(const PPtrKeyframe& other) const { return time == other.time && value == other.value; }

    static const char* GetTypeString() { return "PPtrKeyframe"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct PPtrCurve
{
    core::string path;
    core::string attribute;
    const TypeRecord* type = nullptr;
    PPtr<MonoScript> script;
    dynamic_array<PPtrKeyframe> curve;

    PPtrCurve() : path(kMemAnimation), attribute(kMemAnimation), curve(kMemAnimation) {}
    bool operator==(const PPtrCurve& other) const;

    static const char* GetTypeString() { return "PPtrCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

