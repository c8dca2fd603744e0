// Native crash reports end to end: a child process of this test program (run again with
// --crash-child=<scenario>) crashes with the reporter on, and the test, as the next launch in the
// same caches folder, archives the report, converts it and checks what arrived. Also the
// appended records' bytes, the callback's lack of allocation and the failure paths.
#include "PlatformDependent/iPhonePlayer/CrashReporterGlue.h"
#include "PlatformDependent/iPhonePlayer/CrashReporterTestChild.h"

#include "Modules/TrelmAnalytics/CrashReporting/CrashReporter.h"
#include "Modules/TrelmConnect/CrashReportingSettings.h"
#include "Platform/CrashReporter/NativeCrashReporter.h"
#include "Platform/Foundation/FoundationPaths.h"
#include "PlatformDependent/iPhonePlayer/CrashReportRecords.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/ConsoleHooks.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Compares encoded bytes against literals and drives real crashes through a child process. The
// fixture points XDG_CACHE_HOME at a temporary folder, which the child inherits, so both processes
// find the same live report. The usual path is RunChild, then Start, which archives the report and
// makes the pending copy, then IPhoneCrashReporterInit, which turns that copy into a CrashReport
// the test owns. Without Start there is no copy to convert; tests that inspect the live report
// itself leave Start out. The callback, the recorded texts and the hooks belong to the process, so
// they are reset between uses.
extern char** environ;

namespace
{
    // Lets the encoder write to a real file descriptor, then reads the file back. The encoder is a
    // plain function pointer, so the lambdas passed in cannot capture and get their inputs through
    // data.
    std::vector<uint8_t> Encoded(void (*encode)(wire::Sink&, void*), void* data)
    {
        FILE* file = std::tmpfile();
        wire::Sink sink = wire::Sink::ToFile(fileno(file));
        encode(sink, data);
        // The sink's own count sizes the buffer, so the read below also checks that count: if it
        // claimed more bytes than reached the file, fread would come up short.
        std::vector<uint8_t> bytes(static_cast<size_t>(sink.count));
        std::rewind(file);
        EXPECT_EQ(bytes.size(), std::fread(bytes.data(), 1, bytes.size(), file));
        std::fclose(file);
        return bytes;
    }

    // A file that cannot be opened gives an empty string, so callers that need content have to
    // check for it.
    std::string ReadFile(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // True for a folder as well as a file, since stat succeeds on both.
    bool Exists(const std::string& path)
    {
        struct stat info;
        return stat(path.c_str(), &info) == 0;
    }

    // The console's prints while it lives, formatted.
    struct ConsoleCapture
    {
        // The hook lambda captures nothing, so the text is held in a static that the captures
        // share. Each new capture clears it, so two must not overlap.
        static std::string& Text() { static std::string text; return text; }
        ConsoleCapture()
        {
            Text().clear();
            ConsoleHooks hooks;
            hooks.print = [](int, const char* format, va_list args) {
                // One print longer than 4095 characters is cut off here; the expected messages
                // with their temporary paths stay far below that.
                char line[4096];
                std::vsnprintf(line, sizeof(line), format, args);
                Text() += line;
                return 0;
            };
            SetConsoleHooks(hooks);
        }
        // Goes back to default hooks, not to whichever hooks were set before the capture.
        ~ConsoleCapture() { SetConsoleHooks({}); }
    };

    // A fresh caches folder for each test, as a new install.
    class CrashReporterGlueTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // mkdtemp replaces the X's in place, so this has to be a writable array and not a
            // pointer to a literal.
            char folder[] = "/tmp/trelm-crash-XXXXXX";
            ASSERT_NE(nullptr, mkdtemp(folder));
            m_Root = folder;
            // Set in the environment rather than passed along, because RunChild hands environ to
            // the child and both must work out the same report paths.
            setenv("XDG_CACHE_HOME", m_Root.c_str(), 1);
            FoundationPathsOverride::Reset();
            CrashReporterGlueTesting::Reset();
        }
        // A test that takes permissions away from a folder under m_Root must give them back before
        // this runs, or rm cannot empty it.
        void TearDown() override
        {
            CrashReporterGlueTesting::Reset();
            std::string command = "rm -rf '" + m_Root + "'";
            EXPECT_EQ(0, std::system(command.c_str()));
            unsetenv("XDG_CACHE_HOME");
            FoundationPathsOverride::Reset();
        }

