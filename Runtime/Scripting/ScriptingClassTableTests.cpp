/*
 * Covers the life of a class table: building on first use, filling slots in entry order, reporting
 * missing required entries, freeing and rebuilding. The game table is built through Get and
 * through the common scripting classes, with a counter in its build function. The web-request
 * table is built directly against a small image made here. The tables are statics shared by the
 * tests, so tests that count builds first free the table and reset the counter.
 */
#include "Runtime/Scripting/ScriptingClassTable.h"

#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/PendingMetadata.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "TestSupport/Scripting/ScriptingTestSupport.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/ScriptingBackend/ScriptingTestTypes.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    typedef ScriptingClassTableEntry Entry;

    // Slots 0 to 6 follow this order. Rows 2 and 4 are the required ones that cannot be found, so
    // a build logs two messages, counts 2 missing and names row 2 as the first.
    const Entry kGameEntries[] = {
        { Entry::kClass, true, "Game", "Derived", nullptr },
        { Entry::kClass, false, "Game", "Absent", nullptr },       // optional: silent
        { Entry::kClass, true, "Game", "Missing", nullptr },       // required: one message
        { Entry::kMethod, true, "Game", "Derived", "OnlyInBase" }, // found in the base
        { Entry::kMethod, true, "Game", "Derived", "Vanished" },   // required: one message
        { Entry::kMethod, false, "Game", "Absent", "Anything" },   // optional: silent
        { Entry::kClass, true, "Game", "Outer/Inner", nullptr },
    };

    // Counts runs of the build function. A direct call of s_GameTable.Build() would not be
    // counted.
    int s_ClassTableBuilds = 0;
    // Declared ahead because the table takes the functions' addresses while their bodies use the
    // table.
    void BuildGameTable();
    void FreeGameTable();
    ScriptingClassTable s_GameTable(Tarnix::kGameImageFileName, "Runtime/Scripting/ScriptingClassTableTests", kGameEntries,
                                    sizeof(kGameEntries) / sizeof(kGameEntries[0]), &BuildGameTable, &FreeGameTable);
    void BuildGameTable()
    {
        ++s_ClassTableBuilds;
        s_GameTable.Build();
    }
    void FreeGameTable() { s_GameTable.Free(); }
}

TEST(ScriptingClassTableTests, BuildsOnceFillsEverySlotAndNamesEachMissingRequiredEntry)
{
    // Start-up or an earlier test may have left the table built. Get would then return the old
    // slots, and neither a build nor a message would be seen.
    s_GameTable.Free();
    s_ClassTableBuilds = 0;
    TestLogCapture log;
    void* const* first = s_GameTable.Get();
    ASSERT_NE(nullptr, first);
    // The second call finds the slots present and returns the same block, so the counter stays at
    // 1.
    EXPECT_EQ(first, s_GameTable.Get());
    EXPECT_EQ(1, s_ClassTableBuilds);

    EXPECT_EQ(ScriptingTest::Derived::StaticClass(), s_GameTable.GetClass(0));
    EXPECT_EQ(nullptr, first[1]);
    EXPECT_EQ(nullptr, first[2]);
    // The row names Derived, yet the handle is the one declared in Base: the method lookup also
    // searches base classes.
    EXPECT_EQ(Scripting::FindMethod(ScriptingTest::Base::StaticClass(), "OnlyInBase", 0), s_GameTable.GetMethod(3));
    EXPECT_EQ(nullptr, first[4]);
    EXPECT_EQ(nullptr, first[5]);
    EXPECT_EQ(ScriptingTest::Inner::StaticClass(), s_GameTable.GetClass(6));

    // Exactly two messages, in entry order: rows 1 and 5 are missing as well, but they are
    // optional.
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ(std::string("Unable to find type [") + Tarnix::kGameImageFileName + "]Game.Missing", log.Messages()[0]);
    EXPECT_EQ(std::string("Unable to find method Vanished in [") + Tarnix::kGameImageFileName + "]Game.Derived", log.Messages()[1]);
    EXPECT_EQ(2u, s_GameTable.GetMissingRequiredCount());
    EXPECT_EQ(&kGameEntries[2], s_GameTable.GetFirstMissingRequired());
}

TEST(ScriptingClassTableTests, FreedTablesRebuildOnUseAndWithEveryInitializeButRegisterOnce)
{
    TestLogCapture log;
    // Makes sure the table has been built, and its pair registered, before it is freed.
    s_GameTable.Get();
    s_GameTable.Free();
    EXPECT_EQ(nullptr, s_GameTable.GetSlots());
    s_ClassTableBuilds = 0;
    EXPECT_NE(nullptr, s_GameTable.Get());
    EXPECT_EQ(1, s_ClassTableBuilds);

    // The pair is held once in the lists however often the table was built through Get.
    CommonScriptingClasses common;
    CommonScriptingClasses::Initialize(common);
    // One build came from Get above and one from Initialize. If the rebuild had added the pair a
    // second time, the count would be 3.
    EXPECT_EQ(2, s_ClassTableBuilds);
    CommonScriptingClasses::Release(common);
    // Release ran the table's free function, so the slots are gone without a direct call of Free.
    EXPECT_EQ(nullptr, s_GameTable.GetSlots());

    // Initialize builds every table, also one nobody asked for yet.
    CommonScriptingClasses::Initialize(common);
    // The table was absent again after Release, and Initialize built it once more without any call
    // of Get.
    EXPECT_EQ(3, s_ClassTableBuilds);
    EXPECT_NE(nullptr, s_GameTable.GetSlots());
    CommonScriptingClasses::Release(common);
    ScriptingTest::InstallTestCoreTableSlots();
}

