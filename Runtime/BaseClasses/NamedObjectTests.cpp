/*
 * Checks that a name reads back correctly however it was stored before and wherever the new text
 * comes from. The tests rename assets and game objects through SetName, including from pointers
 * into their own name, and compare addresses where the storage itself matters. The later tests
 * share one table of names and run through its pairs, with new objects for each pair so that no
 * earlier storage carries over.
 */
#include "Runtime/BaseClasses/NamedObject.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Containers/CommonStringTable.h"
#include "TestSupport/ObjectModel/GameObjectTestTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(NamedObjectTests, NameStartsEmptyAndChangesOnlyWhenTheTextDiffers)
{
    TestNamedObject* object = CreateObjectFromCode<TestNamedObject>();
    EXPECT_STREQ("", object->GetName());

    object->SetName("Capsule Sprite");
    const char* stored = object->GetName();
    EXPECT_STREQ("Capsule Sprite", stored);
    // Equal text keeps the stored copy.
    object->SetName("Capsule Sprite");
    // Compares addresses, not text: a second assignment could have moved the copy.
    EXPECT_EQ(stored, object->GetName());

    object->SetName("Board");
    EXPECT_STREQ("Board", object->GetName());
    object->SetName(nullptr);
    EXPECT_STREQ("", object->GetName());
    Object::DestroyObject(object);
}

TEST(NamedObjectTests, NameSetFromItsOwnTextKeepsIt)
{
    TestNamedObject* named = CreateObjectFromCode<TestNamedObject>();
    named->SetName("Capsule Sprite");
    // Skips the eight characters of "Capsule ", so the argument points into the very buffer that
    // is being replaced.
    named->SetName(named->GetName() + 8);
    EXPECT_STREQ("Sprite", named->GetName());
    Object::DestroyObject(named);

    GameObject* go = CreateObjectFromCode<GameObject>();
    go->SetName("Falling Capsule");
    go->SetName(go->GetName());
    EXPECT_STREQ("Falling Capsule", go->GetName());
    Object::DestroyObject(go);
}

namespace
{
    // One of each way a name is kept: empty, short (in the object), at the short bound, just
    // past it and long (heap copies), and a common string (the block's own address).
    const char* const kNameKinds[] = { "", "Board", "Fourteen bytes", "Fifteen bytes..", "Sixteen bytes...",
        "A name far longer than any that fits in the object", "Texture2D" };
}

// Assets and game objects keep their names alike.
TEST(NamedObjectTests, RenamingBetweenEveryKindOfNameKeepsTheText)
{
    // The table's own address for this text; a name set to it from elsewhere must end up at the
    // same address.
    const char* common = CommonStringTable::Get()->Find("Texture2D");
    ASSERT_NE(nullptr, common);
    // Lambdas without captures convert to plain function pointers, and the casts give both makers
    // one return type.
    Object* (*const makers[])() = { [] { return static_cast<Object*>(CreateObjectFromCode<TestNamedObject>()); },
        [] { return static_cast<Object*>(CreateObjectFromCode<GameObject>()); } };
    const char* const kinds[] = { "asset", "game object" };
    for (size_t kind = 0; kind < 2; ++kind)
    {
        auto make = makers[kind];
        for (const char* from : kNameKinds)
        {
            for (const char* to : kNameKinds)
            {
                Object* object = make();
                object->SetName(from);
                EXPECT_STREQ(from, object->GetName());
                object->SetName(to);
                EXPECT_STREQ(to, object->GetName()) << kinds[kind] << " from \"" << from << "\"";
                if (strcmp(to, "Texture2D") == 0)
                    EXPECT_EQ(common, object->GetName());
                // From a piece of its own text, at every start.
                const std::string own = to;
                // The last start is the terminator, so the final rename is to the empty string:
                // "Board" runs from "oard" at 1 to "" at 5. An empty name skips the loop.
                for (size_t start = 1; start <= own.size(); ++start)
                {
                    // Restores the full name first, since the previous round left only a tail of
                    // it.
                    object->SetName(to);
                    object->SetName(object->GetName() + start);
                    EXPECT_STREQ(own.c_str() + start, object->GetName()) << kinds[kind] << " \"" << to << "\" from " << start;
                }
                Object::DestroyObject(object);
            }
        }
    }
}

// A copied game object's name outlives its source, whichever way the source kept it.
TEST(NamedObjectTests, ACopiedGameObjectKeepsTheNameAfterItsSourceGoes)
{
    for (const char* from : kNameKinds)
    {
        for (const char* name : kNameKinds)
        {
            GameObject* source = CreateObjectFromCode<GameObject>();
            GameObject* copy = CreateObjectFromCode<GameObject>();
            source->SetName(name);
            // Gives the copy a name of its own, so that copying has to replace each kind of
            // storage.
            copy->SetName(from);
            copy->CopyBasicFieldsFrom(*source);
            // Destroyed before the check, so a copy that still pointed into its source would be
            // caught.
            Object::DestroyObject(source);
            EXPECT_STREQ(name, copy->GetName()) << "over \"" << from << "\"";
            // The copied name must also be replaceable, not just readable.
            copy->SetName("Board");
            EXPECT_STREQ("Board", copy->GetName());
            Object::DestroyObject(copy);
        }
    }
}
