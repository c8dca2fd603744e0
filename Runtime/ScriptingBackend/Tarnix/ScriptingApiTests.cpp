/*
 * Calls the Scripting functions on the runtime, with small script classes whose members are known,
 * and compares the answers with fixed values. The tests that run through a table or a list of
 * lengths name the current case with SCOPED_TRACE, so a failure shows which one broke. The tests
 * make the objects they need themselves, except the last: it reads events recorded when an
 * internal call was registered, and so relies on that registration having run before it.
 */
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/ScriptingBackend/ScriptingTestTypes.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassOf.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/Method.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Skelt/SkeltCompilerService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Filled by two observers when Game.Native::Twice is registered; the last test only reads it, so
// another registration that they record would break its count.
extern std::vector<std::string> g_InternalCallEvents;
int32_t TestInternalCallTwice(int32_t value);

using namespace ScriptingTest;

TEST(ScriptingApiTests, StringToCoreStringConvertsUnitsAndMendsUnpairedSurrogates)
{
    struct Case { const char* name; std::u16string units; std::string utf8; };
    // The pair D83D DE00 is 0x10000 + (0x3D << 10) + 0x200 = U+1F600, four bytes in UTF-8. In the
    // last row the letter must survive after the mended half. Its literal is split in two because
    // A is a hex digit and would otherwise be read as part of the \xBD escape.
    const Case cases[] = {
        { "empty", u"", "" },
        { "pair", { 0xD83D, 0xDE00 }, "\xF0\x9F\x98\x80" },
        { "lone high", { 0xD83D }, "\xEF\xBF\xBD" },
        { "lone low", { u'a', 0xDE00 }, "a\xEF\xBF\xBD" },
        { "high then letter", { 0xD800, u'A' }, "\xEF\xBF\xBD" "A" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Tarnix::String* string = Tarnix::String::NewUtf16(c.units.data(), int32_t(c.units.size()));
        EXPECT_EQ(c.utf8, std::string(Scripting::StringToCoreString(string).c_str()));
    }
    EXPECT_TRUE(Scripting::StringToCoreString(nullptr).empty());
}

TEST(ScriptingApiTests, StringToCoreStringIsTheSameThroughStackAndHeapBuffers)
{
    // 499 units fit the stack buffer, 500 take a heap one; four-byte sequences fill it most.
    for (int units : { 498, 499, 500, 501 })
    {
        SCOPED_TRACE(units);
        std::u16string text;
        std::string expected;
        // Pairs fill the text up to an even count and an odd count ends in z: 499 units are 249
        // pairs and a z, so 249 * 4 + 1 = 997 bytes are expected.
        while (int(text.size()) + 2 <= units)
        {
            text += { char16_t(0xD83D), char16_t(0xDE00) };
            expected += "\xF0\x9F\x98\x80";
        }
        if (int(text.size()) < units)
        {
            text += u'z';
            expected += "z";
        }
        Tarnix::String* string = Tarnix::String::NewUtf16(text.data(), int32_t(text.size()));
        core::string converted = Scripting::StringToCoreString(string);
        // Built with the reported size, so a wrong length fails as well as wrong bytes.
        EXPECT_EQ(expected, std::string(converted.c_str(), converted.size()));
        // The label has to be the same for every length, so the choice of buffer does not show in
        // the string the caller gets.
        EXPECT_EQ(kMemString.identifier, converted.get_memory_label().identifier);
    }
}

TEST(ScriptingApiTests, FindMethodFilteredFollowsItsFilterBits)
{
    Tarnix::Class* derived = Derived::StaticClass();
    // Declared only by the base class: found there, unless base classes are not searched.
    ScriptingMethodPtr inBase = Scripting::FindMethod(derived, "OnlyInBase", -1);
    ASSERT_NE(nullptr, inBase);
    EXPECT_EQ(Base::StaticClass(), Scripting::GetMethodClass(inBase));
    EXPECT_EQ(nullptr, Scripting::FindMethodFiltered(derived, "OnlyInBase", -1, Scripting::kDontSearchBaseClasses));

    // The open generic "Pick" comes first and is never answered; then Pick(int), then Pick().
    ScriptingMethodPtr any = Scripting::FindMethod(derived, "Pick", -1);
    // An assertion that ends the test, as the next lines dereference the method.
    ASSERT_NE(nullptr, any);
    EXPECT_FALSE(any->IsGenericDefinition());
    // One parameter proves that Pick(int) was answered: the generic was passed over and
    // declaration order decided between the other two.
    EXPECT_EQ(1, Scripting::GetMethodParamCount(any));
    ScriptingMethodPtr none = Scripting::FindMethodFiltered(derived, "Pick", -1, Scripting::kNoArguments);
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(0, Scripting::GetMethodParamCount(none));
    // The count 0 and the kNoArguments bit are separate checks in the search, and both must lead
    // to the same method.
    EXPECT_EQ(none, Scripting::FindMethod(derived, "Pick", 0));

    // Twice is static and Pick is not, so each of the two filter bits is tried on a method it has
    // to reject.
    EXPECT_EQ(nullptr, Scripting::FindMethodFiltered(derived, "Twice", -1, Scripting::kInstanceOnly));
    EXPECT_NE(nullptr, Scripting::FindMethodFiltered(derived, "Twice", -1, Scripting::kStaticOnly));
    EXPECT_EQ(nullptr, Scripting::FindMethodFiltered(derived, "Pick", -1, Scripting::kStaticOnly));
    EXPECT_EQ(nullptr, Scripting::FindMethod(derived, "pick", -1)); // case-sensitive
}

TEST(ScriptingApiTests, ArrayElementSizeOfClassByKind)
{
    // The size is that of one array element, so a class type counts as a pointer however large its
    // objects are, and an enum counts as its integer. The open List`1 has no size, which is told
    // apart from void's 0 by -1.
    struct Case { const char* name; ScriptingClassPtr klass; int size; };
    const Case cases[] = {
        { "void", Tarnix::ClassOf<void>(), 0 },
        { "byte", Tarnix::ClassOf<uint8_t>(), 1 },
        { "short", Tarnix::ClassOf<int16_t>(), 2 },
        { "float", Tarnix::ClassOf<float>(), 4 },
        { "long", Tarnix::ClassOf<int64_t>(), 8 },
        { "enum of byte", Tarnix::ClassOf<Small>(), 1 },
        { "struct", Vec3::StaticClass(), 12 },
        { "reference", Derived::StaticClass(), 8 },
        { "string", Tarnix::String::StaticClass(), 8 },
        { "generic definition", Scripting::FindClassInImage(Scripting::GetCorlibImage(), "System.Collections.Generic", "List`1"), -1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Stops before the size call, which dereferences the class, in case the lookup by name
        // found nothing.
        ASSERT_NE(nullptr, c.klass);
        EXPECT_EQ(c.size, Scripting::GetArrayElementSizeOfClass(c.klass));
    }
}

TEST(ScriptingApiTests, ArraysAndReferenceStores)
{
    ScriptingArrayPtr array = Scripting::NewArray(Tarnix::String::StaticClass(), 8, 3);
    ASSERT_NE(nullptr, array);
    EXPECT_EQ(3, Scripting::GetArrayLength(array));
    EXPECT_EQ(0, Scripting::GetArrayLength(nullptr));
    EXPECT_EQ(reinterpret_cast<char*>(array) + 32, Scripting::GetArrayElementAddress(array, 0, 8));

    // A heap slot (an array element) and a stack slot end with the same pointer.
    ScriptingStringPtr text = Scripting::NewString("held");
    Scripting::SetArrayElement(array, 2, reinterpret_cast<ScriptingObjectPtr>(text));
    ScriptingObjectPtr local = nullptr;
    ScriptingReferenceWrapper::Assign(&local, reinterpret_cast<ScriptingObjectPtr>(text));
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(text), local);
    // Element 2 lies 32 + 2 * 8 = 48 bytes from the array's start; a plain read there shows that
    // the store reached the right slot.
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(text), *static_cast<ScriptingObjectPtr*>(Scripting::GetArrayElementAddress(array, 2, 8)));
}

