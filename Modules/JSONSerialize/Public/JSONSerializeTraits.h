#pragma once
// How the JSON transfers move a value of type T: as SerializeTraits<T> (the walk every transfer
// kind runs), unless the type has a JSON form of its own (JSONValueForms.h, included here so
// that every user of the JSON transfers sees the same forms).

#include "Runtime/Serialize/SerializeTraits.h"

template<class T>
struct JSONSerializeTraits : SerializeTraits<T>
{
};

#include "Modules/JSONSerialize/Public/JSONValueForms.h"
