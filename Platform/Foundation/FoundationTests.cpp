/*
 * Checks the Foundation pieces in turn: backup flags, folders, data assets, the bundle, UTF-8,
 * URLs and key-value observing. The folder, asset and bundle tests build a temporary tree, point
 * environment variables or the asset catalog at it, and reset what the process has cached, because
 * a path or Info file once found is kept. That state belongs to the whole process, so these tests
 * unset or reset it again at their end. The observing test uses a small observable object and a
 * watcher that records what it hears.
 */
#include "Platform/Foundation/BackupExclusion.h"
#include "Platform/Foundation/FoundationPaths.h"
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSDataAsset.h"
#include "Platform/Foundation/NSKeyValueObserving.h"
#include "Platform/Foundation/UTF8Text.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
    struct Write { std::string path; bool exclude; };
    std::vector<Write> s_Writes;

    // Takes the place of the real writer and notes each call, so a case can check both whether a
    // write came and what it asked for.
    bool Record(const char* path, bool exclude)
    {
        s_Writes.push_back({ path, exclude });
        return true;
    }

    std::string Folder()
    {
        // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array. A
        // failure gives an empty text, which callers check before building paths on it.
        char pattern[] = "/tmp/trelm-foundation-XXXXXX";
        return mkdtemp(pattern) != nullptr ? std::string(pattern) : std::string();
    }
}

// The mask and flag words of the engine's file flags: bits 0 and 3 speak of backups.
TEST(FoundationTests, TheBackupFlagIsWrittenOnlyWhenTheMaskAndFlagsSpeakOfIt)
{
    SetBackupExclusionWriter(Record);
    // The flags are not cut down by the mask: mask 0x1 with flags 0x8 still excludes, though the
    // mask names only bit 0. With mask 0x9 and flags 0x2 neither backup bit is set, so the
    // exclusion is removed.
    struct Case { uint32_t mask; uint32_t flags; bool writes; bool exclude; };
    const Case cases[] = {
        { 0x0, 0x1, false, false }, { 0x2, 0x9, false, false },     // the mask names neither bit
        { 0x1, 0x0, false, false },                                 // bit 0 cleared: nothing to remove
        { 0x1, 0x1, true, true }, { 0x1, 0x8, true, true }, { 0x9, 0x8, true, true },
        { 0x8, 0x0, true, false }, { 0x9, 0x2, true, false },        // bit 3 in the mask: removed
    };
    for (const Case& c : cases)
    {
        s_Writes.clear();
        EXPECT_TRUE(IPhoneSetFileBackupFlag("/save", c.mask, c.flags));
        ASSERT_EQ(s_Writes.size(), c.writes ? 1u : 0u) << std::hex << c.mask << " " << c.flags;
        if (c.writes)
        {
            EXPECT_EQ(s_Writes[0].exclude, c.exclude) << std::hex << c.mask << " " << c.flags;
        }
    }
    // Record must not stay in place for later tests. A path that does not exist is then expected
    // to fail.
    SetBackupExclusionWriter(nullptr);
    EXPECT_FALSE(TrelmSetExcludedFromBackup("/no/such/file", true));
}