        // Runs this program as the crashing child; its exit status. Its standard error goes to
        // errorPath when given. ownSignalStacksOnly: the address sanitizer gives threads no
        // signal stack of its own, so only the engine's can be there.
        int RunChild(const char* scenario, const std::string& errorPath = std::string(), bool ownSignalStacksOnly = false)
        {
            std::string option = std::string(kCrashChildOption) + scenario;
            // The link is resolved in the spawned process before it is replaced, when it still
            // names this test program, so no path to the binary is needed.
            char* argv[] = {const_cast<char*>("/proc/self/exe"), option.data(), nullptr};
            const char* asan = std::getenv("ASAN_OPTIONS");
            // Copied because setenv may invalidate the string getenv returned. After this, asan is
            // only compared with null.
            const std::string before = asan != nullptr ? asan : "";
            // Options are joined with a colon: "a=1" becomes "a=1:use_sigaltstack=0", and an empty
            // value becomes just "use_sigaltstack=0". The child's sanitizer reads this when it
            // starts; the one in this process has already read its own.
            if (ownSignalStacksOnly)
                setenv("ASAN_OPTIONS", (before + (before.empty() ? "" : ":") + "use_sigaltstack=0").c_str(), 1);
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            if (!errorPath.empty())
                posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            pid_t child = 0;
            EXPECT_EQ(0, posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, environ));
            posix_spawn_file_actions_destroy(&actions);
            // Restores what was there, keeping unset apart from empty: a variable that did not
            // exist is removed again instead of being left as "".
            if (ownSignalStacksOnly && asan != nullptr)
                setenv("ASAN_OPTIONS", before.c_str(), 1);
            else if (ownSignalStacksOnly)
                unsetenv("ASAN_OPTIONS");
            // The raw wait status is returned, to be taken apart with WIFSIGNALED, WTERMSIG and
            // the like. The wait blocks, so the child has finished with its report before the
            // caller looks at it.
            int status = 0;
            EXPECT_EQ(child, waitpid(child, &status, 0));
            return status;
        }

        // Plays the next launch. The start-up's messages go to standard output, which is captured
        // and returned for the tests that check them.
        std::string Start()
        {
            ::testing::internal::CaptureStdout();
            StartCrashReporter();
            return ::testing::internal::GetCapturedStdout();
        }

        std::string m_Root;
    };
}

