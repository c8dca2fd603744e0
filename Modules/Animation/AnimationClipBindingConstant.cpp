#include "Modules/Animation/AnimationClipBindingConstant.h"

#include "Modules/Animation/AnimationClipCurves.h"
#include "Runtime/Serialize/SerializeRecordTransfer.h"

#include <type_traits>

bool GenericBinding::operator==(const GenericBinding& other) const
{
    return path == other.path && attribute == other.attribute && script == other.script && typeID == other.typeID &&
        customType == other.customType && isPPtrCurve == other.isPPtrCurve;
}

template<class TransferFunction>
void GenericBinding::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(path, "path");
    transfer.Transfer(attribute, "attribute");
    transfer.Transfer(script, "script");
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Older bindings stored the component's class as a "Type*" named "classID".
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            StoredClassID stored;
            stored.classID = typeID;
            transfer.Transfer(stored, "classID");
            typeID = ClassIDOfType(TypeOfClassID(stored.classID));
        }
        else
            transfer.Transfer(typeID, "typeID");
    }
    else
        transfer.Transfer(typeID, "typeID");
    transfer.Transfer(customType, "customType");
    transfer.Transfer(isPPtrCurve, "isPPtrCurve");
    transfer.Align();
}
TRELM_INSTANTIATE_TRANSFER(GenericBinding)

template<class TransferFunction>
void AnimationClipBindingConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(genericBindings, "genericBindings");
    transfer.Align();
    transfer.Transfer(pptrCurveMapping, "pptrCurveMapping");
    transfer.Align();
}
TRELM_INSTANTIATE_TRANSFER(AnimationClipBindingConstant)
