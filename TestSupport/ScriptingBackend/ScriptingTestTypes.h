#pragma once
// Script classes of the scripting tests, registered in the game image (RegisterScriptingTestImage).
#include "Platform/Tarnix/Object.h"

#include <cstdint>

namespace ScriptingTest
{
enum class Small : uint8_t
{
    A,
    B
};
TARNIX_ENUM(Small)

struct Vec3
{
    TARNIX_VALUE_TYPE(Vec3)
    float x, y, z;
};

class Base : public Tarnix::Object
{
    TARNIX_CLASS(Base, Tarnix::Object)

public:
    void OnlyInBase() {}
    int32_t m_BaseValue;
};

class Derived : public Base
{
    TARNIX_CLASS(Derived, Base)

public:
    void Ctor() { m_Value = 7; }
    void PickWithArgument(int32_t value) { m_Value = value; }
    void PickWithout() { m_Value = -1; }
    static int32_t Twice(int32_t value) { return 2 * value; }
    static bool Not(bool value) { return !value; }
    // Writes `written` through the by-reference flag, also values a bool cannot hold.
    static void WriteFlag(bool& flag, int32_t written);
    static int32_t EnumValue(int32_t value) { return value; }
    static void Throw();

    int32_t m_Value;
};

// Its constructor throws.
class Faulty : public Tarnix::Object
{
    TARNIX_CLASS(Faulty, Tarnix::Object)

public:
    void Ctor();
    int32_t m_Unused;
};

class Outer : public Tarnix::Object
{
    TARNIX_CLASS(Outer, Tarnix::Object)
};

class Inner : public Tarnix::Object
{
    TARNIX_CLASS(Inner, Tarnix::Object)
};

void RegisterScriptingTestImage();
} // namespace ScriptingTest
