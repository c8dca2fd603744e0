#include "Runtime/BaseClasses/NativeClassList.h"

#include "Runtime/BaseClasses/TypeManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

TEST(NativeClassListTests, RegisteredClassesCarryTheirListedIdAndModule)
{
    std::set<std::string> names;
    std::set<int32_t> ids;
    for (const NativeClassListEntry& entry : kNativeClassList)
    {
        names.insert(entry.className);
        ids.insert(entry.persistentTypeID);
    }
    EXPECT_EQ(kNativeClassCount, names.size());
    EXPECT_EQ(kNativeClassCount, ids.size());
    EXPECT_STREQ("Camera", kNativeClassList[0].className);
    EXPECT_STREQ("FlareLayer", kNativeClassList[kNativeClassCount - 1].className);

    // The object model's classes are registered; every registered listed class agrees with the
    // list, found by name and by id alike.
    const char* const builtHere[] = { "GameObject", "Component", "Transform", "RectTransform", "EditorExtension", "NamedObject",
                                      "GameManager", "GlobalGameManager", "LevelGameManager", "TagManager", "PreloadData",
                                      "MonoManager" };
    for (const char* name : builtHere)
        EXPECT_NE(nullptr, GetTypeManager().FindTypeByName(name)) << name;
    for (const NativeClassListEntry& entry : kNativeClassList)
    {
        const TypeRecord* type = GetTypeManager().FindTypeByName(entry.className);
        // Pending (its subsystem is not built), or a test stand-in under the same name.
        if (type == nullptr || strcmp(type->module, "Tests") == 0)
            continue;
        EXPECT_EQ(entry.persistentTypeID, type->classID) << entry.className;
        EXPECT_STREQ(entry.module, type->module) << entry.className;
        EXPECT_EQ(type, GetTypeManager().FindTypeByClassID(entry.persistentTypeID)) << entry.className;
    }
}
