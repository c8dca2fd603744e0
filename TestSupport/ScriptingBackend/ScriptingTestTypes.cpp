/*
 * Fills the game image with small script types whose methods give results a test can predict.
 * Constructor and methods leave distinct marks in m_Value (7, -1 or the argument), and the two
 * raising functions use different exception classes, so a test can tell which code ran.
 */
#include "TestSupport/ScriptingBackend/ScriptingTestTypes.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"

#include <cstring>

namespace ScriptingTest
{
void Derived::WriteFlag(bool& flag, int32_t written)
{
    // The cast keeps the low eight bits, so 2 stays 2 and 256 becomes 0. Copying the raw byte
    // avoids the conversion to bool, which would turn 2 into 1.
    uint8_t byte = uint8_t(written);
    std::memcpy(&flag, &byte, 1);
}

void Derived::Throw()
{
    Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "thrown on purpose");
}

void Faulty::Ctor()
{
    Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), "constructor fails");
}

void RegisterScriptingTestImage()
{
    using namespace Tarnix;
    Image* image = Image::Create(Tarnix::kGameImageFileName);
    ClassBuilder<Small>(image, "Game", "Small");
    ClassBuilder<Vec3>(image, "Game", "Vec3").Field("x", &Vec3::x).Field("y", &Vec3::y).Field("z", &Vec3::z);
    ClassBuilder<Base>(image, "Game", "Base").Field("baseValue", &Base::m_BaseValue).Method("OnlyInBase", &Base::OnlyInBase);
    ClassBuilder<Derived>(image, "Game", "Derived")
        .Field("value", &Derived::m_Value)
        .Constructor<&Derived::Ctor>()
        .GenericMethodDefinition<void()>("Pick")
        .Method("Pick", &Derived::PickWithArgument)
        .Method("Pick", &Derived::PickWithout)
        .Method("Twice", &Derived::Twice)
        .Method("Not", &Derived::Not)
        .Method("WriteFlag", &Derived::WriteFlag)
        .Method("EnumValue", &Derived::EnumValue)
        .Method("Throw", &Derived::Throw);
    ClassBuilder<Faulty>(image, "Game", "Faulty").Field("unused", &Faulty::m_Unused).Constructor<&Faulty::Ctor>();
    // The class is kept because Inner is built inside it, with outer in place of an image and
    // namespace.
    Class* outer = ClassBuilder<Outer>(image, "Game", "Outer");
    ClassBuilder<Inner>(outer, "Inner");
}
} // namespace ScriptingTest
