/*
 * Builds script cache records for small test classes and checks which methods land in which slots,
 * what gets logged and how references are counted. The slot and script type tests call
 * BuildMonoScriptCache directly, so their record stays out of the map and one Release ends it. The
 * sharing, order and threading tests go through scripts, Retain or GetOrCreateMonoScriptCache and
 * then ask the script manager whether the class's key is still in its map. A log capture has to
 * exist before the build, because rejected methods are reported while the record is built.
 */
#include "Runtime/Mono/MonoScriptCache.h"

#include "Platform/Tarnix/GameImage.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "TestSupport/Scripting/MonoScriptTestTypes.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Platform/Tarnix/List.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

namespace
{
    using MonoScriptCacheTests = MonoTest::Fixture;

    // Looks at the class's own methods and not at its bases, so the result is the exact pointer a
    // slot should hold for a method the class declares itself.
    ScriptingMethodPtr MethodOf(ScriptingClassPtr klass, const char* name)
    {
        return Scripting::FindMethodFiltered(klass, name, -1, Scripting::kDontSearchBaseClasses);
    }

    // Message j of the table sits behind the fixed slots, at 28 + j, so the message with ID 3 has
    // slot 31. An unknown name gives -1, which is no valid index into a record's methods.
    int MessageSlot(const char* name)
    {
        MessageHandler& messages = GetMessageHandler();
        for (int j = 0; j < messages.GetMessageCount(); ++j)
            if (strcmp(messages.GetMessageByID(j).messageName, name) == 0)
                return kScriptMethodSlotCount + j;
        return -1;
    }

    // One row: build a record for klass, then look at one slot and at the whole log. Classes are
    // given as functions, so they are fetched inside the loop while the test runs.
    struct SlotCase
    {
        ScriptingClassPtr (*klass)();
        int slot;
        ScriptingClassPtr (*holder)(); // the class whose method the slot holds; null: empty
        const char* message;           // the one record logged, or null for none
    };

    // The loop calls holder without testing the pointer, so a row that expects an empty slot names
    // this function instead of null.
    ScriptingClassPtr NoClass() { return nullptr; }
}

TEST_F(MonoScriptCacheTests, FixedSlotsTakeCheckedMethodsAndLogTheRejectedOnes)
{
    using namespace MonoTest;
    // A coroutine Start leaves kStart empty and fills only kCoroutineStart, while a plain Start
    // fills both. A static Update is passed over without a log, unlike the rejected signatures.
    // The last two rows show the lookup order: a class's own Update wins, and without one the slot
    // holds the method of the base class.
    const SlotCase cases[] = {
        { &CoroutineStart::StaticClass, kStart, &NoClass, nullptr },
        { &CoroutineStart::StaticClass, kCoroutineStart, &CoroutineStart::StaticClass, nullptr },
        { &PlainStart::StaticClass, kStart, &PlainStart::StaticClass, nullptr },
        { &PlainStart::StaticClass, kCoroutineStart, &PlainStart::StaticClass, nullptr },
        { &PlainStart::StaticClass, kAwake, &PlainStart::StaticClass, nullptr },
        { &CoroutineUpdate::StaticClass, kUpdate, &NoClass, "Script error (CoroutineUpdate): Update() can not be a coroutine." },
        { &UpdateWithInt::StaticClass, kUpdate, &NoClass, "Script error (UpdateWithInt): Update() can not take parameters." },
        { &AudioFilter::StaticClass, kOnAudioFilterRead, &AudioFilter::StaticClass, nullptr },
        { &AudioFilterNoInt::StaticClass, kOnAudioFilterRead, &NoClass,
          "Script error (AudioFilterNoInt): OnAudioFilterRead.\nThe function must have exactly 2 parameters.\nThe function will be ignored." },
        { &StaticUpdate::StaticClass, kUpdate, &NoClass, nullptr },
        { &DerivedUpdate::StaticClass, kUpdate, &DerivedUpdate::StaticClass, nullptr },
        { &InheritsUpdate::StaticClass, kUpdate, &BaseUpdate::StaticClass, nullptr },
    };
    for (const SlotCase& test : cases)
    {
        ScriptingClassPtr klass = test.klass();
        // A new capture per row, so the count below covers this class alone.
        TestLogCapture log;
        MonoScriptCache* record = BuildMonoScriptCache(klass, nullptr, 0);
        const char* className = Scripting::GetClassName(klass);
        // Must hold before any slot is read: a class with a negative script type has an empty
        // methods array.
        ASSERT_EQ(kScriptTypeMonoBehaviourDerived, record->scriptType) << className;
        ASSERT_EQ(size_t(kScriptMethodSlotCount + GetMessageHandler().GetMessageCount()), record->methods.size());
        ScriptingClassPtr holder = test.holder();
        // Compares the class that declares the method, not the class the record was built for;
        // that is how the InheritsUpdate row can expect BaseUpdate.
        if (holder == nullptr)
            EXPECT_EQ(nullptr, record->methods[test.slot]) << className << " slot " << test.slot;
        else
            EXPECT_EQ(holder, record->methods[test.slot] != nullptr ? Scripting::GetMethodClass(record->methods[test.slot]) : nullptr)
                << className << " slot " << test.slot;
        if (test.message == nullptr)
            EXPECT_EQ(0u, log.Count()) << className << ": " << (log.Count() ? log.Messages()[0] : "");
        else
        {
            // Fatal on purpose, since the next lines index the first log entry. Exactly one also
            // means that a rejected method is not reported a second time through another slot.
            ASSERT_EQ(1u, log.Count()) << className;
            EXPECT_EQ(test.message, log.Messages()[0]);
            EXPECT_EQ(0x804, log.Modes()[0]);
        }
        record->Release();
    }
}

