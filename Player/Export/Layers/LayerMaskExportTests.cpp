// LayerMask's name lookups through the tag manager, and the mask of several names.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Scripts/Engine/Core/LayerMask.h"

#include <gtest/gtest.h>

using TrelmEngine::LayerMask;

namespace
{
class LayerMaskExportTests : public ExportTest::Fixture
{
};

std::string NameOf(int32_t layer)
{
    return Scripting::StringToCoreString(LayerMask::LayerToName(layer)).c_str();
}
} // namespace

TEST_F(LayerMaskExportTests, NamesAndNumbers)
{
    tags->RegisterLayer(8, "Capsules");
    struct Case
    {
        const char* name;
        int32_t layer;
    } cases[] = {{"Default", 0}, {"Water", 4}, {"UI", 5}, {"Capsules", 8}, {"capsules", -1}, {"", -1}, {"No such layer", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.layer, LayerMask::NameToLayer(Tarnix::String::New(c.name))) << c.name;
    EXPECT_EQ(-1, LayerMask::NameToLayer(nullptr));
    EXPECT_EQ("Capsules", NameOf(8));
    EXPECT_EQ("", NameOf(9));
    TestLogCapture log;
    EXPECT_EQ("", NameOf(32));
    EXPECT_EQ("", NameOf(-1));

    auto* names = Tarnix::ArrayOf<Tarnix::String*>::New(3);
    names->Data()[0] = Tarnix::String::New("Water");
    names->Data()[1] = Tarnix::String::New("unknown");
    names->Data()[2] = Tarnix::String::New("Capsules");
    EXPECT_EQ((1 << 4) | (1 << 8), LayerMask::GetMask(names));
    EXPECT_EQ(0, LayerMask::GetMask(nullptr));
    EXPECT_EQ(0x30, LayerMask::ToInt(LayerMask::FromInt(0x30)));
}
