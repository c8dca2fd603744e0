#include "Runtime/Scripting/CoreScriptingClasses.h"

#include "Platform/Tarnix/ClassFactory.h"
#include "Platform/Tarnix/ClassOf.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/Object.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingTestSupport.h"
#include "Runtime/Utilities/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
    const char* const kCoreModule = "TrelmEngine.CoreModule.dll";

    Tarnix::Class* CreateClass(const char* nameSpace, const char* name, Tarnix::Class* declaring)
    {
        Tarnix::ClassDesc desc;
        desc.image = Tarnix::Image::Find(kCoreModule);
        desc.nameSpace = nameSpace;
        desc.name = name;
        desc.declaringClass = declaring;
        desc.parent = Tarnix::Object::StaticClass();
        desc.instanceSize = sizeof(Tarnix::Object);
        desc.nativeSize = sizeof(Tarnix::Object);
        return Tarnix::ClassFactory::Create(desc);
    }

    // The class an entry names, created (with its outer class) when the image lacks it. Names
    // live in the entry data, which is static.
    Tarnix::Class* FindOrCreate(const char* nameSpace, const char* className)
    {
        if (Tarnix::Class* existing = CommonScriptingClasses::FindClass(kCoreModule, nameSpace, className))
            return existing;
        const char* slash = strchr(className, '/');
        if (slash == nullptr)
            return CreateClass(nameSpace, className, nullptr);
        static std::string outers[64];
        static int outerCount = 0;
        std::string outerName(className, size_t(slash - className));
        Tarnix::Class* outer = CommonScriptingClasses::FindClass(kCoreModule, nameSpace, outerName.c_str());
        if (outer == nullptr)
        {
            outers[outerCount] = outerName;
            outer = CreateClass(nameSpace, outers[outerCount++].c_str(), nullptr);
        }
        return CreateClass("", slash + 1, outer);
    }

    // Gives the test core module every required class and method of the table (the optional
    // ones stay absent), as the engine's script side must.
    void CompleteTheCoreModule()
    {
        const ScriptingClassTable& table = GetCoreScriptingClasses();
        for (size_t i = 0; i < table.GetCount(); ++i)
        {
            const ScriptingClassTableEntry& entry = table.GetEntry(i);
            if (!entry.required)
                continue;
            Tarnix::Class* klass = FindOrCreate(entry.nameSpace, entry.className);
            if (entry.kind == ScriptingClassTableEntry::kMethod &&
                CommonScriptingClasses::FindMethod(kCoreModule, entry.nameSpace, entry.className, entry.methodName) == nullptr)
                Tarnix::ClassFactory::AddMethod(klass, entry.methodName, Tarnix::MethodAttributes::Public | Tarnix::MethodAttributes::Static,
                                                Tarnix::GetClassType(Tarnix::ClassOf<void>()), nullptr, 0);
        }
    }
}

TEST(CoreScriptingClassesTests, TheEntriesAreTheEnginesCountsAndSpotChecks)
{
    TestLogCapture log;
    const ScriptingClassTable& table = GetCoreScriptingClasses();
    ASSERT_EQ(361u, table.GetCount());
    int classes[2] = { 0, 0 }, methods[2] = { 0, 0 };
    for (size_t i = 0; i < table.GetCount(); ++i)
    {
        const ScriptingClassTableEntry& entry = table.GetEntry(i);
        (entry.kind == ScriptingClassTableEntry::kClass ? classes : methods)[entry.required ? 1 : 0]++;
    }
    EXPECT_EQ(191, classes[1]);
    EXPECT_EQ(88, classes[0]);
    EXPECT_EQ(79, methods[1]);
    EXPECT_EQ(3, methods[0]);

    using namespace CoreScriptingClassSlot;
    EXPECT_STREQ("CallLowMemory", table.GetEntry(26).methodName);
    EXPECT_EQ(26u, kApplication_CallLowMemory);
    EXPECT_STREQ("EarlyUpdate/UpdateInputManager", table.GetEntry(kEarlyUpdate_UpdateInputManager).className);
    EXPECT_EQ(251u, kObject);
    EXPECT_EQ(345u, kTransform);
    EXPECT_STREQ("ExposedReference`1", table.GetEntry(kExposedReference_1).className);
    EXPECT_EQ(360u, kYieldInstruction);
    EXPECT_FALSE(table.GetEntry(kYieldInstruction).required);
    ScriptingTest::InstallTestCoreTableSlots();
}

TEST(CoreScriptingClassesTests, AMissingRequiredEntryFailsStartUpWithItsMessage)
{
    CommonScriptingClasses common;
    // The first run completes the test core module; repeated runs start complete.
    if (CommonScriptingClasses::FindClass(kCoreModule, "TrelmEngine", "Transform") == nullptr)
    {
        TestLogCapture log;
        EXPECT_FALSE(CommonScriptingClasses::Initialize(common));
        bool named = false;
        for (const std::string& message : log.Messages())
            named = named || message == "Unable to find type [TrelmEngine.CoreModule.dll]TrelmEngine.Transform";
        EXPECT_TRUE(named);
        EXPECT_NE(0u, GetCoreScriptingClasses().GetMissingRequiredCount());
    }
    CommonScriptingClasses::Release(common);

    {
        TestLogCapture log; // reading the entries builds the table again
        CompleteTheCoreModule();
    }
    {
        TestLogCapture log;
        EXPECT_TRUE(CommonScriptingClasses::Initialize(common));
        for (const std::string& message : log.Messages())
            EXPECT_EQ(std::string::npos, message.find("CoreModule")) << message;
    }
    const ScriptingClassTable& table = GetCoreScriptingClasses();
    void* const* slots = table.GetSlots();
    ASSERT_NE(nullptr, slots);
    // Null slots are exactly the optional entries the assembly lacks (an optional class is
    // present when a required method is declared in it).
    for (size_t i = 0; i < table.GetCount(); ++i)
    {
        const ScriptingClassTableEntry& entry = table.GetEntry(i);
        bool present = entry.required;
        for (size_t j = 0; j < table.GetCount() && !present && entry.kind == ScriptingClassTableEntry::kClass; ++j)
            present = table.GetEntry(j).required && strcmp(table.GetEntry(j).className, entry.className) == 0 &&
                      strcmp(table.GetEntry(j).nameSpace, entry.nameSpace) == 0;
        EXPECT_EQ(present, slots[i] != nullptr) << i;
    }
    EXPECT_EQ(slots, GetCoreScriptingClasses().GetSlots()); // one build
    EXPECT_STREQ(kCoreModule, common.coreModuleImage->GetFileName());

    CommonScriptingClasses::Release(common);
    ScriptingTest::InstallTestCoreTableSlots();
}