// Two parameters satisfy the count check, so here it is the type check that rejects the method,
// with a different text from the AudioFilterNoInt row. The array class's name is asked from the
// scripting runtime, so the test does not depend on how it is spelled.
TEST_F(MonoScriptCacheTests, ParameterTypeMismatchNamesEveryExpectedClass)
{
    TestLogCapture log;
    MonoScriptCache* record = BuildMonoScriptCache(MonoTest::AudioFilterTwoFloats::StaticClass(), nullptr, 0);
    EXPECT_EQ(nullptr, record->methods[kOnAudioFilterRead]);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ(std::string("Script error(AudioFilterTwoFloats): OnAudioFilterRead.\nThe function parameters have to be of type: ") +
                  Scripting::GetClassName(manager->GetCommonClasses().floatSingleArray) + " and Int32.\nThe function will be ignored.",
              log.Messages()[0]);
    record->Release();
}

TEST_F(MonoScriptCacheTests, MessagesAreCheckedAgainstTheirParameterType)
{
    using namespace MonoTest;
    // Covers a message that takes no argument and ones that take a bool or an object. By-reference
    // parameters are refused even when the underlying type is right, each keyword with its own
    // text. These errors name the message but not the class, unlike those for the fixed slots.
    const struct
    {
        ScriptingClassPtr (*klass)();
        const char* messageName;
        bool kept;
        const char* error;
    } cases[] = {
        { &PauseWithBool::StaticClass, "OnApplicationPause", true, nullptr },
        { &BecameVisibleWithInt::StaticClass, "OnBecameVisible", false,
          "Script error: OnBecameVisible\nThe message may not have any parameters.\nThe message will be ignored." },
        { &PauseWithRefBool::StaticClass, "OnApplicationPause", false,
          "Script error: OnApplicationPause\nref keyword is not allowed in bool parameter.\nThe message will be ignored." },
        { &PauseWithOutBool::StaticClass, "OnApplicationPause", false,
          "Script error: OnApplicationPause\nout keyword is not allowed in bool parameter.\nThe message will be ignored." },
        { &PauseWithInt::StaticClass, "OnApplicationPause", false,
          "Script error: OnApplicationPause\nThis message parameter has to be of type: bool\nThe message will be ignored." },
        { &TouchedByHost::StaticClass, "OnScriptHostTouched", true, nullptr },
        { &TouchedBySettings::StaticClass, "OnScriptHostTouched", false,
          "Script error: OnScriptHostTouched\nThis message parameter has to be of type: ScriptHost\nThe message will be ignored." },
        { &FocusWithTwo::StaticClass, "OnApplicationFocus", false,
          "Script error: OnApplicationFocus\nThe message must have 0 or 1 parameters.\nThe message will be ignored." },
    };
    for (const auto& test : cases)
    {
        const int slot = MessageSlot(test.messageName);
        // Stops on a name that is not in the message table, where the slot would be -1 and the
        // lookup below would read outside the array.
        ASSERT_GE(slot, kScriptMethodSlotCount) << test.messageName;
        TestLogCapture log;
        MonoScriptCache* record = BuildMonoScriptCache(test.klass(), nullptr, 0);
        EXPECT_EQ(test.kept, record->methods[slot] != nullptr) << Scripting::GetClassName(test.klass());
        if (test.error == nullptr)
            EXPECT_EQ(0u, log.Count());
        else
        {
            ASSERT_EQ(1u, log.Count()) << Scripting::GetClassName(test.klass());
            EXPECT_EQ(test.error, log.Messages()[0]);
        }
        record->Release();
    }
}

