#include "Modules/Animation/AnimationClipCurves.h"

#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/KeyframeSerializeTraits.h"
#include "Runtime/Serialize/SerializeRecordTransfer.h"

#include <algorithm>

int32_t ClassIDOfType(const TypeRecord* type)
{
    return type != nullptr ? type->classID : -1;
}

const TypeRecord* TypeOfClassID(int32_t classID)
{
    if (classID == -1)
        return nullptr;
    TypeManager& types = GetTypeManager();
    const TypeRecord* type = types.FindTypeByClassID(classID);
    return type != nullptr ? type : types.ClassIDToPlaceholderType(classID);
}

namespace
{
// A "Type*" field; a type-checked read that does not find it keeps the type.
template<class TransferFunction>
void TransferClassType(TransferFunction& transfer, const TypeRecord*& type, const char* name)
{
    StoredClassID stored;
    stored.classID = ClassIDOfType(type);
    transfer.Transfer(stored, name);
    if constexpr (TransferFunction::kIsReading)
        type = TypeOfClassID(stored.classID);
}
} // namespace

template<class TransferFunction>
void QuaternionCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(curve, "curve");
    transfer.Transfer(path, "path");
}
TRELM_INSTANTIATE_TRANSFER(QuaternionCurve)

template<class TransferFunction>
void Vector3Curve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(curve, "curve");
    transfer.Transfer(path, "path");
}
TRELM_INSTANTIATE_TRANSFER(Vector3Curve)

bool FloatCurve::operator==(const FloatCurve& other) const
{
    return path == other.path && attribute == other.attribute && type == other.type && script == other.script && curve == other.curve;
}

template<class TransferFunction>
void FloatCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(curve, "curve");
    transfer.Transfer(attribute, "attribute");
    transfer.Transfer(path, "path");
    TransferClassType(transfer, type, "classID");
    transfer.Transfer(script, "script");
}
TRELM_INSTANTIATE_TRANSFER(FloatCurve)

template<class TransferFunction>
void PPtrKeyframe::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(time, "time");
    transfer.Transfer(value, "value");
}
TRELM_INSTANTIATE_TRANSFER(PPtrKeyframe)

bool PPtrCurve::operator==(const PPtrCurve& other) const
{
    return path == other.path && attribute == other.attribute && type == other.type && script == other.script &&
        std::equal(curve.begin(), curve.end(), other.curve.begin(), other.curve.end());
}

template<class TransferFunction>
void PPtrCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(curve, "curve");
    transfer.Align();
    transfer.Transfer(attribute, "attribute");
    transfer.Transfer(path, "path");
    TransferClassType(transfer, type, "classID");
    transfer.Transfer(script, "script");
}
TRELM_INSTANTIATE_TRANSFER(PPtrCurve)