TEST(CrashReportRecordsTest, EncodesTheAppendedFieldsAsTheReportFormatHasThem)
{
    struct Pair { const char* key; const char* value; } pair{"a", "bc"};
    // 0x62 is field 12 with a length (12 * 8 + 2), and 7 is the payload: 0A 01 'a' is the key in
    // three bytes, 12 02 'b' 'c' the value in four.
    std::vector<uint8_t> expected = {0x62, 0x07, 0x0A, 0x01, 0x61, 0x12, 0x02, 0x62, 0x63};
    EXPECT_EQ(expected, Encoded([](wire::Sink& s, void* data) {
        Pair& p = *static_cast<Pair*>(data);
        CrashReportRecords::WriteMetadataPair(s, p.key, p.value);
    }, &pair));

    // 0x52 is field 10 with a length (10 * 8 + 2). Type, message and stack trace are fields 1 to
    // 3, three bytes each, hence the 9.
    std::vector<uint8_t> exception = {0x52, 0x09, 0x0A, 0x01, 'E', 0x12, 0x01, 'm', 0x1A, 0x01, 's'};
    EXPECT_EQ(exception, Encoded([](wire::Sink& s, void*) { CrashReportRecords::WriteManagedException(s, "E", "m", "s"); }, nullptr));

    // A log type's 16 bits widened with their sign, then taken as unsigned: -1 is 0xFFFFFFFF.
    CrashReportLogMessage entry;
    entry.message = "x";
    entry.ts = 300;
    entry.frame = 1;
    entry.type = -1;
    // The payload is 3 + 3 + 2 + 6 = 14 bytes. 300 is 2 * 128 + 44, so its varint is AC 02, the
    // low seven bits first. The type takes five bytes as a 32-bit value; widened to 64 bits, -1
    // would take ten.
    std::vector<uint8_t> log = {0x5A, 0x0E, 0x0A, 0x01, 'x', 0x10, 0xAC, 0x02, 0x18, 0x01, 0x20, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
    EXPECT_EQ(log, Encoded([](wire::Sink& s, void* data) { CrashReportRecords::WriteLogMessage(s, *static_cast<CrashReportLogMessage*>(data)); }, &entry));
}

TEST(CrashReportRecordsTest, AWrappedLogBufferIsWrittenOldestFirstUnlessAWriterIsIn)
{
    // Seven entries into five slots: the 6th lands on slot 0 and the 7th on slot 1, replacing the
    // 1st and 2nd, so the oldest survivor is in slot 2.
    CrashReportLogBuffer buffer(5);
    for (int i = 1; i <= 7; ++i)
        buffer.Add(("entry " + std::to_string(i)).c_str(), i, i, 3);
    std::map<core::string, core::string> metadata;
    struct Inputs { CrashReportLogBuffer* buffer; std::map<core::string, core::string>* metadata; } inputs{&buffer, &metadata};
    std::vector<uint8_t> bytes = Encoded([](wire::Sink& s, void* data) {
        Inputs& in = *static_cast<Inputs*>(data);
        EXPECT_TRUE(CrashReportRecords::WriteLogAndMetadata(s, *in.buffer, *in.metadata));
    }, &inputs);
    // Slots 2, 3, 4, 0, 1: the 3rd to the 7th entry.
    std::string text(bytes.begin(), bytes.end());
    // Each search starts where the last match was found, so the loop checks the order as well as
    // the presence of the entries.
    size_t at = 0;
    for (const char* expected : {"entry 3", "entry 4", "entry 5", "entry 6", "entry 7"})
    {
        size_t found = text.find(expected, at);
        ASSERT_NE(std::string::npos, found) << expected;
        at = found;
    }
    EXPECT_EQ(std::string::npos, text.find("entry 2"));
}

// Each bundle's live report in a folder of its own: an identifier that would give none (empty,
// so shared by every such bundle, or one that leaves the folder) gives way to the fallback.
TEST(CrashReporterPathsTest, ABundleWithoutAUsableIdentifierTakesTheFallbackName)
{
    // The first two rows have usable identifiers, with a slash turned into an underscore so that
    // it cannot add a folder level. The others use the fallback, and when that is empty too the
    // fixed name "unidentified" takes its place.
    const struct
    {
        const char* identifier;
        const char* fallback;
        const char* path;
    } rows[] = {
        {"com.trelmgames.capsules", "player", "/c/TrelmCrashReporter/com.trelmgames.capsules/live_report.plcrash"},
        {"a/b", "player", "/c/TrelmCrashReporter/a_b/live_report.plcrash"},
        {"", "player", "/c/TrelmCrashReporter/player/live_report.plcrash"},
        {nullptr, "player", "/c/TrelmCrashReporter/player/live_report.plcrash"},
        {".", "player", "/c/TrelmCrashReporter/player/live_report.plcrash"},
        {"..", "player", "/c/TrelmCrashReporter/player/live_report.plcrash"},
        {"", "", "/c/TrelmCrashReporter/unidentified/live_report.plcrash"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.path, NativeCrashReporter::LiveReportPath("/c", row.identifier, row.fallback)) << (row.identifier ? row.identifier : "null");
    // This program's bundle has no Info file: its own name stands in.
    const std::string live = GetLiveCrashReportPath().c_str();
    // The expected folder is the test executable's name, so renaming the build target means
    // changing this line.
    EXPECT_NE(std::string::npos, live.find("/TrelmCrashReporter/PlatformDependentiPhonePlayerCrashTests/live_report.plcrash")) << live;
}

TEST_F(CrashReporterGlueTest, ASecondInstallLogsOnceAndChangesNothing)
{
    // SetUp has made the glue forget its callback, so this is a first install. It stays outside
    // the capture below, which then holds the second call's output alone.
    InstallCrashCallback();
    ::testing::internal::CaptureStderr();
    InstallCrashCallback();
    EXPECT_NE(std::string::npos, ::testing::internal::GetCapturedStderr().find("Crash callback already added!"));
    // The tests look for reports at the glue's path while the reporter writes to its own, so the
    // two must agree.
    EXPECT_EQ(GetLiveCrashReportPath(), core::string(NativeCrashReporter::sharedReporter().liveReportPath()));
}

TEST_F(CrashReporterGlueTest, TheCallbackWithoutAnExceptionWritesNoField10AndAllocatesNothing)
{
    InstallCrashCallback();
    const std::string live = GetLiveCrashReportPath().c_str();
    std::string error;
    ASSERT_TRUE(NativeCrashReporter::sharedReporter().enable(&error)) << error;
    { std::ofstream(live, std::ios::binary | std::ios::trunc); }
    // An upload that does nothing keeps the configured address from being contacted.
    CrashReporter::SetUploadForTests([](const core::string&, const core::string&) {});
    CrashReporter::Create();
    CrashReportingSettings settings;
    settings.m_Enabled = true;
    settings.m_EventUrl = "http://127.0.0.1:1/crash";
    GetCrashReporter()->Configure(settings);
    // Gives the callback one log entry to append, so the bytes checked below are not empty.
    GetCrashReporter()->OnLogMessage("", "logged", "", 3);
    // The count is seen to work first: one allocation counts.
    ResetAllocationCount();
    delete new int(1);
    // In a build that does not count allocations both counts are 0, and the zero expected after
    // the callback then proves nothing.
    EXPECT_EQ(AllocationsAreCounted() ? 1u : 0u, AllocationCount());
    // Clears the trial allocation, so that the next count covers the callback alone.
    ResetAllocationCount();
    CrashCallbackAppendEngineData(nullptr, nullptr, nullptr);
    EXPECT_EQ(0u, AllocationCount());
    CrashReporter::Destroy();
    CrashReporter::SetUploadForTests(nullptr);
    const std::string bytes = ReadFile(live);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ('\x5A', bytes[0]); // the log record first: no field 10
    // Looks for field 10's tag byte anywhere in the appended data. The same byte is the letter
    // 'R', so the text logged above must not contain one.
    EXPECT_EQ(std::string::npos, bytes.find('\x52'));

    // The engine's crash reporter is already destroyed here, so this second append shows that the
    // recorded texts reach the report without it.
    RecordManagedExceptionForCrashReport("T", "M", "S");
    CrashCallbackAppendEngineData(nullptr, nullptr, nullptr);
    // The letters T, M and S are not hexadecimal digits, so each \x01 escape ends before them; a
    // letter from A to F would be read as part of the escape.
    EXPECT_NE(std::string::npos, ReadFile(live).find("\x52\x09\x0A\x01T\x12\x01M\x1A\x01S"));
}

TEST_F(CrashReporterGlueTest, ATrappedRunArrivesAtTheNextStart)
{
    int status = RunChild("trap");
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(SIGTRAP, WTERMSIG(status));

    const std::string output = Start();
    EXPECT_NE(std::string::npos, output.find("CrashReporter: initialized\n"));
    EXPECT_NE(std::string::npos, output.find("CrashReporter: saved pending crash report.\n"));
    EXPECT_NE(std::string::npos, output.find("CrashReporter: saved copy of pending crash report.\n"));
    // Start has archived the live report and cleared it, so a further launch would not archive the
    // same crash again.
    EXPECT_FALSE(NativeCrashReporter::sharedReporter().hasPendingCrashReport());
    const std::string folder = GetCrashReportsFolder().c_str();
    EXPECT_TRUE(Exists(folder + "/crash-pending.plcrash"));
    // Counts names that begin with "crash-1". The copy, "crash-pending.plcrash", lies in the same
    // folder and does not match.
    size_t archives = 0;
    DIR* listing = opendir(folder.c_str());
    ASSERT_NE(nullptr, listing);
    while (dirent* entry = readdir(listing))
        archives += std::string(entry->d_name).rfind("crash-1", 0) == 0;
    closedir(listing);
    EXPECT_EQ(1u, archives);

    CrashReport* report = IPhoneCrashReporterInit();
    ASSERT_NE(nullptr, report);
    EXPECT_FALSE(Exists(folder + "/crash-pending.plcrash"));
    EXPECT_TRUE(report->hasNativeCrash);
    EXPECT_STREQ("SIGTRAP", report->nativeCrash.signalName.c_str());
    ASSERT_FALSE(report->nativeCrash.threads.empty());
    // The crashed thread is expected first in the list, whatever its place in the process.
    const CrashReportThread& crashed = report->nativeCrash.threads[0];
    EXPECT_TRUE(crashed.crashed);
    size_t inThisProgram = 0;
    for (const CrashReportFrame& frame : crashed.frames)
        if (frame.isUserImage)
        {
            ++inThisProgram;
            // The relative address is the offset into the image: a pc of 0x5010 in an image based
            // at 0x5000 gives 0x10.
            EXPECT_EQ(frame.absolutePc - frame.imageBaseAddress, frame.relativePc);
            EXPECT_NE(std::string::npos, std::string(frame.imageName.c_str()).find("CrashTests"));
        }
    // Without this the loop's checks would pass on a report that has no frame from this program.
    EXPECT_GT(inThisProgram, 0u);
    ASSERT_TRUE(report->hasManagedException);
    EXPECT_STREQ("System.InvalidOperationException", report->managedException.type.c_str());
    EXPECT_STREQ("the child gave up", report->managedException.message.c_str());
    EXPECT_STREQ("at Child.Run ()", report->managedException.stackTrace.c_str());
    // The child's three lines, expected oldest first, as the loop's index shows.
    ASSERT_EQ(3u, report->logMessages.size());
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ("child line " + std::to_string(i + 1), report->logMessages[i].message.c_str());
        EXPECT_EQ(3, report->logMessages[i].type);
        EXPECT_GT(report->logMessages[i].ts, 0u);
    }
    // The copy is gone: nothing more to convert.
    EXPECT_EQ(nullptr, IPhoneCrashReporterInit());

    // The engine's crash reporting sends it when it starts, as one JSON report.
    static CrashReport* s_Pending;
    // Static because the two hook lambdas below capture nothing and still have to reach the report
    // and the body.
    static std::string s_Body;
    s_Pending = report;
    s_Body.clear();
    // Hands the report over once and clears the pointer, so a second call gets null and this test
    // does not delete the report itself.
    CrashReporter::SetNativeReportSource([] { CrashReport* pending = s_Pending; s_Pending = nullptr; return pending; });
    CrashReporter::SetUploadForTests([](const core::string&, const core::string& body) { s_Body = body.c_str(); });
    CrashReporter::Create();
    CrashReportingSettings settings;
    settings.m_Enabled = true;
    settings.m_EventUrl = "http://127.0.0.1:1/crash";
    GetCrashReporter()->Configure(settings);
    CrashReporter::Destroy();
    // Both hooks outlive this test's CrashReporter, so they are taken out before another test
    // creates one.
    CrashReporter::SetUploadForTests(nullptr);
    CrashReporter::SetNativeReportSource(nullptr);
    ASSERT_EQ(nullptr, s_Pending) << "the report was not taken";
    rapidjson::Document sent;
    sent.Parse(s_Body.c_str());
    // Must stop the test here: looking up a member on something that is not an object trips an
    // assertion inside rapidjson.
    ASSERT_TRUE(sent.IsObject()) << s_Body;
    EXPECT_STREQ("SIGTRAP", sent["native_crash"]["signal_name"].GetString());
    EXPECT_TRUE(sent["native_crash"]["threads"][0]["crashed"].GetBool());
    EXPECT_STREQ("the child gave up", sent["managed_exception"]["message"].GetString());
    ASSERT_EQ(3u, sent["log_messages"].Size());
    EXPECT_STREQ("child line 1", sent["log_messages"][0]["message"].GetString());
    EXPECT_TRUE(sent["user_metadata"].IsArray());
}

TEST_F(CrashReporterGlueTest, AnUnhandledScriptExceptionEndsTheRunWithItsTextsInTheReport)
{
    int status = RunChild("unhandled");
    // The child exits with 3 if the report made from its worker thread was accepted. Ending by a
    // signal therefore also shows that the worker's call came back and the main thread's did not.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status) << " (3: the worker's report was taken)";
    EXPECT_EQ(SIGTRAP, WTERMSIG(status));
    // The output is not needed, but this call makes the pending copy that the next line converts.
    Start();
    CrashReport* report = IPhoneCrashReporterInit();
    ASSERT_NE(nullptr, report);
    EXPECT_STREQ("SIGTRAP", report->nativeCrash.signalName.c_str());
    ASSERT_TRUE(report->hasManagedException);
    EXPECT_STREQ("System.NullReferenceException", report->managedException.type.c_str());
    EXPECT_STREQ("Object reference not set", report->managedException.message.c_str());
    EXPECT_STREQ("at Game.Update ()", report->managedException.stackTrace.c_str());
    // The test owns the converted report and frees it under the same label it was allocated with.
    TRELM_DELETE(report, kMemCrashReporter);
}

TEST_F(CrashReporterGlueTest, ACppExceptionEscapingTheRunLoopIsLoggedAsUncaughtAndReported)
{
    // Kept inside the test's folder so that TearDown removes it too.
    const std::string errors = m_Root + "/child-stderr.txt";
    int status = RunChild("uncaught-cpp", errors);
    // Either ending counts, because a handler that runs after the reporter's may exit with an
    // error instead of letting the signal end the process.
    ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0)) << status;
    EXPECT_NE(std::string::npos, ReadFile(errors).find("Uncaught exception: std::runtime_error: escaped the run loop\n"))
        << ReadFile(errors);
    // The abort that followed left its report.
    InstallCrashCallback();
    // Asked without calling Start, which would archive the report and leave none pending.
    EXPECT_TRUE(NativeCrashReporter::sharedReporter().hasPendingCrashReport());
}