TEST(FoundationTests, FoldersComeFromTheEnvironmentAndAreMade)
{
    const std::string root = Folder();
    ASSERT_FALSE(root.empty());
    setenv("TRELM_BUNDLE_PATH", (root + "/Bundle.app").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    // Needed after each change of the environment, since an earlier query may have cached the old
    // folders.
    FoundationPathsOverride::Reset();

    // Kept through the later resets to check that the text stays valid.
    const char* library = TrelmLibraryPath();
    EXPECT_STREQ(TrelmBundlePath(), (root + "/Bundle.app").c_str());
    EXPECT_STREQ(TrelmDocumentsPath(), (root + "/data/trelm3d/Documents").c_str());
    EXPECT_STREQ(library, (root + "/data/trelm3d/Library").c_str());
    EXPECT_STREQ(TrelmCachesPath(), (root + "/cache/trelm3d").c_str());
    struct stat status;
    ASSERT_EQ(stat(TrelmCachesPath(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // Compares pointers, not texts: a second query must give the very string handed out before.
    EXPECT_EQ(TrelmLibraryPath(), library);

    // Without the override the bundle is the executable's folder; texts handed out stay valid.
    unsetenv("TRELM_BUNDLE_PATH");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CACHE_HOME");
    // Copied before the variable is unset, as the pointer from getenv need not stay valid after
    // that.
    const std::string home = getenv("HOME") != nullptr ? getenv("HOME") : "";
    unsetenv("HOME");
    FoundationPathsOverride::Reset();
    // With neither the XDG variables nor HOME there is no base folder, so the answer is null and
    // not a relative path.
    EXPECT_EQ(TrelmLibraryPath(), nullptr);
    EXPECT_EQ(TrelmCachesPath(), nullptr);
    // Zeroed and filled to one byte less than its size, because readlink adds no terminator.
    char executable[PATH_MAX] = {};
    ASSERT_GT(readlink("/proc/self/exe", executable, sizeof(executable) - 1), 0);
    const std::string exe(executable);
    EXPECT_EQ(std::string(TrelmBundlePath()), exe.substr(0, exe.rfind('/')));
    EXPECT_STREQ(library, (root + "/data/trelm3d/Library").c_str());
    // Put back for the tests that run later in this process.
    if (!home.empty())
        setenv("HOME", home.c_str(), 1);
    // Drops the cached paths, so that no later test is given one from this test's settings.
    FoundationPathsOverride::Reset();
    system(("rm -rf '" + root + "'").c_str());
}

TEST(FoundationTests, DataAssetsComeFromMemoryThenTheFolder)
{
    const std::string root = Folder();
    ASSERT_FALSE(root.empty());
    mkdir((root + "/sub").c_str(), 0755);
    std::ofstream(root + "/sub/asset") << "from the folder";
    std::ofstream(root + "/both") << "folder";
    DataAssetCatalog::SetFolder(root.c_str());
    // The same name has other bytes in the folder, so the case below tells which source wins. The
    // length 6 leaves out the terminator.
    DataAssetCatalog::Add("both", "memory", 6);

    // Null bytes mean that no asset is expected. "sub/../both", "./both" and "sub//asset" would
    // all lead to real files, so their refusal shows that the name itself is judged, not whether a
    // file is found.
    struct Case { const char* name; const char* bytes; };
    const Case cases[] = {
        { "sub/asset", "from the folder" }, { "both", "memory" },
        { "sub", nullptr }, { "missing", nullptr }, { "", nullptr }, { "/etc/hostname", nullptr },
        { "sub/../both", nullptr }, { "../x", nullptr }, { "./both", nullptr }, { "sub//asset", nullptr },
    };
    for (const Case& c : cases)
    {
        NSDataAsset* asset = NSDataAsset::InitWithName(c.name);
        if (c.bytes == nullptr)
        {
            EXPECT_EQ(asset, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(asset, nullptr) << c.name;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(asset->Data()), asset->Length()), c.bytes);
        // Retain adds a second reference to the one from InitWithName, so two releases balance
        // them.
        asset->Retain();
        asset->Release();
        asset->Release();
    }
    // A kernel file reports a size of 0 and holds more; a pipe no one writes is no asset, at once.
    ASSERT_EQ(0, symlink("/proc/self/status", (root + "/status").c_str()));
    ASSERT_EQ(0, mkfifo((root + "/pipe").c_str(), 0600));
    NSDataAsset* status = NSDataAsset::InitWithName("status");
    ASSERT_NE(status, nullptr);
    // At most 5 bytes are compared, and never more than the asset holds.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(status->Data()), std::min<size_t>(5, status->Length())), "Name:");
    status->Release();
    EXPECT_EQ(NSDataAsset::InitWithName("pipe"), nullptr);

    DataAssetCatalog::Reset();
    // The file "both" is still on disk, so a null here shows that Reset forgot the folder as well
    // as the bytes in memory.
    NSDataAsset* gone = NSDataAsset::InitWithName("both");
    EXPECT_EQ(gone, nullptr);
    system(("rm -rf '" + root + "'").c_str());
}

// The bundle's Info file is read once; resources are regular files inside the bundle only.
TEST(FoundationTests, TheBundleAnswersItsInfoFileAndItsOwnResources)
{
    char folder[] = "/tmp/trelm-bundle-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string root = folder;
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next read. Writing a name again replaces its content.
    auto write = [&root](const char* name, const char* text) { std::ofstream(root + "/" + name) << text; };
    setenv("TRELM_BUNDLE_PATH", folder, 1);
    // Two caches are involved: the bundle's path and what the bundle has read from its Info file.
    // Both must be cleared for the new folder to count.
    FoundationPathsOverride::Reset();
    NSBundle::Reset();
    EXPECT_TRUE(NSBundleInfoBool("UIStatusBarHidden", true)) << "no file: the fallback";
    NSBundle::Reset();
    write("Info.plist", "<plist><dict><key>UIStatusBarHidden</key><false/><key>UIStatusBarStyle</key><string>UIStatusBarStyleLightContent</string>"
                               "<key>Trelm_LoadingActivityIndicatorStyle</key><string>2</string></dict></plist>");
    // The file says false and the fallback is true, so the answer can only have come from the
    // file.
    EXPECT_FALSE(NSBundleInfoBool("UIStatusBarHidden", true));
    EXPECT_STREQ("UIStatusBarStyleLightContent", NSBundleInfoString("UIStatusBarStyle"));
    // The value is stored as the text "2" and must still be read as a number; the fallback of -1
    // would show a failed conversion.
    EXPECT_EQ(2, NSBundleInfoInt("Trelm_LoadingActivityIndicatorStyle", -1));
    EXPECT_EQ(-1, NSBundleInfoInt("Missing", -1));
    EXPECT_EQ(nullptr, NSBundleInfoString("UIStatusBarHidden")) << "a boolean is no text";
    write("Info.plist", "<plist><array/></plist>");
    EXPECT_FALSE(NSBundleInfoBool("UIStatusBarHidden", true)) << "read once";
    NSBundle::Reset();
    EXPECT_TRUE(NSBundleInfoBool("UIStatusBarHidden", true)) << "no dictionary: the fallback";
    {
        // The Info file is read at start-up: a pipe in its place is no file, and no wait.
        TestWatchdog watchdog("the bundle waited on a pipe for its Info file", std::chrono::seconds(10));
        // mkfifo fails when the name exists, so the plain file has to go first.
        std::remove((root + "/Info.plist").c_str());
        ASSERT_EQ(0, mkfifo((root + "/Info.plist").c_str(), 0600));
        NSBundle::Reset();
        EXPECT_TRUE(NSBundleInfoBool("UIStatusBarHidden", true)) << "a pipe: the fallback";
    }

    write("LaunchImage.png", "png");
    write("LaunchScreen.storyboardc", "compiled");
    // A folder whose name fits the lookup for "Folder" and "png", so only its kind can rule it
    // out.
    mkdir((root + "/Folder.png").c_str(), 0700);
    const NSBundle& main = NSBundle::mainBundle();
    EXPECT_EQ(root + "/LaunchImage.png", main.pathForResource("LaunchImage", "png"));
    // The file was written above, yet a storyboardc resource is expected to give no path.
    EXPECT_EQ("", main.pathForResource("LaunchScreen", "storyboardc"));
    EXPECT_EQ("", main.pathForResource("Folder", "png"));
    // This name and the next hold a slash, and a resource name may not lead to another folder.
    EXPECT_EQ("", main.pathForResource("../LaunchImage", "png"));
    EXPECT_EQ("", main.pathForResource("a/LaunchImage", "png"));
    EXPECT_EQ("", main.pathForResource("", "png"));
    unsetenv("TRELM_BUNDLE_PATH");
    FoundationPathsOverride::Reset();
    NSBundle::Reset();
    std::system(("rm -rf " + root).c_str());
}

// Each form's value and the bytes it takes; an ill-formed one is skipped so the next can be read.
TEST(FoundationTests, UTF8IsReadOneFormAtATime)
{
    // The length is how far a reader moves on, for ill-formed input too. For "\xC3\xA9" the
    // payload bits 0x03 and 0x29 join to 0xE9, while "\xF4\x90\x80\x80" would give 0x110000, one
    // past the last code point.
    struct Case { const char* name; std::string_view text; char32_t code; size_t length; bool valid; };
    // In the last case the length 2 leaves the "a" to be read next. Its literal is split because
    // "a" is a hex digit and would otherwise become part of the escape before it.
    const Case cases[] = {
        { "ASCII", "a", U'a', 1, true },
        { "two bytes", "\xC3\xA9", 0xE9, 2, true },
        { "four bytes", "\xF0\x9F\x98\x80", 0x1F600, 4, true },
        { "a stray continuation", "\x80", 0xFFFD, 1, false },
        { "an overlong lead", "\xC0\x80", 0xFFFD, 1, false },
        { "an overlong three-byte form", "\xE0\x80\x80", 0xFFFD, 3, false },
        { "an encoded surrogate", "\xED\xA0\x80", 0xFFFD, 3, false },
        { "past U+10FFFF", "\xF4\x90\x80\x80", 0xFFFD, 4, false },
        { "cut short by the end", "\xE2\x82", 0xFFFD, 2, false },
        { "cut short by a new form", "\xE2\x82" "a", 0xFFFD, 2, false },
    };
    for (const Case& c : cases)
    {
        const UTF8Decoded decoded = DecodeUTF8(c.text, 0);
        EXPECT_EQ(decoded.code, c.code) << c.name;
        EXPECT_EQ(decoded.length, c.length) << c.name;
        EXPECT_EQ(decoded.valid, c.valid) << c.name;
    }
    std::string out;
    // One code for each encoded length, from one byte to four.
    for (char32_t code : { char32_t(0x41), char32_t(0xE9), char32_t(0x20AC), char32_t(0x1F600) })
        AppendUTF8(out, code);
    EXPECT_EQ(out, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST(FoundationTests, URLWithStringRefusesTextsThatAreNoURL)
{
    // In turn: empty, no scheme, nothing before the colon, a scheme that starts with a digit, a
    // space, and a line break.
    for (const char* bad : {"", "no scheme", "://x", "1http://x", "http://a b", "http://x\n"})
    {
        NSURL* url = NSURL::URLWithString(bad);
        // Does not end the test on failure, so the remaining texts are still tried; an object that
        // did come back is then released.
        EXPECT_EQ(url, nullptr) << bad;
        if (url != nullptr)
            url->release();
    }
    NSURL* url = NSURL::URLWithString("https://localhost:8080/a?b#c");
    ASSERT_NE(url, nullptr);
    EXPECT_STREQ(url->absoluteString(), "https://localhost:8080/a?b#c");
    url->release();
}

namespace
{
    // An object with one observable key, "level".
    class Levelled : public NSObject, public NSKeyValueObservable
    {
    public:
        Levelled() : NSKeyValueObservable(this) {}
        void setLevel(long level)
        {
            // Stored before the notice, because copyValueForKey answers from m_Level and would
            // otherwise offer the old value.
            m_Level = level;
            didChangeValueForKey("level");
        }

    protected:
        NSObject* copyValueForKey(const std::string& key) override
        {
            // The null object is shared, so it is retained before it is handed over.
            return key == "level" ? static_cast<NSObject*>(NSNumber::numberWithLongLong(m_Level)) : NSNull::null()->retain();
        }

    private:
        long m_Level = 0;
    };

    struct LevelWatcher : NSKeyValueObserver
    {
        void observeValueForKeyPath(const std::string&, NSObject* object, const NSKeyValueChange& change, void* context) override
        {
            // The cast holds because the watcher is only added for "level", whose value is an
            // NSNumber.
            seen.push_back(static_cast<NSNumber*>(change.newValue)->longLongValue());
            contexts.push_back(context);
            // Comes last, since the callback may release the object; nothing here touches it
            // afterwards.
            if (onChange)
                onChange(static_cast<Levelled*>(object));
        }
        std::vector<long long> seen;
        std::vector<void*> contexts;
        std::function<void(Levelled*)> onChange;
    };
}

TEST(KeyValueObservingTests, ObserversHearTheNewValueAndOneRemovedDuringAChangeIsNotCalled)
{
    Levelled* object = new Levelled();
    LevelWatcher first, second;
    int context = 0;
    // The initial option makes the observer hear the present value, 0, inside this call. The
    // second observer does not ask for it and hears nothing yet.
    object->addObserver(&first, "level", NSKeyValueObservingOptionNew | NSKeyValueObservingOptionInitial, &context);
    object->addObserver(&second, "level", NSKeyValueObservingOptionNew, nullptr);
    EXPECT_EQ(first.seen, std::vector<long long>{ 0 }); // the initial value at once
    EXPECT_TRUE(second.seen.empty());

    // The first observer removes the second while the change is delivered.
    first.onChange = [&](Levelled* changed) { changed->removeObserver(&second, "level"); };
    // The first observer is called first and removes the second, so the second must be skipped
    // although it was registered when the change began.
    object->setLevel(7);
    EXPECT_EQ(first.seen, (std::vector<long long>{ 0, 7 }));
    EXPECT_EQ(first.contexts.back(), &context);
    EXPECT_TRUE(second.seen.empty());

    // An observer may drop the last reference to the object it hears: the delivery holds it.
    first.onChange = [](Levelled* changed) { changed->release(); };
    // The callback releases the reference from new, so the object must not be used after this
    // line; the check below reads only the watcher.
    object->setLevel(8);
    EXPECT_EQ(first.seen.back(), 8);
}
