#pragma once
// The script-field tests' object of every member row: filled with values distinct per seed and
// compared field by field, for every transfer kind's round trip.

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptSerializationTestTypes.h"

#include <initializer_list>
#include <string>

namespace SerializationTest
{
template<class T>
Tarnix::ArrayOf<T>* MakeArray(std::initializer_list<T> values)
{
    Tarnix::ArrayOf<T>* array = Tarnix::ArrayOf<T>::New(int32_t(values.size()));
    int32_t i = 0;
    for (const T& value : values)
        array->Data()[i++] = value;
    return array;
}


AllRows* NewRows();
// A value of every row, distinct per seed.
void Fill(AllRows& o, int seed);
// Every field of b equals a's; reports the first that differs.
void ExpectSameRows(AllRows& a, AllRows& b);
std::string Text(Tarnix::String* s);
} // namespace SerializationTest