TEST(ScriptingClassTableTests, AnAbsentTableIsNeverBuiltOnAnotherThread)
{
    s_GameTable.Free();
    s_ClassTableBuilds = 0;
    // Both values start non-null and are never dereferenced, so finding null later proves that the
    // thread stored its results.
    void* const* seen = reinterpret_cast<void* const*>(1);
    ScriptingClassPtr klass = reinterpret_cast<ScriptingClassPtr>(1);
    std::thread reader([&seen, &klass]() {
        seen = s_GameTable.Get();
        klass = s_GameTable.GetClass(0); // absent: null, not a read through a null table
    });
    // The join has to come before the checks: it makes the thread's writes to the captured locals
    // visible here.
    reader.join();
    EXPECT_EQ(nullptr, seen);
    EXPECT_EQ(nullptr, klass);
    EXPECT_EQ(0, s_ClassTableBuilds);
}

namespace
{
    // The web-request module's rows: four optional download-handler methods and the optional
    // operation class between two required methods.
    const Entry kWebRequestLikeEntries[] = {
        { Entry::kMethod, true, "TrelmEngine.Networking", "CertificateHandler", "ValidateCertificateNative" },
        { Entry::kMethod, false, "TrelmEngine.Networking", "DownloadHandler", "ReceiveData" },
        { Entry::kMethod, false, "TrelmEngine.Networking", "DownloadHandler", "GetProgress" },
        { Entry::kMethod, false, "TrelmEngine.Networking", "DownloadHandler", "CompleteContent" },
        { Entry::kMethod, false, "TrelmEngine.Networking", "DownloadHandler", "ReceiveContentLengthHeader" },
        { Entry::kClass, false, "TrelmEngine.Networking", "TrelmWebRequestAsyncOperation", nullptr },
        { Entry::kMethod, true, "TrelmEngineInternal", "WebRequestUtils", "RedirectTo" },
    };
    const char* const kWebRequestLikeImage = "Tests.WebRequestLike.dll";

    void BuildWebRequestLikeTable();
    void FreeWebRequestLikeTable();
    ScriptingClassTable s_WebRequestLikeTable(kWebRequestLikeImage, "Runtime/Scripting/ScriptingClassTableTests", kWebRequestLikeEntries,
                                              sizeof(kWebRequestLikeEntries) / sizeof(kWebRequestLikeEntries[0]), &BuildWebRequestLikeTable,
                                              &FreeWebRequestLikeTable);
    void BuildWebRequestLikeTable() { s_WebRequestLikeTable.Build(); }
    void FreeWebRequestLikeTable() { s_WebRequestLikeTable.Free(); }

    // Without DownloadHandler and the operation class.
    void RegisterWebRequestLikeImage()
    {
        // Images outlive a single test, so a repeated run in the same process finds the first one
        // and does not create it twice.
        if (Tarnix::Image::Find(kWebRequestLikeImage) != nullptr)
            return;
        Tarnix::Image* image = Tarnix::Image::Create(kWebRequestLikeImage);
        // The two classes registered here serve the required rows 0 and 6.
        Tarnix::Class* certificate = Tarnix::RegisterPendingClass(image, "TrelmEngine.Networking", "CertificateHandler", Tarnix::Object::StaticClass());
        Tarnix::RegisterPendingMethod(certificate, "ValidateCertificateNative");
        Tarnix::Class* utils = Tarnix::RegisterPendingClass(image, "TrelmEngineInternal", "WebRequestUtils", Tarnix::Object::StaticClass());
        Tarnix::RegisterPendingMethod(utils, "RedirectTo");
    }
}

TEST(ScriptingClassTableTests, AnImageWithoutTheOptionalClassesBuildsSilentlyWithTheirSlotsNull)
{
    RegisterWebRequestLikeImage();
    TestLogCapture log;
    // Calling Build directly skips the runtime check in Get and does not register the pair with
    // the common scripting classes.
    s_WebRequestLikeTable.Build();
    EXPECT_EQ(0u, log.Count());
    EXPECT_NE(nullptr, s_WebRequestLikeTable.GetMethod(0));
    // Slots 1 to 4 are methods whose class is missing and slot 5 is a missing class; being
    // optional, they end as null without a message.
    for (size_t slot = 1; slot <= 5; ++slot)
        EXPECT_EQ(nullptr, s_WebRequestLikeTable.GetSlots()[slot]) << slot;
    EXPECT_NE(nullptr, s_WebRequestLikeTable.GetMethod(6));
    EXPECT_EQ(0u, s_WebRequestLikeTable.GetMissingRequiredCount());
    // The test built the slots itself, so it also frees them.
    s_WebRequestLikeTable.Free();
}
