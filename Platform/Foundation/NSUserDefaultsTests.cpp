#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace UserDefaultsTest
{
    std::string MakeFolder()
    {
        char pattern[] = "/tmp/trelm-defaults-XXXXXX";
        return mkdtemp(pattern) != nullptr ? std::string(pattern) : std::string();
    }

    std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    void WriteFile(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    bool Exists(const std::string& path)
    {
        struct stat status;
        return stat(path.c_str(), &status) == 0;
    }

    std::vector<std::string> s_LoggedLines;
    void CollectLine(const char* line, void*)
    {
        s_LoggedLines.push_back(line);
    }

    int s_RefusedWrites = 0;
    bool RefuseWrite(const char*, const std::string&)
    {
        ++s_RefusedWrites;
        return false;
    }

    struct NSUserDefaultsTests : ::testing::Test
    {
        void SetUp() override
        {
            folder = MakeFolder();
            path = folder + "/store.preferences";
            s_LoggedLines.clear();
            NSLogSetSink(&CollectLine, nullptr);
        }
        void TearDown() override
        {
            NSLogSetSink(nullptr, nullptr);
            NSUserDefaults::SetFileWriter(nullptr);
            std::system(("rm -rf '" + folder + "'").c_str());
        }
        std::string folder, path;
    };

// Keys and texts are bytes: spaces, "%", line breaks, zero bytes, "@" and "/" all come back, and
// none of them reaches the file's path.
TEST_F(NSUserDefaultsTests, ValuesOfEveryKindSurviveARestart)
{
    const std::string oddKey = std::string("a b%c\nd\0e@f/../g", 16);
    {
        NSUserDefaults defaults(path);
        EXPECT_TRUE(defaults.setInteger("score", -42));
        EXPECT_TRUE(defaults.setFloat("volume", 0.75f));
        EXPECT_TRUE(defaults.setString(oddKey, std::string("line\nbreak\0 and \xE2\x82\xAC", 19)));
        EXPECT_TRUE(defaults.setString("", ""));
    }
    NSUserDefaults again(path);
    ASSERT_NE(nullptr, again.objectForKey("score"));
    EXPECT_EQ('i', again.objectForKey("score")->code);
    EXPECT_EQ(-42, again.objectForKey("score")->integer);
    EXPECT_EQ(0.75, again.objectForKey("volume")->number);
    ASSERT_NE(nullptr, again.objectForKey(oddKey));
    EXPECT_EQ(std::string("line\nbreak\0 and \xE2\x82\xAC", 19), again.objectForKey(oddKey)->text);
    EXPECT_TRUE(again.objectForKey("")->IsText());
    EXPECT_EQ("trelm-user-defaults 2\n@  \n@ a%20b%25c%0Ad%00e@f/../g line%0Abreak%00%20and%20%E2%82%AC\ni score -42\nf volume 0.75\nend 4\n",
              ReadFile(path));
    EXPECT_TRUE(Exists(path));
    EXPECT_FALSE(Exists(folder + "/g"));
}

// The getters' kind tests by type code, over a file written by hand.
TEST_F(NSUserDefaultsTests, TypeCodesSayWhichKindAValueIs)
{
    WriteFile(path, "trelm-user-defaults 1\nc c -128\nC C 255\ns s -32768\nS S 65535\ni i 2147483647\nI I 4294967295\n"
                    "l l -9223372036854775808\nL L 18446744073709551615\nq q 7\nQ Q 8\nf f 1.5\nd d 0.1\n@ t 12\n");
    NSUserDefaults defaults(path);
    for (const char* key : {"c", "C", "s", "S", "i", "I", "l", "L", "q", "Q"})
    {
        ASSERT_NE(nullptr, defaults.objectForKey(key)) << key;
        EXPECT_TRUE(defaults.objectForKey(key)->IsInteger()) << key;
        EXPECT_FALSE(defaults.objectForKey(key)->IsReal()) << key;
    }
    EXPECT_EQ(-1, defaults.objectForKey("L")->integer);
    EXPECT_TRUE(defaults.objectForKey("f")->IsReal());
    EXPECT_EQ(0.1, defaults.objectForKey("d")->number);
    EXPECT_TRUE(defaults.objectForKey("t")->IsText());
    EXPECT_FALSE(defaults.objectForKey("t")->IsInteger());
    EXPECT_TRUE(s_LoggedLines.empty());
}

// A file that is not exactly what the store writes is kept aside, said once, and the store
// starts empty; the next set writes a fresh file.
TEST_F(NSUserDefaultsTests, AFileThatDoesNotReadIsKeptAsideAndTheStoreStartsEmpty)
{
    const std::string header = "trelm-user-defaults 1\n";
    const struct { const char* name; std::string bytes; } files[] = {
        {"no header", "i score 5\n"},
        {"cut line", header + "i score 5"},
        {"unknown code", header + "x score 5\n"},
        {"out of its code's range", header + "c score 200\n"},
        {"a float too large", header + "f score 1e300\n"},
        {"not a number", header + "i score five\n"},
        {"bad escape", header + "@ key %G1\n"},
        {"unescaped space", header + "@ key two words\n"},
        {"the key twice", header + "i score 5\ni score 6\n"},
        {"a key too long", header + "i " + std::string(1025, 'k') + " 5\n"},
        {"closing line missing", "trelm-user-defaults 2\ni score 5\n"},
        {"closing count short", "trelm-user-defaults 2\ni score 5\ni other 6\nend 1\n"},
        {"closing line cut", "trelm-user-defaults 2\ni score 5\nend 1"},
        {"a value after the closing line", "trelm-user-defaults 2\ni score 5\nend 1\ni other 6\n"},
        {"larger than the store holds", header + "@ big " + std::string(UserDefaultsFile::kMaxFileBytes, 'x') + "\n"},
    };
    for (const auto& file : files)
    {
        SCOPED_TRACE(file.name);
        s_LoggedLines.clear();
        std::remove((path + ".corrupt").c_str());
        WriteFile(path, file.bytes);
        NSUserDefaults defaults(path);
        EXPECT_EQ(nullptr, defaults.objectForKey("score"));
        ASSERT_EQ(1u, s_LoggedLines.size());
        EXPECT_NE(std::string::npos, s_LoggedLines[0].find("kept aside as " + path + ".corrupt")) << s_LoggedLines[0];
        EXPECT_EQ(file.bytes, ReadFile(path + ".corrupt"));
        EXPECT_FALSE(Exists(path));
        EXPECT_TRUE(defaults.setInteger("score", 1));
        EXPECT_EQ("trelm-user-defaults 2\ni score 1\nend 1\n", ReadFile(path));
    }
}

// Each damaged file is kept beside the others, numbered, up to eight; the ninth is not kept
// aside (said so) and the store still starts empty.
TEST_F(NSUserDefaultsTests, EveryDamagedFileIsKeptUpToTheBound)
{
    std::vector<std::string> copies = {path + ".corrupt"};
    for (int copy = 2; copy <= 8; ++copy)
        copies.push_back(path + ".corrupt." + std::to_string(copy));
    for (size_t i = 0; i < copies.size(); ++i)
    {
        s_LoggedLines.clear();
        WriteFile(path, "damaged " + std::to_string(i) + "\n");
        NSUserDefaults defaults(path);
        ASSERT_EQ(1u, s_LoggedLines.size());
        EXPECT_NE(std::string::npos, s_LoggedLines[0].find("kept aside as " + copies[i] + ",")) << s_LoggedLines[0];
        EXPECT_FALSE(Exists(path));
    }
    for (size_t i = 0; i < copies.size(); ++i)
        EXPECT_EQ("damaged " + std::to_string(i) + "\n", ReadFile(copies[i])) << "no copy replaced another";

    s_LoggedLines.clear();
    WriteFile(path, "damaged 8\n");
    NSUserDefaults defaults(path);
    ASSERT_EQ(1u, s_LoggedLines.size());
    EXPECT_NE(std::string::npos, s_LoggedLines[0].find("8 damaged copies are kept already, so this one is not")) << s_LoggedLines[0];
    EXPECT_EQ(nullptr, defaults.objectForKey("score"));
    EXPECT_FALSE(Exists(path + ".corrupt.9"));
    EXPECT_EQ("damaged 0\n", ReadFile(copies[0]));
}

// Temporaries a killed writer left ("<file>." and six letters or digits, the previous
// generation's "<file>.previous.link") go at open; other files beside the store stay, whatever
// their names.
TEST_F(NSUserDefaultsTests, StaleTemporariesOfTheStoreAreRemovedAtOpen)
{
    {
        NSUserDefaults defaults(path);
        ASSERT_TRUE(defaults.setInteger("score", 3));
    }
    const std::vector<std::string> stale = {path + ".Ab12Cd", path + ".zzzzzz", path + ".000000", path + ".previous.link"};
    const std::vector<std::string> others = {path + ".corrupt", path + ".Ab12C", path + ".Ab12Cde", path + ".Ab-2Cd",
                                             folder + "/other.preferences.Ab12Cd", path + "x.Ab12Cd"};
    for (const std::string& file : stale)
        WriteFile(file, "trelm-user-defaults 1\ni score 4\n");
    for (const std::string& file : others)
        WriteFile(file, "kept");
    mkdir((path + ".Dir123").c_str(), 0700);
    s_LoggedLines.clear();
    NSUserDefaults defaults(path);
    for (const std::string& file : stale)
        EXPECT_FALSE(Exists(file)) << file;
    for (const std::string& file : others)
        EXPECT_TRUE(Exists(file)) << file;
    EXPECT_TRUE(Exists(path + ".Dir123")) << "only regular files";
    EXPECT_EQ(stale.size(), s_LoggedLines.size());
    ASSERT_NE(nullptr, defaults.objectForKey("score"));
    EXPECT_EQ(3, defaults.objectForKey("score")->integer) << "the store's own file is read as it was";
}

// A set the store cannot write answers false and leaves nothing behind: not the new key, not a
// changed value; over-long keys and texts are refused before any write.
TEST_F(NSUserDefaultsTests, ARefusedSetStoresNothing)
{
    NSUserDefaults defaults(path);
    ASSERT_TRUE(defaults.setInteger("kept", 1));
    NSUserDefaults::SetFileWriter(&RefuseWrite);
    s_RefusedWrites = 0;
    EXPECT_FALSE(defaults.setInteger("new", 2));
    EXPECT_FALSE(defaults.setString("kept", "changed"));
    EXPECT_EQ(2, s_RefusedWrites);
    EXPECT_EQ(nullptr, defaults.objectForKey("new"));
    EXPECT_EQ(1, defaults.objectForKey("kept")->integer);
    EXPECT_FALSE(defaults.synchronize());
    NSUserDefaults::SetFileWriter(nullptr);
    EXPECT_EQ("trelm-user-defaults 2\ni kept 1\nend 1\n", ReadFile(path));

    EXPECT_FALSE(defaults.setInteger(std::string(UserDefaultsFile::kMaxKeyBytes + 1, 'k'), 1));
    EXPECT_TRUE(defaults.setInteger(std::string(UserDefaultsFile::kMaxKeyBytes, 'k'), 1));
    EXPECT_FALSE(defaults.setString("text", std::string(UserDefaultsFile::kMaxTextBytes + 1, 't')));
    EXPECT_EQ(nullptr, defaults.objectForKey("text"));
    // A store in no folder it can write to refuses every set.
    NSUserDefaults nowhere(folder + "/missing/store.preferences");
    EXPECT_FALSE(nowhere.setInteger("score", 1));
    EXPECT_EQ(nullptr, nowhere.objectForKey("score"));
}

// A file that is there but cannot be read is never written over: the store starts empty and
// refuses every set, so what the file holds is not lost. A link that loops stands for a file
// that does not open (as root, no permission stops a read); a write would replace the link.
TEST_F(NSUserDefaultsTests, AFileThatCannotBeReadIsNotWrittenOver)
{
    const struct { const char* name; const char* reason; bool (*make)(const std::string&); bool (*still)(const struct stat&); } cases[] = {
        {"a link that loops", "Too many levels of symbolic links", [](const std::string& at) { return symlink(at.c_str(), at.c_str()) == 0; },
         [](const struct stat& status) { return S_ISLNK(status.st_mode); }},
        {"a folder", "Is a directory", [](const std::string& at) { return mkdir(at.c_str(), 0700) == 0; },
         [](const struct stat& status) { return S_ISDIR(status.st_mode); }},
        // No writer ever opens it: the store must not wait for one.
        {"a pipe", "Invalid argument", [](const std::string& at) { return mkfifo(at.c_str(), 0600) == 0; },
         [](const struct stat& status) { return S_ISFIFO(status.st_mode); }},
    };
    TestWatchdog watchdog("a preferences file that is a pipe held the store's start");
    for (const auto& unreadable : cases)
    {
        SCOPED_TRACE(unreadable.name);
        ASSERT_TRUE(unreadable.make(path));
        s_LoggedLines.clear();
        NSUserDefaults defaults(path);
        ASSERT_EQ(1u, s_LoggedLines.size());
        EXPECT_NE(std::string::npos, s_LoggedLines[0].find(std::string("cannot be read (") + unreadable.reason + ")")) << s_LoggedLines[0];
        EXPECT_FALSE(defaults.setInteger("score", 1));
        EXPECT_EQ(nullptr, defaults.objectForKey("score"));
        struct stat status;
        ASSERT_EQ(0, lstat(path.c_str(), &status));
        EXPECT_TRUE(unreadable.still(status));
        if (S_ISDIR(status.st_mode))
            rmdir(path.c_str());
        else
            unlink(path.c_str());
    }
}

// Removals reach the file with the next write; synchronize writes only a changed store.
TEST_F(NSUserDefaultsTests, RemovalsAreWrittenBySynchronize)
{
    NSUserDefaults defaults(path);
    ASSERT_TRUE(defaults.setInteger("a", 1));
    ASSERT_TRUE(defaults.setInteger("b", 2));
    defaults.removeObjectForKey("a");
    EXPECT_EQ(nullptr, defaults.objectForKey("a"));
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ("trelm-user-defaults 2\ni b 2\nend 1\n", ReadFile(path));
    defaults.removeAllObjects();
    NSUserDefaults::SetFileWriter(&RefuseWrite);
    s_RefusedWrites = 0;
    EXPECT_FALSE(defaults.synchronize());
    NSUserDefaults::SetFileWriter(nullptr);
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ("trelm-user-defaults 2\nend 0\n", ReadFile(path));
    s_RefusedWrites = 0;
    NSUserDefaults::SetFileWriter(&RefuseWrite);
    EXPECT_TRUE(defaults.synchronize()); // nothing changed since: no write
    EXPECT_EQ(0, s_RefusedWrites);
}

// A file cut anywhere (at every tenth of its length, its own lines' ends among them) does not
// read, and the store starts from the generation before the last write: the values of every set
// but the last stand, nothing older is lost. The cut file is kept aside, the fall-back said.
TEST_F(NSUserDefaultsTests, ACutFileFallsBackToTheGenerationBeforeTheLastWrite)
{
    // Three saves: each leaves the store as its row says.
    auto save = [&](NSUserDefaults& defaults, int generation) {
        ASSERT_TRUE(defaults.setInteger("MusicOn", generation == 3 ? 0 : 1));
        ASSERT_TRUE(defaults.setString("SaveRoot", "{\"track0\":{\"level\":" + std::to_string(generation + 1) + "}}"));
    };
    for (int tenth = 0; tenth <= 10; ++tenth)
    {
        SCOPED_TRACE("cut at " + std::to_string(tenth * 10) + " %");
        std::system(("rm -f '" + folder + "'/*").c_str());
        {
            NSUserDefaults defaults(path);
            for (int generation = 1; generation <= 3; ++generation)
                save(defaults, generation);
        }
        const std::string whole = ReadFile(path);
        const std::string cut = whole.substr(0, whole.size() * size_t(tenth) / 10);
        WriteFile(path, cut);
        s_LoggedLines.clear();
        NSUserDefaults again(path);
        ASSERT_NE(nullptr, again.objectForKey("SaveRoot"));
        ASSERT_NE(nullptr, again.objectForKey("MusicOn"));
        if (tenth == 10)
        {
            EXPECT_TRUE(s_LoggedLines.empty());
            EXPECT_EQ("{\"track0\":{\"level\":4}}", again.objectForKey("SaveRoot")->text);
            EXPECT_EQ(0, again.objectForKey("MusicOn")->integer);
            continue;
        }
        // The last write was the third save's root; before it, its music switch was stored.
        EXPECT_EQ("{\"track0\":{\"level\":3}}", again.objectForKey("SaveRoot")->text);
        EXPECT_EQ(0, again.objectForKey("MusicOn")->integer);
        ASSERT_EQ(1u, s_LoggedLines.size());
        EXPECT_NE(std::string::npos, s_LoggedLines[0].find("start from the last good file, " + path + ".previous")) << s_LoggedLines[0];
        EXPECT_EQ(cut, ReadFile(path + ".corrupt"));
        // The store's file is written again from it at once: a start without a set reads it.
        {
            NSUserDefaults unchanged(path);
            ASSERT_NE(nullptr, unchanged.objectForKey("SaveRoot"));
            EXPECT_EQ("{\"track0\":{\"level\":3}}", unchanged.objectForKey("SaveRoot")->text);
        }
        // Writing goes on from there, and the file read back is the one that was last good.
        EXPECT_TRUE(again.setInteger("SoundOn", 1));
        NSUserDefaults third(path);
        EXPECT_EQ("{\"track0\":{\"level\":3}}", third.objectForKey("SaveRoot")->text);
        EXPECT_EQ(1, third.objectForKey("SoundOn")->integer);
    }
}

// A store whose file was deleted starts empty, and the generation its old file left is removed
// (said once): a later damage of the new file cannot bring the deleted values back.
TEST_F(NSUserDefaultsTests, AnEarlierGenerationOfADeletedStoreIsRemoved)
{
    {
        NSUserDefaults defaults(path);
        ASSERT_TRUE(defaults.setInteger("old", 1));
        ASSERT_TRUE(defaults.setInteger("old", 2));
    }
    ASSERT_TRUE(Exists(path + ".previous"));
    std::remove(path.c_str());
    {
        NSUserDefaults fresh(path);
        EXPECT_EQ(nullptr, fresh.objectForKey("old"));
        ASSERT_EQ(1u, s_LoggedLines.size());
        EXPECT_NE(std::string::npos, s_LoggedLines[0].find("left from an earlier store, is removed")) << s_LoggedLines[0];
        EXPECT_FALSE(Exists(path + ".previous"));
        ASSERT_TRUE(fresh.setInteger("new", 1));
    }
    WriteFile(path, "trelm-user-defaults 2\n");
    NSUserDefaults again(path);
    EXPECT_EQ(nullptr, again.objectForKey("old"));
}

// With the earlier generation damaged too, the store starts empty and says both are unreadable.
TEST_F(NSUserDefaultsTests, ACutFileWithoutAGoodEarlierOneStartsEmpty)
{
    {
        NSUserDefaults defaults(path);
        ASSERT_TRUE(defaults.setInteger("a", 1));
        ASSERT_TRUE(defaults.setInteger("b", 2));
    }
    EXPECT_EQ("trelm-user-defaults 2\ni a 1\nend 1\n", ReadFile(path + ".previous"));
    WriteFile(path + ".previous", "trelm-user-defaults 2\ni a 1\n");
    WriteFile(path, "trelm-user-defaults 2\n");
    NSUserDefaults again(path);
    EXPECT_EQ(nullptr, again.objectForKey("a"));
    ASSERT_EQ(1u, s_LoggedLines.size());
    EXPECT_NE(std::string::npos, s_LoggedLines[0].find("start empty (the earlier file " + path + ".previous does not read either)"))
        << s_LoggedLines[0];
}

// The standard store's file: beside the bundle when the host names one.
TEST_F(NSUserDefaultsTests, TheStandardStoreLivesBesideTheBundle)
{
    setenv("TRELM_BUNDLE_PATH", (folder + "/Game.app/").c_str(), 1);
    NSUserDefaults::ResetStandardUserDefaults();
    EXPECT_EQ(folder + "/Game.app.preferences", NSUserDefaults::standardUserDefaults().filePath());
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults().setInteger("score", 3));
    NSUserDefaults::ResetStandardUserDefaults();
    EXPECT_EQ(3, NSUserDefaults::standardUserDefaults().objectForKey("score")->integer);
    NSUserDefaults::ResetStandardUserDefaults();
    unsetenv("TRELM_BUNDLE_PATH");
}
} // namespace UserDefaultsTest
