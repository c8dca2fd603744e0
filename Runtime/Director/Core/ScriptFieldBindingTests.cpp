// Dotted field paths of a behaviour resolved to offsets (through a value type, refusing the
// behaviour base class and non-float types) and values written by type.

#include "Runtime/Director/Core/DirectorScriptTestTypes.h"
#include "Runtime/Director/Core/ScriptFieldBinding.h"

#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <gtest/gtest.h>


using namespace DirectorScriptTest;

namespace
{
TEST(ScriptFieldBindingTests, PathsResolveToTheFieldsStorage)
{
    auto* object = static_cast<RecordingBehaviour*>(Scripting::InstantiateObject(RecordingBehaviour::StaticClass()));
    // Offsets from the object's start, as the binding counts them.
    auto at = [object](const void* member) { return static_cast<const char*>(member) - reinterpret_cast<const char*>(object); };
    struct Case
    {
        const char* path;
        bool resolves;
        int32_t typeCode;
        ptrdiff_t offset; // -1: not resolved at all
    };
    // The "count" row expects false and yet a real offset, since Resolve fills the binding before
    // it rejects the type. "speedScale.x" fails as a whole although its first name resolves by
    // itself.
    const Case cases[] = {
        { "speedScale", true, ScriptFieldBinding::kFloat, at(&object->speedScale) },
        { "wide", true, ScriptFieldBinding::kDouble, at(&object->wide) },
        { "flag", true, ScriptFieldBinding::kBoolean, at(&object->flag) },
        { "count", false, 8, at(&object->count) },
        { "position.y", true, ScriptFieldBinding::kFloat, at(&object->position.y) },
        { "baseWeight", false, 0, -1 },
        { "position.w", false, 0, -1 },
        { "missing", false, 0, -1 },
        { "speedScale.x", false, 0, -1 },
    };
    for (const Case& c : cases)
    {
        // Names the path in a failure message, as all rows share the same assertions.
        SCOPED_TRACE(c.path);
        // A new binding for each row, so values from an earlier path cannot satisfy a later check.
        ScriptFieldBinding binding;
        EXPECT_EQ(c.resolves, ScriptFieldBinding::Resolve(c.path, object, binding));
        // Rows with -1 compare only the return value; their typeCode of 0 is not checked.
        if (c.offset >= 0)
        {
            EXPECT_EQ(c.typeCode, binding.typeCode);
            EXPECT_EQ(c.offset, binding.offset);
        }
    }
}

TEST(ScriptFieldBindingTests, ValuesAreWrittenByType)
{
    auto* object = static_cast<RecordingBehaviour*>(Scripting::InstantiateObject(RecordingBehaviour::StaticClass()));
    // One binding serves all the fields in turn, because a Resolve that reaches the last name
    // overwrites every member.
    ScriptFieldBinding binding;
    ASSERT_TRUE(ScriptFieldBinding::Resolve("position.z", object, binding));
    ScriptFieldBinding::Write(binding, object, 2.5f);
    EXPECT_EQ(2.5f, object->position.z);
    ASSERT_TRUE(ScriptFieldBinding::Resolve("wide", object, binding));
    ScriptFieldBinding::Write(binding, object, 0.25f);
    // 0.25, like 2.5 above, is exact in both float and double, so widening loses nothing and plain
    // equality holds.
    EXPECT_EQ(0.25, object->wide);
    ASSERT_TRUE(ScriptFieldBinding::Resolve("flag", object, binding));
    const struct
    {
        // Both signs are tried on either side of the threshold. The last row follows two that
        // store true, so it shows that a small value clears the flag and does not merely leave it
        // alone.
        float value;
        bool stored;
    } bools[] = { { 0.0005f, false }, { -0.002f, true }, { 1.0f, true }, { -0.0005f, false } };
    for (const auto& b : bools)
    {
        ScriptFieldBinding::Write(binding, object, b.value);
        EXPECT_EQ(b.stored, object->flag) << b.value;
    }
    // The result is ignored because it is false for this type, but the binding now carries the
    // type code and offset of count, which is what the write below must refuse.
    ScriptFieldBinding::Resolve("count", object, binding);
    object->count = 9;
    ScriptFieldBinding::Write(binding, object, 3.0f);
    EXPECT_EQ(9, object->count) << "an int field is left alone";
}
} // namespace
