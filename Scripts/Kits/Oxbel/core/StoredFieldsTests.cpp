// The kit's classes say of every field whether data stores it: a public field is stored, a
// private or protected one only with SerializeField, and one that is not stored is marked
// NotSerialized. A non-public field with neither mark is a stored field that data never gets
// (every scroll view once loaded horizontal that way); this test names each one.
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Field.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/MetadataFlags.h"
#include "Platform/Tarnix/TypeRef.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace StoredFieldsTest
{
// Delegates are never stored, whatever their marks.
bool IsDelegate(const Tarnix::Field& field)
{
    const Tarnix::Class* type = field.GetType() != nullptr ? field.GetType()->klass : nullptr;
    return type != nullptr && type->HasParent(Tarnix::Delegate::StaticClass());
}

TEST(StoredFieldsTests, EveryNonPublicFieldOfTheKitSaysWhetherItIsStored)
{
    const Tarnix::Image* game = Tarnix::Image::Find("Game.dll");
    ASSERT_NE(game, nullptr);
    const Tarnix::Class* serializeField = TrelmEngine::SerializeField::StaticClass();
    std::vector<std::string> unmarked;
    int checked = 0;
    for (int32_t i = 0; i < game->GetClassCount(); ++i)
    {
        const Tarnix::Class* klass = game->GetClass(i);
        // The kit's classes are the global namespace's; the tests' own scripts have theirs.
        if (klass->GetNamespace()[0] != '\0' || klass->IsEnum())
            continue;
        for (const Tarnix::Field* field : klass->GetFields())
        {
            const uint16_t flags = field->GetFlags();
            if (field->IsStatic() || (flags & Tarnix::FieldAttributes::AccessMask) == Tarnix::FieldAttributes::Public || IsDelegate(*field))
                continue;
            ++checked;
            if ((flags & Tarnix::FieldAttributes::NotSerialized) == 0 && !field->HasAttribute(serializeField))
                unmarked.push_back(std::string(klass->GetName()) + "." + field->GetName());
        }
    }
    EXPECT_GT(checked, 100);
    EXPECT_EQ(unmarked, std::vector<std::string>{});
}
} // namespace StoredFieldsTest
