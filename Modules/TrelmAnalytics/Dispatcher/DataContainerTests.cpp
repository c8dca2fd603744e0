// The event archive's containers: names and identifiers, the folder's files as written, loads
// of hand-made folders ("e" lines, chunks, missing files), and the save rules.
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsClock.h"
#include "Modules/TrelmAnalytics/Dispatcher/DataContainer.h"
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsTestSupport.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
// The 123 ms past the full second make the conversion visible: a container stamped now must report
// 1700000000 as its creation time, without the fraction.
constexpr uint64_t kNowMs = 1700000000123;

uint64_t FixedWallClock()
{
    return kNowMs;
}

class DataContainerTests : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        // Identifiers are built from the wall clock, so without a fixed one the expected creation
        // time would change with every run.
        SetAnalyticsClockForTests({nullptr, &FixedWallClock});
        m_Archive = m_Scratch / "ArchivedEvents";
        // Save makes the container's own folder but no parents, so the archive folder has to exist
        // before a test saves anything.
        std::filesystem::create_directories(m_Archive);
    }
    void TearDown() override
    {
        // The clock override is global to the process; left in place, it would reach the tests
        // that run after this one.
        SetAnalyticsClockForTests({});
        FileSystemTest::TearDown();
    }

    // A container folder made by hand: file name -> content.
    void MakeFolder(const std::string& name, std::vector<std::pair<std::string, std::string>> files)
    {
        // With an empty file list the folder alone is made, which is how a container without any
        // file is set up.
        std::filesystem::create_directories(m_Archive + "/" + name);
        for (const auto& [file, text] : files)
            std::ofstream(m_Archive + "/" + name + "/" + file, std::ios::binary) << text;
    }

    std::string m_Archive;
    // Tests pass a smaller size with this same array to get smaller read chunks.
    char m_Buffer[2048];
};
} // namespace

TEST_F(DataContainerTests, TheNameIsTheIdentifierAndTheSessionHash)
{
    const core::string session = "{\"sessionid\":42}";
    char expected[64];
    // The expected name is computed here with the seed written out, so a change of seed, hash or
    // padding in MakeName fails the test. Such a change would also give saved folders and new ones
    // different hashes for the same session.
    snprintf(expected, sizeof(expected), "123.%08x", XXH32(session.c_str(), session.size(), 0x8f37154b));
    EXPECT_EQ(std::string(expected), std::string(DataContainer::MakeName(123, session).c_str()));

    struct Case
    {
        const char* name;
        uint64_t identifier;
    };
    // The number ends at the first character that is no digit, and a name without a leading number
    // gives 0. The 23-digit name does not fit 64 bits and stops at UINT64_MAX instead of wrapping
    // to a small number that would sort first.
    const Case cases[] = {{"170000000012.abc", 170000000012u}, {"  55.x", 55}, {"-5.x", 0}, {"x.5", 0}, {"", 0},
                          {"99999999999999999999999.x", UINT64_MAX}};
    for (const Case& c : cases)
        EXPECT_EQ(c.identifier, DataContainer::ParseIdentifier(c.name)) << c.name;
}

TEST_F(DataContainerTests, TheFirstEventStampsTheWallClockAndASequence)
{
    DataContainer a(m_Archive.c_str()), b(m_Archive.c_str());
    EXPECT_EQ(0u, a.GetIdentifier());
    a.AddEvent("{}", 0);
    b.AddEvent("{}", 0);
    EXPECT_EQ(1700000000u, a.GetCreationTime());
    // With the fixed clock this is 170000000000000 plus the sequence, so dividing by 100000 gives
    // the creation time back.
    EXPECT_EQ(uint64_t(1700000000) * 100000 + a.GetSequence(), a.GetIdentifier());
    // The sequence is shared by the whole process, so its absolute value depends on the tests run
    // before and just the step between two containers can be checked. The cast lets 65535 be
    // followed by 0.
    EXPECT_EQ(uint16_t(a.GetSequence() + 1), b.GetSequence());
    const uint64_t first = a.GetIdentifier();
    a.AddEvent("{}", 1);
    EXPECT_EQ(first, a.GetIdentifier()) << "stamped once";
    EXPECT_EQ(1, a.GetFlaggedCount());
    EXPECT_TRUE(a.IsItemsDirty());
}