TEST_F(CrashReporterGlueTest, AFaultInALibraryLoadedAfterStartNamesThatLibrary)
{
    int status = RunChild("plugin-fault");
    // Exit statuses 1 to 4 pass as the end of a fault; 0, or 5 and above, fails the test.
    ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0 && WEXITSTATUS(status) < 5)) << status;
    Start();
    CrashReport* report = IPhoneCrashReporterInit();
    ASSERT_NE(nullptr, report);
    EXPECT_STREQ("SIGSEGV", report->nativeCrash.signalName.c_str());
    // The plugin's fault is an access to address 0x10, and that address has to come through the
    // conversion unchanged.
    EXPECT_EQ(0x10u, report->nativeCrash.signalAddress);
    ASSERT_FALSE(report->nativeCrash.threads.empty());
    // Remembers that the library turned up at all, since the checks inside the loop run only for
    // its frames.
    bool inPlugin = false;
    for (const CrashReportFrame& frame : report->nativeCrash.threads[0].frames)
        if (std::string(frame.imageName.c_str()).find("libCrashReporterTestPlugin.so") != std::string::npos)
        {
            inPlugin = true;
            // The library is not the report's main program, so its frames are neither the user's
            // image nor managed code.
            EXPECT_FALSE(frame.isUserImage);
            EXPECT_FALSE(frame.managed);
            EXPECT_EQ(frame.absolutePc - frame.imageBaseAddress, frame.relativePc);
        }
    EXPECT_TRUE(inPlugin);
    TRELM_DELETE(report, kMemCrashReporter);
}