// One class declares several messages, so the single log entry also proves that the empty
// OnDidModifyMotion slot and the placeholder argument type are passed over silently. The
// deprecation is a warning, not a rejection: the method keeps its slot, and the entry has another
// mode than the signature errors.
TEST_F(MonoScriptCacheTests, OnlyMessagesSentToScriptsGetSlotsAndTheLevelMessageWarnsOnce)
{
    TestLogCapture log;
    MonoScriptCache* record = BuildMonoScriptCache(MonoTest::MessageTargets::StaticClass(), nullptr, 0);
    EXPECT_NE(nullptr, record->methods[MessageSlot("OnBecameVisible")]);
    EXPECT_EQ(nullptr, record->methods[MessageSlot("OnDidModifyMotion")]);
    EXPECT_NE(nullptr, record->methods[MessageSlot("OnLevelWasLoaded")]) << "checked and kept";
    EXPECT_NE(nullptr, record->methods[MessageSlot("OnControllerColliderHit")]) << "a placeholder argument type";
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("OnLevelWasLoaded was found on MessageTargets\nThis message has been deprecated and will be removed in a later version of "
              "Trelm.\nAdd a delegate to SceneManager.sceneLoaded instead to get notifications after scene loading has completed",
              log.Messages()[0]);
    EXPECT_EQ(0x200, log.Modes()[0]);
    record->Release();
}

// A class that cannot be used still gets a record, so the answer is stored like any other.
// Building it logs nothing; the reason is available as a format text instead.
TEST_F(MonoScriptCacheTests, UnusableClassesGetTheirScriptTypeAndNoMethods)
{
    using namespace MonoTest;
    const struct
    {
        ScriptingClassPtr klass;
        int32_t scriptType;
        const char* text;
    } cases[] = {
        { nullptr, kScriptTypeClassNotFound, "The referenced script (%s) on this Behaviour is missing!" },
        { AbstractBehaviour::StaticClass(), kScriptTypeClassIsAbstract, "The class named '%s' is abstract. The script class can't be abstract!" },
        { NotAScript::StaticClass(), kScriptTypeNotInherited, "The class named '%s' is not derived from MonoBehaviour or ScriptableObject!" },
        { Tarnix::List<int32_t>::StaticClass(), kScriptTypeClassIsGeneric,
          "The class named '%s' is generic. Generic MonoBehaviours are not supported!" },
        { Settings::StaticClass(), kScriptTypeScriptableObjectDerived, nullptr },
        { PlainStart::StaticClass(), kScriptTypeMonoBehaviourDerived, nullptr },
    };
    for (const auto& test : cases)
    {
        TestLogCapture log;
        MonoScriptCache* record = BuildMonoScriptCache(test.klass, nullptr, 7);
        EXPECT_EQ(test.scriptType, record->scriptType);
        EXPECT_EQ(test.scriptType >= 0, !record->methods.empty());
        // The key is the inverted pointer, so the row with a null class expects a key with all 64
        // bits set rather than 0.
        EXPECT_EQ(~uint64_t(uintptr_t(test.klass)), record->classKey);
        EXPECT_EQ(7, record->executionOrder.load());
        EXPECT_EQ(0u, log.Count());
        if (test.text != nullptr)
            EXPECT_STREQ(test.text, GetScriptTypeErrorFormat(test.scriptType));
        else
            EXPECT_EQ(nullptr, GetScriptTypeErrorFormat(test.scriptType));
        record->Release();
    }
    // Values that no row above produces, so only their texts are checked.
    EXPECT_STREQ("The class named '%s' is an interface. The script can't be an interface!", GetScriptTypeErrorFormat(-5));
    EXPECT_STREQ("The class named '%s' does not exist!", GetScriptTypeErrorFormat(-3));
    EXPECT_STREQ("The class named '%s' is not yet initialized!", GetScriptTypeErrorFormat(-1));
}

