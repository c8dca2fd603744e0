// Fixed layouts that native code reads directly.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TarnixTestTypes.h"

#include <gtest/gtest.h>

#include <cstddef>

// offsetof on polymorphic classes is conditionally supported; GCC and Clang support it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
namespace
{
using namespace Tarnix;

// Checked when compiling, so a changed field or base class breaks the build before any native
// reader sees a wrong offset.
static_assert(sizeof(Object) == 16);
static_assert(offsetof(String, m_Length) == 16 && offsetof(String, m_FirstChar) == 20);
// The elements follow the 16-byte header, an 8-byte bounds pointer and an 8-byte length: 16 + 8 +
// 8 = 32.
static_assert(sizeof(Array) == 32 && Array::kElementsOffset == 32);
// A one-byte and an eight-byte value both start at 16, so a box can be read at one offset whatever
// its type.
static_assert(offsetof(Boxed<int8_t>, m_Value) == 16 && offsetof(Boxed<double>, m_Value) == 16);
static_assert(offsetof(Boxed<Game::Point>, m_Value) == 16);
// The items field is a pointer for every T, so the offsets are the same for value and reference
// elements.
static_assert(offsetof(List<int32_t>, m_Items) == 16 && offsetof(List<int32_t>, m_Size) == 24 && offsetof(List<int32_t>, m_Version) == 28);
static_assert(offsetof(List<String*>, m_Items) == 16 && offsetof(List<String*>, m_Version) == 28);
static_assert(offsetof(Game::Holder, m_Name) == 16, "the first field follows the header");

// Reads live objects through raw byte offsets and compares the result with what the typed members
// give.
TEST(LayoutTests, ObjectsMatchTheFixedForms)
{
    String* text = String::New("ab");
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    EXPECT_EQ(*reinterpret_cast<const int32_t*>(bytes + 16), 2);
    EXPECT_EQ(reinterpret_cast<const char16_t*>(bytes + 20)[0], u'a');
    // The units of "ab" lie at bytes 20 and 22, the terminator at 24; the length of 2 does not
    // count it.
    EXPECT_EQ(reinterpret_cast<const char16_t*>(bytes + 20)[2], 0) << "terminating zero unit";

    ArrayOf<int64_t>* numbers = ArrayOf<int64_t>::New(3);
    (*numbers)[2] = 42;
    const unsigned char* arrayBytes = reinterpret_cast<const unsigned char*>(numbers);
    EXPECT_EQ(*reinterpret_cast<void* const*>(arrayBytes + 16), nullptr) << "bounds of a vector";
    EXPECT_EQ(*reinterpret_cast<const uintptr_t*>(arrayBytes + 24), 3u);
    EXPECT_EQ(numbers->GetElementAddress(0, 8), arrayBytes + 32);
    // Element 2 of eight-byte items lies at 32 + 2 * 8 = 48.
    EXPECT_EQ(*static_cast<int64_t*>(numbers->GetElementAddress(2, 8)), 42);

    Object* box = Box<int32_t>(-5);
    EXPECT_EQ(*reinterpret_cast<const int32_t*>(reinterpret_cast<const unsigned char*>(box) + 16), -5);
    // Unbox gives an address inside the box, not a copy.
    EXPECT_EQ(Unbox(box), reinterpret_cast<unsigned char*>(box) + 16);

    List<int32_t>* list = List<int32_t>::New();
    list->Add(9);
    const unsigned char* listBytes = reinterpret_cast<const unsigned char*>(list);
    EXPECT_EQ(*reinterpret_cast<Array* const*>(listBytes + 16), list->m_Items);
    // One Add on a new list leaves both size and version at 1.
    EXPECT_EQ(*reinterpret_cast<const int32_t*>(listBytes + 24), 1);
    EXPECT_EQ(*reinterpret_cast<const int32_t*>(listBytes + 28), 1);
}

TEST(LayoutTests, ClassWordAnswersTheClassAndUserDataSlotIsAddressable)
{
    Object* holder = Game::Holder::StaticClass()->NewObject();
    EXPECT_EQ(holder->GetClass(), Game::Holder::StaticClass());
    Object* base = holder;
    EXPECT_EQ(base->GetClass()->GetName(), std::string("Holder"));

    // The class record outlives this test while `marker` does not, so the slot is set back to null
    // at the end.
    Class* klass = Game::Point::StaticClass();
    int marker = 0;
    klass->SetUserData(&marker);
    void* const* slot = reinterpret_cast<void* const*>(reinterpret_cast<const unsigned char*>(klass) + Class::GetUserDataOffset());
    EXPECT_EQ(*slot, &marker);
    klass->SetUserData(nullptr);
}
} // namespace
#pragma GCC diagnostic pop
