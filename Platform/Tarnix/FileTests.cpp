// System.IO.File over a scratch folder: whole-file writes read back, and each failure raised as
// the exception its callers catch.
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/File.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TarnixTestTypes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace Tarnix;

namespace FileTest
{
using TarnixTest::RaisedClassName;

// Gives each test a fresh folder, so names such as data.bin cannot clash between tests or parallel
// runs.
class FileTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the real name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/tarnix-file-XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(pattern));
        m_Folder = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + m_Folder + "'").c_str()); }
    String* Path(const char* name) const { return String::New((m_Folder + "/" + name).c_str()); }

    std::string m_Folder;
};

TEST_F(FileTests, BytesWrittenAreReadBackAndDeletedFilesAreGone)
{
    auto* bytes = ArrayOf<uint8_t>::New(300);
    // 7 shares no factor with 256, so the first 256 elements take every byte value once, NUL and
    // line ends included; i = 37 gives 259, stored as 3.
    for (int32_t i = 0; i < 300; ++i)
        bytes->Data()[i] = static_cast<uint8_t>(i * 7);
    EXPECT_FALSE(File::Exists(Path("data.bin")));
    File::WriteAllBytes(Path("data.bin"), bytes);
    EXPECT_TRUE(File::Exists(Path("data.bin")));
    ArrayOf<uint8_t>* read = File::ReadAllBytes(Path("data.bin"));
    // Fatal on a mismatch, because the loop below indexes 300 elements of the array read.
    ASSERT_EQ(300, read->GetLength());
    for (int32_t i = 0; i < 300; ++i)
        ASSERT_EQ(bytes->Data()[i], read->Data()[i]) << i;
    File::WriteAllBytes(Path("data.bin"), ArrayOf<uint8_t>::New(0)); // replaced, not appended
    EXPECT_EQ(0, File::ReadAllBytes(Path("data.bin"))->GetLength());
    File::Delete(Path("data.bin"));
    EXPECT_FALSE(File::Exists(Path("data.bin")));
    File::Delete(Path("data.bin")); // a missing file is no error
}

TEST_F(FileTests, FailuresRaiseTheExceptionOfTheirKind)
{
    // The folder exists but is no file: reading and deleting find that out from its mode, writing
    // from the errno of fopen.
    ASSERT_EQ(0, ::mkdir((m_Folder + "/folder").c_str(), 0700));
    EXPECT_FALSE(File::Exists(Path("folder")));
    EXPECT_FALSE(File::Exists(nullptr));
    EXPECT_FALSE(File::Exists(String::Empty()));
    // Each call is wrapped in a lambda so that it runs only in the loop below, where its exception
    // can be caught and named; one failing row does not stop the rest.
    const struct
    {
        std::function<void()> call;
        const char* raised;
    } rows[] = {
        {[&] { File::ReadAllBytes(Path("missing.bin")); }, "System.IO.FileNotFoundException"},
        {[&] { File::ReadAllBytes(Path("no/such/folder.bin")); }, "System.IO.FileNotFoundException"},
        {[&] { File::ReadAllBytes(Path("folder")); }, "System.UnauthorizedAccessException"},
        {[&] { File::WriteAllBytes(Path("folder"), ArrayOf<uint8_t>::New(1)); }, "System.UnauthorizedAccessException"},
        {[&] { File::Delete(Path("folder")); }, "System.UnauthorizedAccessException"},
        {[&] { File::WriteAllBytes(Path("x.bin"), nullptr); }, "System.ArgumentNullException"},
        {[&] { File::ReadAllBytes(nullptr); }, "System.ArgumentNullException"},
        {[&] { File::ReadAllBytes(String::Empty()); }, "System.ArgumentException"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.raised, RaisedClassName(row.call));
    // Code that catches IOException therefore catches a missing file too.
    EXPECT_TRUE(FileNotFoundException::StaticClass()->HasParent(IOException::StaticClass()));
}
} // namespace FileTest