// Counts down the shared record: 3 with both scripts, 2 after the first release. The second
// release leaves just the map's reference, which goes too, and the entry disappears.
TEST_F(MonoScriptCacheTests, TwoScriptsOfOneClassShareOneRecordThatGoesWithTheLast)
{
    MonoScript* first = CreateMonoScriptForClass(MonoTest::PlainStart::StaticClass());
    MonoScript* second = CreateMonoScriptForClass(MonoTest::PlainStart::StaticClass());
    ASSERT_NE(nullptr, first->GetScriptCache());
    MonoScriptCache* record = first->GetScriptCache();
    EXPECT_EQ(record, second->GetScriptCache());
    EXPECT_EQ(3, record->refCount.load()); // the map and both scripts
    EXPECT_EQ(record, manager->FindScriptCache(record->classKey));

    // Taken while the record is in the map and compared as a difference, so entries from elsewhere
    // do not matter.
    const size_t before = manager->GetScriptCacheCount();
    first->ReleaseScriptCache();
    EXPECT_EQ(2, record->refCount.load());
    second->ReleaseScriptCache();
    EXPECT_EQ(before - 1, manager->GetScriptCacheCount());
    // The key is computed from the class again because the record is gone by now and its classKey
    // must not be read.
    EXPECT_EQ(nullptr, manager->FindScriptCache(~uint64_t(uintptr_t(MonoTest::PlainStart::StaticClass()))));
    Object::DestroyObject(first);
    Object::DestroyObject(second);
}

// Build gives count 1 and Retain adds one. When Retain enters the record, the first of those
// references becomes the map's, so the caller owes a single Release.
TEST_F(MonoScriptCacheTests, RetainEntersABuiltRecordInTheMapOnce)
{
    MonoScriptCache* record = BuildMonoScriptCache(MonoTest::InheritsUpdate::StaticClass(), nullptr, 0);
    EXPECT_EQ(nullptr, manager->FindScriptCache(record->classKey));
    record->Retain();
    EXPECT_EQ(record, manager->FindScriptCache(record->classKey));
    MonoScriptCache* second = BuildMonoScriptCache(MonoTest::InheritsUpdate::StaticClass(), nullptr, 0);
    second->Retain();
    EXPECT_EQ(record, manager->FindScriptCache(record->classKey)) << "the first entered stays";
    // This record found its class already taken and never entered the map, so both references,
    // from Build and from Retain, are still the caller's to release.
    second->Release();
    second->Release();
    // Copied first, since the next Release destroys the record.
    const uint64_t key = record->classKey;
    record->Release(); // the holder's; the map's goes with it
    EXPECT_EQ(nullptr, manager->FindScriptCache(key));
}

// An order of 0 means none was given: a found record keeps what it has, while -40 replaces it.
// Each of the three calls also takes a reference, including those inside the expectations, which
// makes 4 with the map's. Three releases therefore empty the map entry.
TEST_F(MonoScriptCacheTests, AFoundRecordTakesANonZeroExecutionOrder)
{
    MonoScriptCache* record = GetOrCreateMonoScriptCache(MonoTest::Settings::StaticClass(), nullptr, 0);
    EXPECT_EQ(record, GetOrCreateMonoScriptCache(MonoTest::Settings::StaticClass(), nullptr, 0));
    EXPECT_EQ(0, record->executionOrder.load());
    EXPECT_EQ(record, GetOrCreateMonoScriptCache(MonoTest::Settings::StaticClass(), nullptr, -40));
    EXPECT_EQ(-40, record->executionOrder.load());
    EXPECT_EQ(4, record->refCount.load());
    const uint64_t key = record->classKey;
    for (int i = 0; i < 3; ++i)
        record->Release();
    EXPECT_EQ(nullptr, manager->FindScriptCache(key));
}

// Every round ends with the class out of the map, so the next one races to create the record again
// instead of merely finding it.
TEST_F(MonoScriptCacheTests, ThreadsRacingForOneClassGetOneRecord)
{
    constexpr int kThreads = 3;
    constexpr int kRounds = 50;
    // A deadlock or a thread that never arrives would otherwise hang the run in the spin loop or
    // in join.
    TestWatchdog watchdog("ThreadsRacingForOneClassGetOneRecord: stuck for 60 s");
    for (int round = 0; round < kRounds; ++round)
    {
        std::atomic<int> ready { 0 };
        MonoScriptCache* found[kThreads] = {};
        std::thread threads[kThreads];
        // The index is captured by value because the loop moves on while the thread is running;
        // the rest is shared by reference and outlives the joins.
        for (int t = 0; t < kThreads; ++t)
            threads[t] = std::thread([&, t] {
                // Done before the thread reports ready, so attaching does not spread out the calls
                // that are meant to collide.
                Scripting::AttachCurrentThread(Scripting::GetDomain());
                ready.fetch_add(1);
                // Spins until the last thread has arrived, so that the lookups start as close
                // together as possible.
                while (ready.load() < kThreads)
                {
                }
                // Each thread writes its own element, and the main thread reads them after join,
                // so the array needs no lock.
                found[t] = GetOrCreateMonoScriptCache(MonoTest::DerivedUpdate::StaticClass(), nullptr, 0);
            });
        for (std::thread& thread : threads)
            thread.join();
        for (int t = 1; t < kThreads; ++t)
            EXPECT_EQ(found[0], found[t]) << "round " << round;
        // One reference per caller plus the map's: 3 + 1 = 4. A lost or doubled count in the race
        // would show here.
        EXPECT_EQ(kThreads + 1, found[0]->refCount.load());
        for (int t = 0; t < kThreads; ++t)
            found[t]->Release();
        EXPECT_EQ(nullptr, manager->FindScriptCache(~uint64_t(uintptr_t(MonoTest::DerivedUpdate::StaticClass()))));
    }
}