TEST_F(DataContainerTests, SavedFilesHoldTheLinesHeadersPositionAndCount)
{
    DataContainer container(m_Archive.c_str());
    container.SetSessionHeader("{\"s\":1}");
    container.SetGroupHeader("3|http://127.0.0.1:1/raw");
    container.AddEvent("{\"a\":1}", 0);
    container.AddEvent("{\"b\":2}", 3);
    // An event without text still gets a line because its flags are not 0; it is written as "(7)".
    container.AddEvent("", 7);
    container.SetDispatchedPosition(1);
    ASSERT_TRUE(container.Save());
    EXPECT_FALSE(container.IsItemsDirty());
    EXPECT_FALSE(container.IsHeaderDirty());
    const std::string folder = m_Archive + "/" + container.GetName().c_str();
    EXPECT_EQ("{\"a\":1}\n(3){\"b\":2}\n(7)\n", ReadFileText(folder + "/e"));
    EXPECT_EQ("{\"s\":1}", ReadFileText(folder + "/s"));
    EXPECT_EQ("3|http://127.0.0.1:1/raw", ReadFileText(folder + "/g"));
    EXPECT_EQ("1", ReadFileText(folder + "/p"));
    EXPECT_EQ("3", ReadFileText(folder + "/c"));
    EXPECT_EQ(std::string(DataContainer::MakeName(container.GetIdentifier(), container.GetSessionHeader()).c_str()), container.GetName().c_str());

    DataContainer loaded(m_Archive.c_str());
    ASSERT_TRUE(loaded.Load(container.GetName().c_str(), m_Buffer, sizeof(m_Buffer)));
    ASSERT_EQ(3u, loaded.GetItemCount());
    EXPECT_EQ("{\"b\":2}", std::string(loaded.GetItem(1).c_str()));
    EXPECT_EQ(3u, loaded.GetItemFlags(1));
    EXPECT_EQ("", std::string(loaded.GetItem(2).c_str()));
    EXPECT_EQ(7u, loaded.GetItemFlags(2));
    // Flags 0, 3 and 7 were loaded, and bit 0 is set in the last two.
    EXPECT_EQ(2, loaded.GetFlaggedCount());
    EXPECT_EQ("{\"s\":1}", std::string(loaded.GetSessionHeader().c_str()));
    EXPECT_EQ("3|http://127.0.0.1:1/raw", std::string(loaded.GetGroupHeader().c_str()));
    EXPECT_EQ(1u, loaded.GetDispatchedPosition());
    EXPECT_EQ(container.GetIdentifier(), loaded.GetIdentifier());

    // Only the group header is optional, and only a delivered count writes "p".
    DataContainer plain(m_Archive.c_str());
    plain.SetSessionHeader("{}");
    plain.AddEvent("{}", 0);
    ASSERT_TRUE(plain.Save());
    EXPECT_FALSE(std::filesystem::exists(m_Archive + "/" + plain.GetName().c_str() + "/g"));
    EXPECT_FALSE(std::filesystem::exists(m_Archive + "/" + plain.GetName().c_str() + "/p"));
}

TEST_F(DataContainerTests, LinesLoadByTheirFlagPrefixesAcrossChunks)
{
    // Each line probes one rule: a prefix that is no number, or has no closing bracket, belongs to
    // the text; a space before the number is accepted; a prefix alone is an event with empty text.
    // The run of 5000 letters is longer than the largest buffer, and the last line has no "\n".
    const std::string lines = "(3)x\n(abc)def\n(7)\n{\"plain\":true}\n\n(12\n( 4)spaced\n" + std::string(5000, 'L') + "\n(9)lost";
    // Gives 160000000000012, which Load must split again into the time 1600000000 and the sequence
    // 12.
    const std::string name = std::to_string(uint64_t(1600000000) * 100000 + 12) + ".0badf00d";
    MakeFolder(name, {{"e", lines}, {"s", "{}"}});
    // A chunk of 5 bytes cuts lines and prefixes at varying places, and a chunk of 1 byte cuts
    // them everywhere, so a line must be carried over from chunk to chunk. The result may not
    // depend on the size.
    for (size_t bufferSize : {size_t(2048), size_t(5), size_t(1)})
    {
        SCOPED_TRACE(bufferSize);
        DataContainer container(m_Archive.c_str());
        ASSERT_TRUE(container.Load(name.c_str(), m_Buffer, bufferSize));
        EXPECT_EQ(1600000000u, container.GetCreationTime());
        EXPECT_EQ(12u, container.GetSequence());
        struct Expected
        {
            std::string text;
            uint32_t flags;
        };
        const Expected expected[] = {{"x", 3}, {"(abc)def", 0}, {"", 7}, {"{\"plain\":true}", 0}, {"(12", 0}, {"spaced", 4}, {std::string(5000, 'L'), 0}};
        ASSERT_EQ(std::size(expected), container.GetItemCount()) << "empty lines skipped, the unended last line lost";
        for (size_t i = 0; i < std::size(expected); ++i)
        {
            EXPECT_EQ(expected[i].text, std::string(container.GetItem(i).c_str())) << i;
            EXPECT_EQ(expected[i].flags, container.GetItemFlags(i)) << i;
        }
        EXPECT_EQ(2, container.GetFlaggedCount()) << "flags 3 and 7 carry bit 0";
    }
}

