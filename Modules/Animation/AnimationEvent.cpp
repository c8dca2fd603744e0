#include "Modules/Animation/AnimationEvent.h"

AnimationEvent::AnimationEvent()
    : time(0.0f)
    , functionName(kMemString)
    , data(kMemString)
    , objectReferenceParameter()
    , floatParameter(0.0f)
    , intParameter(0)
    , messageOptions(0)
    , runtimeFields{ nullptr, nullptr, nullptr }
{
}