TEST(ScriptingApiTests, ClassLookupAndNesting)
{
    ScriptingClassPtr outer = Scripting::FindClassInAssembly(Tarnix::kGameImageFileName, "Game", "Outer");
    ASSERT_EQ(Outer::StaticClass(), outer);
    // A slash leads from the outer class to the nested one, and the namespace given is the outer
    // class's.
    EXPECT_EQ(Inner::StaticClass(), Scripting::FindClassInAssembly(Tarnix::kGameImageFileName, "Game", "Outer/Inner"));
    EXPECT_EQ(outer, Scripting::GetDeclaringClass(Inner::StaticClass()));
    EXPECT_EQ(nullptr, Scripting::FindClassInAssembly("Missing.dll", "Game", "Outer"));
    EXPECT_EQ(nullptr, Scripting::FindClassInImage(nullptr, "System", "Object")) << "no image, no classes";
    // A nested class reports no namespace of its own although Outer is in Game; code that needs it
    // has to ask the declaring class.
    EXPECT_STREQ("", Scripting::GetClassNamespace(Inner::StaticClass()));
    EXPECT_EQ(nullptr, Scripting::GetClassTypeObject(nullptr));
    EXPECT_EQ(nullptr, Scripting::GetClassFromTypeObject(nullptr));
    EXPECT_EQ(outer, Scripting::GetClassFromTypeObject(Scripting::GetClassTypeObject(outer)));
    EXPECT_EQ(std::string("Game.Outer, ") + Tarnix::kGameAssemblyName,
              std::string(Scripting::GetTypeAssemblyQualifiedName(Scripting::GetClassType(outer)).c_str()));
}

TEST(ScriptingApiTests, InstantiateAndConstructKeepsTheObjectWhenTheConstructorThrows)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr made = Scripting::InstantiateAndConstruct(Derived::StaticClass(), &exception);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(nullptr, exception);
    // New objects start with zeroed fields, so the 7 shows that the constructor ran.
    EXPECT_EQ(7, static_cast<Derived*>(made)->m_Value);

    ScriptingObjectPtr faulty = Scripting::InstantiateAndConstruct(Faulty::StaticClass(), &exception);
    // The object comes back along with the exception, so a non-null result alone does not mean
    // that construction succeeded.
    EXPECT_NE(nullptr, faulty);
    EXPECT_NE(nullptr, exception);
}

TEST(ScriptingApiTests, AddInternalCallTellsTheObserversInOrderBeforeRegistering)
{
    // Checked first, as the lines below index the list.
    ASSERT_EQ(2u, g_InternalCallEvents.size());
    EXPECT_EQ("first Game.Native::Twice", g_InternalCallEvents[0]);
    EXPECT_EQ("second Game.Native::Twice", g_InternalCallEvents[1]);
    // The name was registered without parameters, yet the lookup also finds it when a parameter
    // list follows.
    EXPECT_EQ(reinterpret_cast<const void*>(&TestInternalCallTwice), Tarnix::ResolveInternalCall("Game.Native::Twice(System.Int32)"));
    // The compiled-job service, as the third observer, learnt the function too.
    EXPECT_EQ(reinterpret_cast<const void*>(&TestInternalCallTwice), SkeltCompilerService::Get().Find("Game.Native::Twice"));
}