// The handler runs on the crashing thread's stack unless the thread has another: an engine
// thread whose own stack overflowed still leaves a report, its thread marked as the crashed one.
TEST_F(CrashReporterGlueTest, AStackOverflowOnAnEngineThreadLeavesAReport)
{
    // The last argument turns off the sanitizer's signal stacks in the child; with them on, the
    // test could pass without the engine's own.
    int status = RunChild("worker-overflow", m_Root + "/child.err", true);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    // Stricter than in the plugin test: the process has to end by the signal itself, and an exit
    // with an error is not accepted.
    EXPECT_EQ(SIGSEGV, WTERMSIG(status));
    Start();
    CrashReport* report = IPhoneCrashReporterInit();
    ASSERT_NE(nullptr, report) << ReadFile(m_Root + "/child.err");
    EXPECT_STREQ("SIGSEGV", report->nativeCrash.signalName.c_str());
    ASSERT_FALSE(report->nativeCrash.threads.empty());
    EXPECT_TRUE(report->nativeCrash.threads[0].crashed);
    // The crashed thread's frames are the recursion's, not the main thread's wait.
    EXPECT_GT(report->nativeCrash.threads[0].frames.size(), 10u);
    TRELM_DELETE(report, kMemCrashReporter);
}

TEST_F(CrashReporterGlueTest, AThreadLoggingWhileTheProcessCrashesNeverLosesTheReport)
{
    // Whether the crash falls in the middle of a log write is a matter of timing, so one run would
    // show little.
    for (int run = 0; run < 20; ++run)
    {
        // The fault goes on to the handler from before the reporter's (a sanitizer's may exit).
        int status = RunChild("busy-log");
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0)) << "run " << run;
        const std::string live = GetLiveCrashReportPath().c_str();
        // Reads the live report as the callback left it, without Start. Parsing it whole shows
        // that the appended records did not break the format.
        const std::string bytes = ReadFile(live);
        std::string error;
        std::unique_ptr<ParsedCrashReport> parsed = CrashReportParser::Parse(bytes.data(), bytes.size(), &error);
        ASSERT_NE(nullptr, parsed) << "run " << run << ": " << error;
        EXPECT_EQ("SIGSEGV", parsed->signalInfo.name);
        // The log entries are not checked here, but the exception's texts must be present in each
        // run.
        EXPECT_TRUE(parsed->hasManagedException) << "run " << run;
        // Removes this run's report, so that the next run cannot pass on a leftover file when it
        // wrote none.
        EXPECT_EQ(0u, unlink(live.c_str()));
    }
}