namespace
{
    // The callbacks are plain functions that cannot capture anything, so they leave their results
    // in these statics, which the test resets before use.
    MonoScriptCache* s_CreatedRecord = nullptr;
    void RememberCreatedRecord(MonoScriptCache* record)
    {
        s_CreatedRecord = record;
        // Changes the record from inside the callback, so the test can see that the flag survives
        // to the caller of BuildMonoScriptCache.
        record->isStateMachineBehaviour = true;
    }

    int s_ModuleChecks = 0;
    // Accepts any signature and counts its calls, so a filled slot shows that the module's checker
    // was asked.
    ScriptingMethodPtr AcceptModuleMethod(ScriptingMethodPtr method, ScriptingClassPtr, MonoScript*)
    {
        ++s_ModuleChecks;
        return method;
    }
}

TEST_F(MonoScriptCacheTests, ModuleSlotsAndTheCreationCallbackSeeEveryUsableRecord)
{
    s_ModuleChecks = 0;
    s_CreatedRecord = nullptr;
    // Both registrations must come before the build, which is when the slot tables and the
    // creation callback are used.
    RegisterScriptMessageMethod(kFirstModuleSlot, &AcceptModuleMethod, "Ping");
    GlobalCallbacks::Get().ScriptCacheCreated().Register(&RememberCreatedRecord);
    MonoScriptCache* record = BuildMonoScriptCache(MonoTest::PlainStart::StaticClass(), nullptr, 0);
    GlobalCallbacks::Get().ScriptCacheCreated().Unregister(&RememberCreatedRecord);
    // Takes the checker out of the shared slot table again, so records built by later tests do not
    // run it.
    RegisterScriptMessageMethod(kFirstModuleSlot, nullptr, "");

    EXPECT_EQ(record, s_CreatedRecord);
    EXPECT_TRUE(record->isStateMachineBehaviour);
    EXPECT_EQ(1, s_ModuleChecks);
    EXPECT_EQ(MethodOf(MonoTest::PlainStart::StaticClass(), "Ping"), record->methods[kFirstModuleSlot]);
    record->Release();

    s_CreatedRecord = nullptr;
    MonoScriptCache* unusable = BuildMonoScriptCache(MonoTest::NotAScript::StaticClass(), nullptr, 0);
    EXPECT_EQ(nullptr, s_CreatedRecord);
    unusable->Release();
}

TEST_F(MonoScriptCacheTests, ErrorsCarryTheScriptsInstanceID)
{
    MonoScript* script = CreateObjectFromCode<MonoScript>();
    script->SetNames(Tarnix::kGameImageFileName, "Game", "UpdateWithInt");
    // Opened before Rebuild, which is the step expected to log the rejected Update.
    TestLogCapture log;
    script->Rebuild();
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ(script->GetInstanceID(), log.InstanceIDs()[0]);
    // A rejected callback costs the class its slot, not its usability: the script still resolves
    // to it.
    EXPECT_EQ(MonoTest::UpdateWithInt::StaticClass(), script->GetClass());
    Object::DestroyObject(script);
}

// The map's reference and the script's are independent: deleting the manager takes the count from
// 2 to 1, and the script can still answer for its class. Release must therefore cope with there
// being no manager.
TEST_F(MonoScriptCacheTests, RecordsOutliveTheScriptManagerUntilTheirLastHolder)
{
    MonoScript* script = CreateMonoScriptForClass(MonoTest::BaseUpdate::StaticClass());
    MonoScriptCache* record = script->GetScriptCache();
    ASSERT_EQ(2, record->refCount.load());
    TRELM_DELETE(manager, kMemScriptManager);
    // Cleared so that nothing later reaches the deleted manager through the fixture.
    manager = nullptr;
    EXPECT_EQ(1, record->refCount.load()) << "the map's reference went with the manager";
    EXPECT_EQ(MonoTest::BaseUpdate::StaticClass(), script->GetClass());
    Object::DestroyObject(script); // the last release, without a manager
}
