#include "Runtime/BaseClasses/NamedObject.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "TestSupport/ObjectModel/GameObjectTestTypes.h"

#include <gtest/gtest.h>

TEST(NamedObjectTests, NameStartsEmptyAndChangesOnlyWhenTheTextDiffers)
{
    TestNamedObject* object = CreateObjectFromCode<TestNamedObject>();
    EXPECT_STREQ("", object->GetName());

    object->SetName("Capsule Sprite");
    const char* stored = object->GetName();
    EXPECT_STREQ("Capsule Sprite", stored);
    // Equal text keeps the stored copy.
    object->SetName("Capsule Sprite");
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
    named->SetName(named->GetName() + 8);
    EXPECT_STREQ("Sprite", named->GetName());
    Object::DestroyObject(named);

    GameObject* go = CreateObjectFromCode<GameObject>();
    go->SetName("Falling Capsule");
    go->SetName(go->GetName());
    EXPECT_STREQ("Falling Capsule", go->GetName());
    Object::DestroyObject(go);
}