TEST_F(DataContainerTests, EitherTheSessionOrTheEventsMakeALoad)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        bool loads;
        size_t items;
        uint64_t position;
    };
    // Empty files count as not read (3.a). A stored position past the end is lowered to the event
    // count, 999 to 1 in 6.a, and one that is no number becomes 0, so the events are sent again.
    const Case cases[] = {
        {"1.a", {{"e", "{}\n{}\n"}}, true, 2, 0},
        {"2.a", {{"s", "{}"}}, true, 0, 0},
        {"3.a", {{"s", ""}, {"e", ""}}, false, 0, 0},
        {"4.a", {}, false, 0, 0},
        {"5.a", {{"e", "{}\n{}\n"}, {"s", "{}"}, {"p", "1"}}, true, 2, 1},
        {"6.a", {{"e", "{}\n"}, {"s", "{}"}, {"p", "999"}}, true, 1, 1},
        {"7.a", {{"e", "{}\n"}, {"s", "{}"}, {"p", "junk"}}, true, 1, 0},
    };
    for (const Case& c : cases)
    {
        MakeFolder(c.name, c.files);
        DataContainer container(m_Archive.c_str());
        EXPECT_EQ(c.loads, container.Load(c.name, m_Buffer, sizeof(m_Buffer))) << c.name;
        EXPECT_EQ(c.items, container.GetItemCount()) << c.name;
        EXPECT_EQ(c.position, container.GetDispatchedPosition()) << c.name;
    }
    // The same container loads twice: the second result must come from the second read alone, not
    // from the two events the first one left in memory.
    DataContainer container(m_Archive.c_str());
    EXPECT_TRUE(container.Load("1.a", m_Buffer, sizeof(m_Buffer)));
    EXPECT_FALSE(container.Load("1.a", nullptr, 0)) << "no buffer reads no events, and there is no session";
}

TEST_F(DataContainerTests, SaveResultsFollowTheHeaderAndTheEvents)
{
    // An "s" that cannot be written (a folder stands there) in a container without events.
    const char* kBlocked = "1234500007.deadbeef";
    // A folder in the place of the file makes the write fail even for a user whom file permissions
    // would not stop.
    std::filesystem::create_directories(m_Archive + "/" + kBlocked + "/s");
    DataContainer blocked(m_Archive.c_str());
    EXPECT_FALSE(blocked.Load(kBlocked, m_Buffer, sizeof(m_Buffer))) << "the name is taken all the same";
    blocked.SetSessionHeader("{\"x\":1}");
    EXPECT_FALSE(blocked.Save());
    EXPECT_TRUE(blocked.IsHeaderDirty());
    // The failed Load already set the name, so Save aimed at that folder and did not make a new
    // name from the identifier.
    EXPECT_EQ(std::string(kBlocked), blocked.GetName().c_str());

    // A header written once: a later save of the same container succeeds even without events.
    DataContainer header(m_Archive.c_str());
    header.SetSessionHeader("{}");
    ASSERT_TRUE(header.Save());
    EXPECT_FALSE(header.IsHeaderDirty());
    // No header is due any more and there are no events, so nothing is left that could fail.
    EXPECT_TRUE(header.Save());

    // No folder without its archive folder (parents are not made): the flags stay.
    DataContainer nowhere((m_Scratch / "missing/archive").c_str());
    nowhere.SetSessionHeader("{}");
    nowhere.AddEvent("{}", 0);
    EXPECT_FALSE(nowhere.Save());
    EXPECT_TRUE(nowhere.IsItemsDirty());
    EXPECT_TRUE(nowhere.IsHeaderDirty());
}

TEST_F(DataContainerTests, MarkersByName)
{
    DataContainer container(m_Archive.c_str());
    container.SetSessionHeader("{}");
    container.AddEvent("{}", 0);
    ASSERT_TRUE(container.Save());
    // Points into the container's own name. It stays valid through the calls below because none of
    // them renames or clears the container; Delete is const and removes just the folder.
    const char* name = container.GetName().c_str();
    EXPECT_FALSE(container.IsMarkedDone(name));
    EXPECT_TRUE(container.MarkDone(name));
    EXPECT_TRUE(container.IsMarkedDone(name));
    EXPECT_EQ("", ReadFileText(m_Archive + "/" + name + "/d"));
    EXPECT_TRUE(container.WriteDispatchedPosition(1));
    EXPECT_EQ("1", ReadFileText(m_Archive + "/" + name + "/p"));
    EXPECT_TRUE(container.Delete(name));
    EXPECT_FALSE(std::filesystem::exists(m_Archive + "/" + name));
}
