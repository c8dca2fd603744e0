/*
 * Checks the path from field rules to finished commands on small script classes made for the
 * purpose. Some tests call ShouldTransferField or EmitSerializationCommandsForField directly with
 * hand-made descriptors, while others build a whole record or take one from the cache. They pin
 * down command order, the function chosen for a type, meta flags, the depth warning and the
 * difference between an empty list and none. Several expectations compare addresses within the
 * traits tables, so they depend on the order of the rows there.
 */
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandBuilder.h"

#include "Runtime/Logging/LogRecord.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptSerializationTestTypes.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraitsCache.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace SerializationTest
{

namespace
{

    // Returns null when no field has the name. Describe turns that into a test failure and stops
    // before using the field.
    ScriptingFieldPtr FieldNamed(ScriptingClassPtr klass, const char* name)
    {
        dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
        Scripting::GetFields(klass, fields);
        for (ScriptingFieldPtr field : fields)
            if (strcmp(Scripting::GetFieldName(field), name) == 0)
                return field;
        return nullptr;
    }

    // The descriptor the class walk makes for a field.
    SerializationFieldDescriptor Describe(ScriptingClassPtr klass, const char* name, int32_t depth = 0,
                                          const SerializationFieldDescriptor* parent = nullptr)
    {
        SerializationFieldDescriptor descriptor;
        descriptor.field = FieldNamed(klass, name);
        EXPECT_NE(nullptr, descriptor.field) << name;
        if (descriptor.field == nullptr)
            return descriptor;
        descriptor.type = Scripting::GetFieldType(descriptor.field);
        descriptor.fieldClass = Scripting::GetTypeClassOrElementClass(descriptor.type);
        descriptor.typeCode = Scripting::GetTypeKind(descriptor.type);
        descriptor.attributeFlags = Scripting::GetFieldFlags(descriptor.field);
        descriptor.name = Scripting::GetFieldName(descriptor.field);
        descriptor.depth = depth;
        descriptor.declaringClass = klass;
        descriptor.parent = parent;
        return descriptor;
    }

    // Commands without a field name appear as "<callback>", so a comparison of names also shows
    // where callbacks sit.
    std::vector<std::string> CommandNames(const SerializationCommandList& list)
    {
        std::vector<std::string> names;
        for (const SerializationCommand& command : list.commands)
            names.push_back(command.name != nullptr ? command.name : "<callback>");
        return names;
    }
}

TEST(SerializationCommandsTests, ShouldTransferFieldFollowsTheFieldRules)
{
    // All cases run at depth 0, so the depth limit plays no part in a rejection. m_Self and m_Next
    // both have the type of their declaring class and differ only in whether that class is an
    // engine object.
    const struct
    {
        ScriptingClassPtr klass;
        const char* field;
        bool transferred;
    } cases[] = {
        { FieldRules::StaticClass(), "m_Public", true },
        { FieldRules::StaticClass(), "m_Private", false },
        { FieldRules::StaticClass(), "m_PrivateSerialized", true }, // SerializeField
        { FieldRules::StaticClass(), "s_Static", false },
        { FieldRules::StaticClass(), "m_InitOnly", false },
        { FieldRules::StaticClass(), "m_NotSerialized", false },
        { FieldRules::StaticClass(), "m_Delegate", false },
        { FieldRules::StaticClass(), "m_Self", true },                          // an engine-object reference
        { FieldRules::StaticClass(), "<Dotted>k__BackingField.x", false },
        { Node::StaticClass(), "m_Next", false },                               // its own class, no engine object
        { Node::StaticClass(), "m_Value", true },
        { PrivateByClass::StaticClass(), "m_Hidden", true },                    // SerializePrivateVariables
    };
    for (const auto& c : cases)
    {
        SerializationCommandList list;
        SerializationFieldDescriptor field = Describe(c.klass, c.field);
        // Starts from all bits set, so the check below fails if any path returns before the flags
        // are cleared, including the paths that reject the field.
        field.metaFlags = 0xFFFFFFFF;
        EXPECT_EQ(c.transferred, ShouldTransferField(list, c.klass, 0, field)) << c.field;
        EXPECT_EQ(0u, field.metaFlags) << "cleared first: " << c.field;
        EXPECT_FALSE(list.depthWarningReported);
    }
}

TEST(SerializationCommandsTests, CommandsCarryTheFieldAndSkipWhatCannotBeTransferred)
{
    // Must exist before the build, because the enum error is logged while the commands are being
    // emitted.
    TestLogCapture log;
    // Built directly instead of through the cache, so the test owns the record and has to free it
    // at the end.
    ClassSerializationCommands* record = BuildClassSerializationCommands(FieldRules::StaticClass());
    ASSERT_NE(nullptr, record);
    // One slot for each of the five built-in kinds, whether or not its list holds any commands.
    EXPECT_EQ(5, record->count);
    const SerializationCommandList* write = record->Find(kScriptTransferBinaryWrite);
    ASSERT_NE(nullptr, write);
    // m_Self is an engine-object reference; m_Wide, a 64-bit enum, has no function.
    EXPECT_EQ((std::vector<std::string> { "m_Public", "m_PrivateSerialized", "m_Self", "m_Narrow" }), CommandNames(*write));
    // Index 2 is m_Self and index 3 is m_Narrow, as fixed by the name comparison above. An
    // engine-object field takes the function of the shared objectReference entry.
    EXPECT_EQ(GetTransferFunctionTraits(kScriptTransferBinaryWrite)->objectReference.single, write->commands[2].function);
    const SerializationCommand& narrow = write->commands[3];
    // The command carries the name of the enum itself, not that of its underlying integer type.
    EXPECT_STREQ("Narrow", narrow.typeName);
    EXPECT_EQ(Scripting::GetFieldOffset(FieldNamed(FieldRules::StaticClass(), "m_Narrow")), narrow.offset);
    EXPECT_TRUE(narrow.isValueType);

    // At least one message is required, not exactly one, because the class is walked once per kind
    // and more than one walk may meet the field.
    size_t enumErrors = 0;
    for (size_t i = 0; i < log.Count(); ++i)
        if (log.Messages()[i] == "Unsupported enum type 'Wide' used for field 'm_Wide' in class 'FieldRules'")
        {
            ++enumErrors;
            EXPECT_EQ(LogMode::kError, log.Modes()[i] & LogMode::kError);
        }
    EXPECT_GE(enumErrors, 1u);

    // Both bytes of the kind count: the remapper's list is 263, never 7.
    EXPECT_NE(nullptr, record->Find(kScriptTransferRemap));
    // 263 is 0x107, whose low byte is 7. A lookup that compared low bytes alone would wrongly find
    // the remap list here.
    EXPECT_EQ(nullptr, record->Find(7));
    // No list was built for this kind, so the answer is null and not an empty list.
    EXPECT_EQ(nullptr, record->Find(kScriptTransferJSONWrite));
    FreeClassSerializationCommands(record);
}

TEST(SerializationCommandsTests, TheRemapListOfNumbersIsEmpty)
{
    // Opened before the lookup and held to the end of the test, because it keeps the record alive.
    // The record belongs to the cache and is not freed here.
    SerializationCache::ReadScope scope;
    const ClassSerializationCommands* record = SerializationCache::Get(AllRows::StaticClass());
    ASSERT_NE(nullptr, record);
    // The list must exist although it is empty. Otherwise each remap of such a class would build a
    // temporary list just to find nothing.
    ASSERT_NE(nullptr, record->Find(kScriptTransferRemap));
    EXPECT_TRUE(record->Find(kScriptTransferRemap)->commands.empty());
    ASSERT_NE(nullptr, record->Find(kScriptTransferBinaryRead));
    // 29 single fields, 29 arrays of the same types and one list make 59 commands.
    EXPECT_EQ(59u, record->Find(kScriptTransferBinaryRead)->commands.size()) << "29 rows, their arrays and the list";
    EXPECT_EQ(nullptr, SerializationCache::Get(nullptr));
}

TEST(SerializationCommandsTests, BooleanAndCharCarryTheirFlagsWhereByteAndUInt16ShareTheirFunctions)
{
    const TransferScriptingTraits* traits = GetTransferFunctionTraits(kScriptTransferBinaryRead);
    ASSERT_NE(nullptr, traits);
    ASSERT_EQ(32u, traits->entries.size()) << "29 plain rows and the three wrapped values; the style row is absent";
    ScriptingImagePtr corlib = Scripting::GetCorlibImage();
    const TypeTransferEntry* boolean = FindTransferFunctions(*traits, Scripting::FindClassInImage(corlib, "System", "Boolean"), nullptr, nullptr);
    const TypeTransferEntry* byte = FindTransferFunctions(*traits, Scripting::FindClassInImage(corlib, "System", "Byte"), nullptr, nullptr);
    const TypeTransferEntry* character = FindTransferFunctions(*traits, Scripting::FindClassInImage(corlib, "System", "Char"), nullptr, nullptr);
    const TypeTransferEntry* uint16 = FindTransferFunctions(*traits, Scripting::FindClassInImage(corlib, "System", "UInt16"), nullptr, nullptr);
    ASSERT_TRUE(boolean && byte && character && uint16);
    // Boolean and Byte share their transfer functions, so the meta flag is what tells the two
    // entries apart. Char and UInt16 are checked in the same way below.
    EXPECT_EQ(0x100u, boolean->metaFlags);
    EXPECT_EQ(0u, byte->metaFlags);
    EXPECT_EQ(boolean->single, byte->single);
    EXPECT_EQ(boolean->fixedBuffer, byte->fixedBuffer);
    EXPECT_EQ(0x2000000u, character->metaFlags);
    EXPECT_EQ(0u, uint16->metaFlags);
    EXPECT_EQ(character->array, uint16->array);
    // Compares addresses, not contents: the lookup returns a pointer into the table, and the Int32
    // row has to be its first element.
    EXPECT_EQ(&traits->entries[0], FindTransferFunctions(*traits, Scripting::FindClassInImage(corlib, "System", "Int32"), nullptr, nullptr))
        << "row 1 comes first";
    // The class has no row of its own. As an engine object it falls through to the shared
    // objectReference entry.
    EXPECT_EQ(&traits->objectReference, FindTransferFunctions(*traits, FieldRules::StaticClass(), nullptr, nullptr));
}

// A nine-deep composition chain: the field at depth 8 is cut and one warning names the
// hierarchy from 8 down to 0.
TEST(SerializationCommandsTests, TheDepthLimitWarnsOncePerListWithTheHierarchy)
{
    // Sized in advance because each descriptor points at the one before it. Growing the vector
    // during the loop could move the elements and leave those pointers dangling.
    std::vector<SerializationFieldDescriptor> chain(9);
    for (int32_t depth = 0; depth < 9; ++depth)
        chain[size_t(depth)] = Describe(Link::StaticClass(), "m_Other", depth, depth > 0 ? &chain[size_t(depth) - 1] : nullptr);

    // One script asset per class, also when the test repeats.
    MonoScript* script = FindMonoScriptByClass(GetMonoManagerPtr()->GetScripts(), Link::StaticClass());
    if (script == nullptr)
        script = CreateMonoScriptForClass(Link::StaticClass());
    ASSERT_NE(nullptr, script);
    // Starts after the script asset is in place, so messages from creating it are not captured.
    TestLogCapture log;
    // Scans the log afresh on every call, so the result covers the messages captured up to that
    // moment.
    auto warnings = [&log] {
        std::vector<size_t> found;
        for (size_t i = 0; i < log.Count(); ++i)
            if (log.Messages()[i].find("Serialization depth limit") != std::string::npos)
                found.push_back(i);
        return found;
    };
    SerializationCommandList list;
    // The rule is depth greater than 7, so depth 7 still passes and depth 8 is the first to be
    // cut.
    EXPECT_TRUE(ShouldTransferField(list, Link::StaticClass(), 7, chain[7]));
    EXPECT_TRUE(warnings().empty());
    EXPECT_FALSE(ShouldTransferField(list, Link::StaticClass(), 8, chain[8]));
    // The second rejection is silent, because the first one set depthWarningReported on the same
    // list. The result is still false.
    EXPECT_FALSE(ShouldTransferField(list, Link::StaticClass(), 8, chain[8]));
    ASSERT_EQ(1u, warnings().size());
    EXPECT_TRUE(list.depthWarningReported);
    const size_t warning = warnings()[0];
    EXPECT_EQ(LogMode::kWarning, log.Modes()[warning]);
    // The script asset is looked up only on the main thread; elsewhere the ID would be 0 and this
    // comparison could not hold.
    EXPECT_EQ(script->GetInstanceID(), log.InstanceIDs()[warning]) << "the declaring class's script asset";
    std::string expected = "Serialization depth limit 7 exceeded at 'Game::Link.m_Other'. There may be an object composition cycle in one "
                           "or more of your serialized classes.\n\nSerialization hierarchy:\n";
    // The report starts at the rejected field and follows the parents outwards, giving nine lines
    // from "8: " down to "0: ".
    for (int depth = 8; depth >= 0; --depth)
        expected += std::to_string(depth) + ": Game::Link.m_Other\n";
    EXPECT_EQ(expected, log.Messages()[warning]);

    // A number at depth 8 is still transferred.
    SerializationFieldDescriptor value = Describe(Link::StaticClass(), "m_Value", 8, &chain[7]);
    // The limit applies to class, array and List fields. A plain number cannot nest any further,
    // so its depth does not matter.
    EXPECT_TRUE(ShouldTransferField(list, Link::StaticClass(), 8, value));
}

TEST(SerializationCommandsTests, AFixedBufferInsideANestedValueIsOneFlaggedCommand)
{
    const TransferScriptingTraits* traits = GetTransferFunctionTraits(kScriptTransferBinaryRead);
    // Depth 1 and the parent descriptor below stand for a buffer reached through the m_Holder
    // field of another class.
    const SerializationBuildContext context { BufferHolder::StaticClass(), 1, kScriptTransferBinaryRead, traits };
    SerializationFieldDescriptor owner = Describe(WithBuffer::StaticClass(), "m_Holder");
    SerializationFieldDescriptor buffer = Describe(BufferHolder::StaticClass(), "buffer", 1, &owner);
    SerializationCommandList list;
    ASSERT_TRUE(ShouldTransferField(list, BufferHolder::StaticClass(), 1, buffer));
    // A null record is passed here, as when a run builds a temporary list for a kind that has
    // none.
    EmitSerializationCommandsForField(context, buffer, list, nullptr);
    // The whole buffer becomes a single command. It uses the fixedBuffer function of the element
    // type, while fieldTypeClass still names the struct that wraps the buffer.
    ASSERT_EQ(1u, list.commands.size());
    EXPECT_EQ(kFixedBufferMetaFlag, list.commands[0].metaFlags);
    EXPECT_EQ(traits->entries[0].fixedBuffer, list.commands[0].function) << "the Int32 row's";
    EXPECT_EQ(FixedInts::StaticClass(), list.commands[0].fieldTypeClass);

    // Not inside a nested value: no fixed buffer, only a nested struct of its one field.
    SerializationFieldDescriptor top = Describe(BufferHolder::StaticClass(), "buffer");
    SerializationCommandList topList;
    // The context is the same as before. Only the descriptor differs, with depth 0 and no parent,
    // and that is enough to lose the fixed buffer treatment.
    EmitSerializationCommandsForField(context, top, topList, nullptr);
    // The first command opens the nested struct and the second is its one field.
    // nestedCommandCount is 1 because it leaves out the opening command itself.
    ASSERT_EQ(2u, topList.commands.size());
    EXPECT_EQ(traits->nestedObject.single, topList.commands[0].function);
    EXPECT_EQ(1, topList.commands[0].nestedCommandCount);
    for (const SerializationCommand& command : topList.commands)
        EXPECT_EQ(0u, command.metaFlags & kFixedBufferMetaFlag);
}
} // namespace SerializationTest
