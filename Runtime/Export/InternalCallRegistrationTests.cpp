// The registration check: every listed internal call has exactly one function, the areas'
// bindings are the real ones their Parts of the script API ask for, each of their full
// signatures resolves to its function through the runtime, and no area binds a name that is not
// listed.
#include "Runtime/Export/BindAllInternalCalls.h"
#include "Runtime/Export/ExportTestSupport.h"
#include "Runtime/Export/InternalCallBindings.h"
#include "Runtime/Scripting/InternalCallList.h"
#include "Runtime/Scripting/RegisterInternalCalls.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace
{
// How many internal calls each area binds; an area adds its line when it lands.
const std::map<std::string, size_t> kExpectedRowsByArea = {
    {"Runtime/Export/Scripting/GameObjectExport", 29},
};

std::string NameOf(const char* signature)
{
    return std::string(signature, GetInternalCallNameLength(signature));
}
} // namespace

TEST(InternalCallRegistration, EveryAreaBindsItsRealFunctionsUnderListedNames)
{
    EXPECT_TRUE(ExportTest::AllBindingsWereBound()) << "a binding was refused: see the log above";
    const std::set<std::string> listed(kInternalCallNames, kInternalCallNames + kInternalCallCount);
    const void* placeholder = GetNotImplementedInternalCall();
    std::map<std::string, const void*> functionByName;
    std::set<std::string> areas;
    for (size_t a = 0; a < GetInternalCallAreaCount(); ++a)
    {
        const InternalCallBindingTable& table = GetInternalCallArea(a);
        areas.insert(table.area);
        const auto expected = kExpectedRowsByArea.find(table.area);
        ASSERT_NE(kExpectedRowsByArea.end(), expected) << table.area << " has no expected row count in this check";
        EXPECT_EQ(expected->second, table.count) << table.area << " binds another number of internal calls than its Part lists";
        for (size_t i = 0; i < table.count; ++i)
        {
            const InternalCallBinding& row = table.bindings[i];
            const std::string name = NameOf(row.signature);
            EXPECT_EQ(1u, listed.count(name)) << row.signature << " (" << table.area << ") is not in the internal-call list";
            EXPECT_NE(nullptr, row.function) << row.signature;
            EXPECT_NE(placeholder, row.function) << row.signature;
            const auto [entry, inserted] = functionByName.emplace(name, row.function);
            EXPECT_TRUE(inserted || entry->second == row.function) << name << " has two native functions";
            EXPECT_EQ(row.function, ExportTest::ResolveSignature(row.signature)) << row.signature << " does not resolve to its binding";
            EXPECT_EQ(row.function, ExportTest::ResolveSignature(name.c_str())) << name << " is not registered with its binding";
        }
    }
    for (const auto& [area, rows] : kExpectedRowsByArea)
        EXPECT_EQ(1u, areas.count(area)) << area << " is expected but not bound (BindAllInternalCalls.cpp)";
    EXPECT_EQ(functionByName.size(), GetBoundInternalCallCount());
}

TEST(InternalCallRegistration, EveryListedNameHasExactlyOneFunction)
{
    const void* placeholder = GetNotImplementedInternalCall();
    std::set<std::string> bound;
    for (size_t a = 0; a < GetInternalCallAreaCount(); ++a)
        for (size_t i = 0; i < GetInternalCallArea(a).count; ++i)
            bound.insert(NameOf(GetInternalCallArea(a).bindings[i].signature));
    for (size_t i = 0; i < kInternalCallCount; ++i)
    {
        const void* function = ExportTest::ResolveSignature(kInternalCallNames[i]);
        EXPECT_NE(nullptr, function) << kInternalCallNames[i] << " is not registered";
        if (bound.count(kInternalCallNames[i]) == 0)
        {
            EXPECT_EQ(placeholder, function) << kInternalCallNames[i] << " has a function that no area table declares";
        }
    }
}