TEST_F(CrashReporterGlueTest, FailuresArePrintedAndStartUpGoesOn)
{
    // A pending report, then a crash-report folder that cannot be made: a file in its place.
    int status = RunChild("trap");
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string folder = GetCrashReportsFolder().c_str();
    { std::ofstream(folder) << "in the way"; }
    std::string output = Start();
    EXPECT_NE(std::string::npos, output.find("CrashReporter: could not create crash report directory: ")) << output;
    // Nothing was archived, so the report must still be there for a later start to try again.
    EXPECT_TRUE(NativeCrashReporter::sharedReporter().hasPendingCrashReport());
    unlink(folder.c_str());

    // An archive that cannot be written (a read-only folder): the report stays pending.
    CrashReporterGlueTesting::Reset();
    ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
    ASSERT_EQ(0, mkdir((folder + "/crash-pending.plcrash").c_str(), 0700)); // the copy cannot replace a folder
    // Root may write to a folder whatever its permission bits say, so the failure cannot be
    // produced that way and this part is skipped.
    if (geteuid() != 0)
    {
        chmod(folder.c_str(), 0500);
        output = Start();
        EXPECT_NE(std::string::npos, output.find("CrashReporter: couldn't save crash report.\n")) << output;
        EXPECT_TRUE(NativeCrashReporter::sharedReporter().hasPendingCrashReport());
        // Write permission is needed again for the files created below and for the clean-up in
        // TearDown.
        chmod(folder.c_str(), 0700);
    }
    // Frees the name, which the cases below use for an ordinary file.
    rmdir((folder + "/crash-pending.plcrash").c_str());

    struct Case { const char* name; std::string bytes; };
    // The first announces 5 bytes where 4 follow, and inside them 3 where 2 follow. The second
    // announces 127 with one left. The third has eleven bytes in a row that say another follows,
    // while a 64-bit varint ends by its tenth.
    const Case damaged[] = {
        {"truncated", std::string("\x0A\x05\x0A\x03SI", 6)},
        {"length past the end", std::string("\x0A\x7F\x0A", 3)},
        {"11-byte varint", std::string(11, '\x80') + '\x01'},
    };
    for (const Case& c : damaged)
    {
        { std::ofstream(folder + "/crash-pending.plcrash", std::ios::binary) << c.bytes; }
        // A capture for each case starts with empty text, so position 0 below means that the parse
        // error was the first thing printed.
        ConsoleCapture console;
        EXPECT_EQ(nullptr, IPhoneCrashReporterInit()) << c.name;
        EXPECT_EQ(0u, ConsoleCapture::Text().find("CrashReporter: Could not parse crash report: ")) << c.name << ": " << ConsoleCapture::Text();
        // Said once: the copy no start can read goes.
        EXPECT_NE(std::string::npos, ConsoleCapture::Text().find("CrashReporter: Deleted the pending crash report it could not read: " + folder + "/crash-pending.plcrash\n"))
            << c.name << ": " << ConsoleCapture::Text();
        EXPECT_NE(0, access((folder + "/crash-pending.plcrash").c_str(), F_OK)) << c.name;
    }
    // One byte past the largest report of ours (sparse, nothing written): refused unread, and gone.
    { std::ofstream(folder + "/crash-pending.plcrash"); }
    ASSERT_EQ(0, truncate((folder + "/crash-pending.plcrash").c_str(), off_t(NativeCrashReporter::kMaxReportBytes + 1)));
    {
        ConsoleCapture console;
        EXPECT_EQ(nullptr, IPhoneCrashReporterInit());
        EXPECT_EQ(0u, ConsoleCapture::Text().find("CrashReporter: failed to load crash report data: the file is too large\n")) << ConsoleCapture::Text();
        EXPECT_NE(0, access((folder + "/crash-pending.plcrash").c_str(), F_OK));
    }
    ConsoleCapture console;
    EXPECT_EQ(nullptr, IPhoneCrashReporterInit());
    // Compared whole: this is the one message printed, and unlike the others it has no line break
    // at its end.
    EXPECT_EQ("CrashReporter: No pending report exists at " + folder + "/crash-pending.plcrash", ConsoleCapture::Text());
}
