/*
 * Builds an empty event and moves its seven stored fields through one templated routine, which
 * leaves the three run-time pointers out, so a newly made event that is read keeps them null.
 */
#include "Modules/Animation/AnimationEvent.h"

#include "Runtime/Serialize/SerializeRecordTransfer.h"

AnimationEvent::AnimationEvent()
    : time(0.0f)
    , functionName(kMemString)
    , data(kMemString)
    , objectReferenceParameter()
    , floatParameter(0.0f)
    , intParameter(0)
    , messageOptions(0)
    , stateSender(nullptr)
    , stateInfo(nullptr)
    , clipInfo(nullptr)
{
}

template<class TransferFunction>
void AnimationEvent::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(time, "time");
    transfer.Transfer(functionName, "functionName");
    transfer.Transfer(data, "data");
    transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
    transfer.Transfer(floatParameter, "floatParameter");
    transfer.Transfer(intParameter, "intParameter");
    transfer.Transfer(messageOptions, "messageOptions");
}
// The template body is visible only here, so other files link against the instantiations this line
// makes.
TRELM_INSTANTIATE_TRANSFER(AnimationEvent)
