// Attribute hashes come from the fields, as the class library computes them: equal attributes
// hash alike, arrays are passed over, a derived class's own fields come first, and an
// attribute with no value at all hashes as its class (by name).
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"

#include <gtest/gtest.h>

using namespace Tarnix;

namespace
{
class MarkAttribute : public Attribute
{
    TARNIX_CLASS(MarkAttribute, Attribute)

public:
    ArrayOf<int32_t>* m_List;
    String* m_Label;
};

class DerivedMarkAttribute : public MarkAttribute
{
    TARNIX_CLASS(DerivedMarkAttribute, MarkAttribute)

public:
    String* m_Own;
};

void RegisterMarks()
{
    static const bool s_Registered = [] {
        Image* image = Image::Create("AttributeTests.dll");
        ClassBuilder<MarkAttribute>(image, "Tests", "MarkAttribute").Field("list", &MarkAttribute::m_List).Field("label", &MarkAttribute::m_Label);
        ClassBuilder<DerivedMarkAttribute>(image, "Tests", "DerivedMarkAttribute").Field("own", &DerivedMarkAttribute::m_Own);
        return true;
    }();
    (void)s_Registered;
}

template<class T>
T* Make(ArrayOf<int32_t>* list, const char* label)
{
    RegisterMarks();
    T* attribute = static_cast<T*>(T::StaticClass()->NewObject());
    Collector::Store(&attribute->m_List, list);
    Collector::Store(&attribute->m_Label, label != nullptr ? String::New(label) : nullptr);
    return attribute;
}

int32_t HashOf(const char* text) { return String::New(text)->GetHashCode(); }
} // namespace

TEST(AttributeTests, HashesComeFromTheFieldsNotTheAddress)
{
    ArrayOf<int32_t>* list = ArrayOf<int32_t>::New(3);
    MarkAttribute* empty = Make<MarkAttribute>(nullptr, nullptr);
    EXPECT_EQ(HashOf("Tests.MarkAttribute"), empty->GetHashCode()) << "no value: the class";
    EXPECT_EQ(empty->GetHashCode(), Make<MarkAttribute>(nullptr, nullptr)->GetHashCode());
    EXPECT_EQ(HashOf("x"), Make<MarkAttribute>(list, "x")->GetHashCode()) << "the array is passed over";
    EXPECT_EQ(HashOf("Tests.MarkAttribute"), Make<MarkAttribute>(list, nullptr)->GetHashCode());

    DerivedMarkAttribute* derived = Make<DerivedMarkAttribute>(nullptr, "base");
    EXPECT_EQ(HashOf("base"), derived->GetHashCode()) << "its own field empty: the base's";
    Collector::Store(&derived->m_Own, String::New("own"));
    EXPECT_EQ(HashOf("own"), derived->GetHashCode()) << "its own field first";
    EXPECT_EQ(HashOf("Tests.DerivedMarkAttribute"), Make<DerivedMarkAttribute>(nullptr, nullptr)->GetHashCode());
}
