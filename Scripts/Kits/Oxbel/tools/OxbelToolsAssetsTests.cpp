// OxbelTools' colours, clipboard and files: premultiplying, both colour spaces, the clipboard's
// round trip, and the kit's files in a persistent data folder of the test's own (saving none
// deletes, a missing file loads none, names that leave the folder are refused).
#include "Platform/Foundation/FoundationPaths.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/QualitySettings.h"
#include "Scripts/Kits/Oxbel/core/OxbelTestSupport.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace OxbelToolsAssetsTest
{
using Oxbel::OxbelTools;
using OxbelTest::Text;
using OxbelTest::Utf8;
namespace TE = TrelmEngine;

// Gives each test a data folder of its own by pointing XDG_DATA_HOME at a temporary directory,
// then puts the process state back: the variable, the file system and the cached colour space.
class OxbelToolsAssetsTests : public OxbelTest::OxbelFixture
{
protected:
    void SetUp() override
    {
        OxbelFixture::SetUp();
        // The process id keeps test processes running at the same time out of each other's folder.
        m_Root = std::filesystem::temp_directory_path() / ("oxbel-files-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Root);
        const char* saved = std::getenv("XDG_DATA_HOME");
        // Copied into a string because the pointer from getenv may not survive the setenv below.
        m_Saved = saved != nullptr ? saved : "";
        // Tells an unset variable from one set to an empty value, since `m_Saved` is empty for
        // both. TearDown needs this to choose between unsetting and restoring.
        m_HadSaved = saved != nullptr;
        ::setenv("XDG_DATA_HOME", m_Root.c_str(), 1);
        // Has to follow the change of the variable, here and in TearDown, so that a path worked
        // out from the earlier value is not used again.
        FoundationPathsOverride::Reset();
        // The persistent data folder is found through the file system.
        m_OwnFileSystem = GetFileSystem() == nullptr;
        // A file system that was already there is left alone; only one created here is released in
        // TearDown.
        if (m_OwnFileSystem)
            CreateFileSystem();
    }
    void TearDown() override
    {
        if (m_HadSaved)
            ::setenv("XDG_DATA_HOME", m_Saved.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        FoundationPathsOverride::Reset();
        if (m_OwnFileSystem)
            ReleaseFileSystem();
        std::filesystem::remove_all(m_Root);
        // The colour test forces this static, so it goes back to -1 and the next conversion asks
        // the quality settings again.
        OxbelTools::colorSpace = -1;
        OxbelFixture::TearDown();
    }
    // An empty text gives an array of length zero, not null, which matters because SaveFile takes
    // null as a request to delete.
    static Tarnix::ArrayOf<uint8_t>* Bytes(const std::string& text)
    {
        auto* bytes = Tarnix::ArrayOf<uint8_t>::New(int32_t(text.size()));
        for (size_t i = 0; i < text.size(); ++i)
            bytes->Data()[i] = uint8_t(text[i]);
        return bytes;
    }
    static std::string TextOf(Tarnix::ArrayOf<uint8_t>* bytes)
    {
        return bytes != nullptr ? std::string(reinterpret_cast<const char*>(bytes->Data()), size_t(bytes->GetLength())) : "<none>";
    }

    std::filesystem::path m_Root;
    std::string m_Saved;
    bool m_HadSaved = false;
    bool m_OwnFileSystem = false;
};

TEST_F(OxbelToolsAssetsTests, ColoursArePremultipliedAndConvertedInLinearSpaceOnly)
{
    const TE::Color pma = OxbelTools::ApplyPMA({1, 0.5f, 0.2f, 0.5f});
    EXPECT_EQ(pma.r, 0.5f);
    EXPECT_EQ(pma.g, 0.25f);
    // Exact comparison holds because halving a float only lowers its exponent: 0.2f * 0.5f is 0.1f
    // to the last bit.
    EXPECT_EQ(pma.b, 0.1f);
    EXPECT_EQ(pma.a, 0.5f);
    const TE::Color opaque = OxbelTools::ApplyPMA({0.3f, 0.6f, 0.9f, 1});
    EXPECT_EQ(opaque.g, 0.6f);
    const TE::Color c{0.5f, 0.25f, 1, 0.5f};
    // Writing the static directly takes the place of the project's setting, so both branches can
    // be tested in one run.
    OxbelTools::colorSpace = int32_t(TE::ColorSpace::Gamma);
    EXPECT_EQ(OxbelTools::GammaToLinear(c).r, 0.5f);
    EXPECT_EQ(OxbelTools::LinearToGamma(c).a, 0.5f);
    OxbelTools::colorSpace = int32_t(TE::ColorSpace::Linear);
    const TE::Color linear = OxbelTools::GammaToLinear(c);
    // The expected values come from the same Mathf functions, so this checks which curve each
    // channel goes through, not the curve itself.
    EXPECT_EQ(linear.r, TE::Mathf::GammaToLinearSpace(0.5f));
    EXPECT_EQ(linear.a, TE::Mathf::GammaToLinearSpace(0.5f)) << "alpha too";
    EXPECT_EQ(OxbelTools::LinearToGamma(c).g, TE::Mathf::LinearToGammaSpace(0.25f));
}

TEST_F(OxbelToolsAssetsTests, TheClipboardKeepsWhatWasSet)
{
    OxbelTools::SetClipboard(Text("copied [b]text[/b]"));
    EXPECT_EQ(Utf8(OxbelTools::GetClipboard()), "copied [b]text[/b]");
    // Null is stored as an empty string, so the earlier text is gone and reading gives "".
    OxbelTools::SetClipboard(nullptr);
    EXPECT_EQ(Utf8(OxbelTools::GetClipboard()), "");
}

TEST_F(OxbelToolsAssetsTests, FilesOfTheDataFolderByPlainNameOnly)
{
    EXPECT_EQ(TextOf(OxbelTools::LoadFile(Text("never saved"))), "<none>");
    ASSERT_TRUE(OxbelTools::SaveFile(Text("scores.txt"), Bytes("1,2,3")));
    EXPECT_EQ(TextOf(OxbelTools::LoadFile(Text("scores.txt"))), "1,2,3");
    const std::filesystem::path folder = Utf8(TE::Application::GetPersistentDataPath());
    // Shows that the redirected variable took effect and that the files below land under the
    // test's own root.
    EXPECT_EQ(folder, m_Root / "trelm3d" / "Documents");
    EXPECT_TRUE(std::filesystem::exists(folder / "scores.txt")) << folder;
    // No bytes: the file goes; and again with no file, still true.
    EXPECT_TRUE(OxbelTools::SaveFile(Text("scores.txt"), nullptr));
    EXPECT_EQ(TextOf(OxbelTools::LoadFile(Text("scores.txt"))), "<none>");
    EXPECT_TRUE(OxbelTools::SaveFile(Text("scores.txt"), nullptr));
    // Loading a missing file and deleting one twice must both stay silent; only refused names may
    // log.
    EXPECT_TRUE(Errors().empty());
    // Names that would reach past the folder are refused, each with an error naming it.
    for (const char* name : {"../x", "a/b", "/etc/passwd", "..", "a\\b", ""})
    {
        // Cleared for each name so that the two errors expected below are its own: one from
        // SaveFile and one from LoadFile.
        ClearLog();
        EXPECT_FALSE(OxbelTools::SaveFile(Text(name), Bytes("x"))) << name;
        EXPECT_EQ(TextOf(OxbelTools::LoadFile(Text(name))), "<none>") << name;
        ASSERT_EQ(Errors().size(), 2u) << name;
        // For the empty name this looks for a bare pair of quotes.
        EXPECT_NE(Errors()[0].find(std::string("'") + name + "'"), std::string::npos) << Errors()[0];
    }
    // This is where "../x" would have landed, one level above the data folder.
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "x"));
    // A null name is refused like an empty one, without a crash while the error message is built.
    EXPECT_FALSE(OxbelTools::SaveFile(nullptr, Bytes("x")));
}
} // namespace OxbelToolsAssetsTest
