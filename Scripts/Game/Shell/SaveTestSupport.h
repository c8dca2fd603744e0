#pragma once
// The saved-progress tests' fixture: the game fixture over a preference store of its own, kept
// in a scratch bundle's preference file, with no root loaded at the start.
#include "Runtime/Interfaces/PlatformCalls.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "Scripts/Game/GameTestSupport.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "Platform/Tarnix/Array.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
template<class T>
class List;
}

namespace GameTest
{
// A new script array of the values.
template<class T>
Tarnix::ArrayOf<T>* ArrayOf(std::initializer_list<T> values)
{
    auto* array = Tarnix::ArrayOf<T>::New(static_cast<int32_t>(values.size()));
    std::copy(values.begin(), values.end(), array->Data());
    return array;
}

// The reflective saver's subjects: one field of each of the 18 kinds (and a static one), no fields,
// an unsupported field between two ints, a null string array between two ints.
class SavedKinds : public Tarnix::Object
{
    TARNIX_CLASS(SavedKinds, Tarnix::Object)
public:
    int32_t number;
    float ratio;
    Tarnix::String* name;
    int64_t big;
    TrelmEngine::Vector2 flat;
    TrelmEngine::Vector3 point;
    TrelmEngine::Quaternion turn;
    TrelmEngine::Color tint;
    Tarnix::ArrayOf<int32_t>* ints;
    Tarnix::ArrayOf<float>* floats;
    Tarnix::ArrayOf<Tarnix::String*>* names;
    Tarnix::ArrayOf<TrelmEngine::Quaternion>* turns;
    Tarnix::ArrayOf<TrelmEngine::Color>* tints;
    Tarnix::List<int32_t>* intList;
    Tarnix::List<float>* floatList;
    Tarnix::List<Tarnix::String*>* nameList;
    Tarnix::List<TrelmEngine::Quaternion>* turnList;
    Tarnix::List<TrelmEngine::Color>* tintList;
    static inline int32_t shared = 0;
};
class NoFields : public Tarnix::Object
{
    TARNIX_CLASS(NoFields, Tarnix::Object)
};
class WithUnsupported : public Tarnix::Object
{
    TARNIX_CLASS(WithUnsupported, Tarnix::Object)
public:
    int32_t first;
    double unsupported;
    int32_t last;
};
class WithNullStrings : public Tarnix::Object
{
    TARNIX_CLASS(WithNullStrings, Tarnix::Object)
public:
    int32_t first;
    Tarnix::ArrayOf<Tarnix::String*>* names;
    int32_t last;
};
void RegisterSaveTestScripts(Tarnix::Image* game);

class SaveFixture : public GameFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // As a new player process: the store reads its file again and no root is loaded.
    void Restart();
    // Every later store write refused (until Accept).
    static void Refuse();
    static void Accept();
    // The text under the key ("" when missing).
    static std::string Stored(const char* key);
    static void Store(const char* key, const std::string& text);
    std::string File() const;

    ScratchFolder scratch;
    PlatformHooks previous;
};
} // namespace GameTest
