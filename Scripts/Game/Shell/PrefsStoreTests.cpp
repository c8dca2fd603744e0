// The typed preference store byte for byte: expected texts are Python's base64 of the packed
// buffers (little-endian words, the kind code first), read back after the store's file is
// written and read again.
#include "Scripts/Game/Shell/PrefsStore.h"

#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/PlayerPrefs.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Shell/SaveTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <limits>
#include <string>
#include <vector>

namespace PrefsStoreTest
{
using namespace GameTest;
using Game::PrefsStore;

// Copies the elements into a vector that compares and prints in EXPECT_EQ and no longer depends on
// the managed array. An empty array gives an empty vector; the array itself must not be null.
template<class T>
std::vector<T> Values(Tarnix::ArrayOf<T>* array)
{
    return std::vector<T>(array->Data(), array->Data() + array->GetLength());
}

// Converts each element to UTF-8, so string arrays are compared by content and not by pointer.
std::vector<std::string> Texts(Tarnix::ArrayOf<Tarnix::String*>* array)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < array->GetLength(); ++i)
        texts.push_back(Utf8(array->Data()[i]));
    return texts;
}

// The corrupt-data message ends with the key, while the kind messages expected further down begin
// with it.
std::string Corrupt(const char* key)
{
    return std::string(GameNames::kLogPrefsCorrupt) + key;
}

class PrefsStoreTests : public SaveFixture
{
};

// Writes through the typed setters, restarts, then checks the raw stored texts before the getters.
// A packer and a reader that were wrong in the same way would still round-trip, but they could not
// match the fixed texts.
TEST_F(PrefsStoreTests, PackedTextsAreTheLayoutByteForByteAndSurviveARestart)
{
    // An empty array still stores its kind byte, 01, which is "AQ==".
    ASSERT_TRUE(PrefsStore::SetIntArray(Text("empty"), Tarnix::ArrayOf<int32_t>::New(0)));
    ASSERT_TRUE(PrefsStore::SetVector2(Text("v2"), TE::Vector2{1, 2}));
    // Nine is the smallest count that needs a second byte of bits. The buffer is 02, the count 09
    // 00 00 00, then 01 01: element 0 is the lowest bit of the first byte, element 8 the lowest
    // bit of the second.
    auto* bools = Tarnix::ArrayOf<bool>::New(9);
    bools->Data()[0] = true;
    bools->Data()[8] = true;
    ASSERT_TRUE(PrefsStore::SetBoolArray(Text("bools"), bools));
    // Packs to 01, 07 00 00 00, FF FF FF FF, FF FF FF 7F. The 7 shows the byte order, and the
    // other two show that negative and largest values keep all their bits.
    ASSERT_TRUE(PrefsStore::SetIntArray(Text("ints"), ArrayOf<int32_t>({7, -1, std::numeric_limits<int32_t>::max()})));
    ASSERT_TRUE(PrefsStore::SetQuaternion(Text("q"), TE::Quaternion{0, 0, 0, 1}));
    ASSERT_TRUE(PrefsStore::SetQuaternionArray(Text("qs"), ArrayOf<TE::Quaternion>({{0, 0, 0, 1}})));
    // The header is 03 02 00 03, the kind and one length byte per element. The characters follow
    // the separator unencoded as "abcde", so the zero length alone marks where the empty string
    // sits.
    ASSERT_TRUE(PrefsStore::SetStringArray(Text("strings"), ArrayOf<Tarnix::String*>({Text("ab"), Text(""), Text("cde")})));
    ASSERT_TRUE(PrefsStore::SetStringArray(Text("blanks"), ArrayOf<Tarnix::String*>({Text(""), Text("")})));
    const struct
    {
        const char* key;
        const char* text;
    } rows[] = {
        {"empty", "AQ=="},
        {"v2", "AAAAgD8AAABA"},
        {"bools", "AgkAAAABAQ=="},
        {"ints", "AQcAAAD/////////fw=="},
        // A single quaternion is kind Floats; an array of them kind Quaternions.
        {"q", "AAAAAAAAAAAAAAAAAAAAgD8="},
        {"qs", "BgAAAAAAAAAAAAAAAAAAgD8="},
        {"strings", "AwIAAw==|abcde"},
        {"blanks", "AwAA|"},
    };
    // From here on the texts and values come from the reloaded file, not from what the setters
    // left in memory.
    Restart();
    for (const auto& row : rows)
        EXPECT_EQ(row.text, Stored(row.key)) << row.key;

    // Refused data would read as an empty array too; the check for no logged errors at the end
    // tells the two apart.
    EXPECT_TRUE(Values(PrefsStore::GetIntArray(Text("empty"))).empty());
    EXPECT_EQ(1.0f, PrefsStore::GetVector2(Text("v2")).x);
    EXPECT_EQ(2.0f, PrefsStore::GetVector2(Text("v2")).y);
    // The key holds two floats and a Vector3 needs three, so the result is all zero. Keeping the
    // floats that are there would make the sum 3.
    const TE::Vector3 tooFew = PrefsStore::GetVector3(Text("v2"));
    EXPECT_EQ(0.0f, tooFew.x + tooFew.y + tooFew.z) << "a present key with too few floats";
    EXPECT_EQ((std::vector<bool>{true, false, false, false, false, false, false, false, true}), Values(PrefsStore::GetBoolArray(Text("bools"))));
    EXPECT_EQ((std::vector<int32_t>{7, -1, std::numeric_limits<int32_t>::max()}), Values(PrefsStore::GetIntArray(Text("ints"))));
    EXPECT_EQ((std::vector<std::string>{"ab", "", "cde"}), Texts(PrefsStore::GetStringArray(Text("strings"))));
    EXPECT_EQ((std::vector<std::string>{"", ""}), Texts(PrefsStore::GetStringArray(Text("blanks"))));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PrefsStoreTests, EveryKindRoundTripsAndMissingKeysGiveTheFallbacks)
{
    // The components differ from one another, so a swapped or shifted component shows up in the
    // single member that is checked later.
    const TE::Vector3 v3{1.5f, -2, 3};
    const TE::Color colour{0.25f, 0.5f, 0.75f, 1};
    ASSERT_TRUE(PrefsStore::SetBool(Text("b"), true));
    ASSERT_TRUE(PrefsStore::SetVector3(Text("v3"), v3));
    ASSERT_TRUE(PrefsStore::SetColor(Text("c"), colour));
    ASSERT_TRUE(PrefsStore::SetFloatArray(Text("floats"), ArrayOf<float>({0.5f, -0.0f, 1e30f})));
    ASSERT_TRUE(PrefsStore::SetVector2Array(Text("v2s"), ArrayOf<TE::Vector2>({{1, 2}, {3, 4}})));
    ASSERT_TRUE(PrefsStore::SetVector3Array(Text("v3s"), ArrayOf<TE::Vector3>({v3})));
    ASSERT_TRUE(PrefsStore::SetQuaternionArray(Text("qs"), ArrayOf<TE::Quaternion>({{0.5f, 0.5f, 0.5f, 0.5f}})));
    ASSERT_TRUE(PrefsStore::SetColorArray(Text("cs"), ArrayOf<TE::Color>({colour, {0, 0, 0, 0}})));
    Restart();
    EXPECT_TRUE(PrefsStore::GetBool(Text("b")));
    EXPECT_EQ(-2.0f, PrefsStore::GetVector3(Text("v3")).y);
    EXPECT_EQ(0.75f, PrefsStore::GetColor(Text("c")).b);
    // Exact comparison is right here because the float's bits are stored as they are, with no
    // rounding through decimal text.
    EXPECT_EQ(1e30f, Values(PrefsStore::GetFloatArray(Text("floats")))[2]);
    EXPECT_EQ(4.0f, Values(PrefsStore::GetVector2Array(Text("v2s")))[1].y);
    EXPECT_EQ(3.0f, Values(PrefsStore::GetVector3Array(Text("v3s")))[0].z);
    EXPECT_EQ(0.5f, Values(PrefsStore::GetQuaternionArray(Text("qs")))[0].w);
    EXPECT_EQ(2u, Values(PrefsStore::GetColorArray(Text("cs"))).size());
    // Kind 0 and the zero low byte of 0.25f make the first two characters "AA"; kind Colors, byte
    // 07, would start with "Bw".
    EXPECT_EQ(std::string(Stored("c")).substr(0, 2), "AA") << "a single colour is kind Floats";

    const TE::Color missingColour = PrefsStore::GetColor(Text("none"));
    EXPECT_EQ(0.0f, missingColour.r + missingColour.g + missingColour.b + missingColour.a);
    // The fallback for a quaternion is the identity, so w is 1 where the other types give zeros.
    EXPECT_EQ(1.0f, PrefsStore::GetQuaternion(Text("none")).w);
    EXPECT_EQ(0.0f, PrefsStore::GetVector2(Text("none")).x);
    EXPECT_EQ(9.0f, PrefsStore::GetVector2(Text("none"), TE::Vector2{9, 9}).x) << "the default for a missing key";
    // "v3" holds three floats and a quaternion needs four. The key is present, so the nines passed
    // as default are not used.
    EXPECT_EQ(1.0f, PrefsStore::GetQuaternion(Text("v3"), TE::Quaternion{9, 9, 9, 9}).w) << "too few floats: the identity, not the default";
    EXPECT_FALSE(PrefsStore::GetBool(Text("none")));
    EXPECT_TRUE(PrefsStore::GetBool(Text("none"), true));
    EXPECT_EQ((std::vector<int32_t>{5, 5, 5}), Values(PrefsStore::GetIntArray(Text("none"), 5, 3)));
    EXPECT_EQ((std::vector<std::string>{"x", "x"}), Texts(PrefsStore::GetStringArray(Text("none"), Text("x"), 2)));
    EXPECT_EQ((std::vector<bool>{true}), Values(PrefsStore::GetBoolArray(Text("none"), true, 1)));
    EXPECT_EQ(3u, Values(PrefsStore::GetFloatArray(Text("floats"), 1.0f, 7)).size()) << "a present key ignores the default";
    EXPECT_TRUE(Values(PrefsStore::GetColorArray(Text("none"))).empty());
    // Neither a missing key nor a vector key with too few floats counts as corrupt, so nothing
    // above may log an error.
    EXPECT_TRUE(Errors().empty());
}

// Checks the split itself, then the two stored int preferences, then the joined value, so a
// failure shows which step went wrong.
TEST_F(PrefsStoreTests, LongsSplitIntoTwoHalvesUnderTheirSuffixes)
{
    // The rows cover both halves all ones, a low half of zero, the sign bit alone in the high
    // half, and a low half, 0x89abcdef, that is negative as an int32_t.
    const int64_t rows[] = {-1, int64_t(1) << 32, std::numeric_limits<int64_t>::min(), 0x0123456789abcdefLL};
    for (int64_t value : rows)
    {
        SCOPED_TRACE(value);
        int32_t low = 0;
        int32_t high = 0;
        PrefsStore::SplitLong(value, low, high);
        // Both halves go through uint32_t first. A negative low half widened directly would be
        // sign-extended and overwrite the high half with ones.
        EXPECT_EQ(value, int64_t((uint64_t(uint32_t(high)) << 32) | uint32_t(low)));
        PrefsStore::SetLong(Text("long"), value);
        Restart();
        // Read straight from PlayerPrefs, which pins the suffix each half is stored under; GetLong
        // alone would not notice the two being exchanged.
        EXPECT_EQ(low, TE::PlayerPrefs::GetInt(Text((std::string("long") + GameNames::kPrefsLowSuffix).c_str())));
        EXPECT_EQ(high, TE::PlayerPrefs::GetInt(Text((std::string("long") + GameNames::kPrefsHighSuffix).c_str())));
        EXPECT_EQ(value, PrefsStore::GetLong(Text("long")));
        // Both halves are present, so the default of 5 must not show in either.
        EXPECT_EQ(value, PrefsStore::GetLong(Text("long"), 5));
    }
    EXPECT_EQ(0, PrefsStore::GetLong(Text("none")));
    EXPECT_EQ(-7, PrefsStore::GetLong(Text("none"), -7));
    // Only the high half stored: the low half comes from the default.
    TE::PlayerPrefs::SetInt(Text((std::string("half") + GameNames::kPrefsHighSuffix).c_str()), 1);
    // The default -1 has a low half of 0xffffffff, and the stored high half is 1, which joins to
    // 0x1ffffffff.
    EXPECT_EQ((int64_t(1) << 32) | 0xffffffffLL, PrefsStore::GetLong(Text("half"), -1));
}

// Separates the two outcomes of bad data: the rows are logged and read as empty, while the texts
// after the loop raise an exception.
TEST_F(PrefsStoreTests, CorruptAndMismatchedDataIsLoggedByKeyAndReadsEmpty)
{
    const struct
    {
        const char* text;
        std::string error;
        // A plain function pointer, so the lambdas capture nothing and name the key "k"
        // themselves; it must match the key the loop stores under.
        bool (*empty)();
    } rows[] = {
        // A float array read as ints.
        {"AAAAgD8AAABA", std::string("k") + GameNames::kLogPrefsKindMismatch + "Ints",
         [] { return PrefsStore::GetIntArray(Text("k"))->GetLength() == 0; }},
        {"", Corrupt("k"), [] { return PrefsStore::GetIntArray(Text("k"))->GetLength() == 0; }},
        // One byte short of a word.
        {"AQcAAA==", Corrupt("k"), [] { return PrefsStore::GetIntArray(Text("k"))->GetLength() == 0; }},
        {"AQcAAAA=", std::string("k") + GameNames::kLogPrefsNotBoolArray, [] { return PrefsStore::GetBoolArray(Text("k"))->GetLength() == 0; }},
        {"AgkAAA==", Corrupt("k"), [] { return PrefsStore::GetBoolArray(Text("k"))->GetLength() == 0; }},
        // A count of 2^31 - 1 over three bit bytes.
        {"Av///38AAAA=", Corrupt("k"), [] { return PrefsStore::GetBoolArray(Text("k"))->GetLength() == 0; }},
        {"AQ=|x", Corrupt("k"), [] { return PrefsStore::GetStringArray(Text("k"))->GetLength() == 0; }},
        {"abcde", Corrupt("k"), [] { return PrefsStore::GetStringArray(Text("k"))->GetLength() == 0; }},
        {"AQAA|", std::string("k") + GameNames::kLogPrefsNotStringArray, [] { return PrefsStore::GetStringArray(Text("k"))->GetLength() == 0; }},
        // The header says 255 units; the text holds 1.
        {"A/8=|a", Corrupt("k"), [] { return PrefsStore::GetStringArray(Text("k"))->GetLength() == 0; }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        // Cleared for each row, since the comparison below asks for exactly one error and would
        // otherwise count those of earlier rows.
        ClearLog();
        Store("k", row.text);
        EXPECT_TRUE(row.empty());
        // Must follow the read, because it is the read that logs.
        EXPECT_EQ(std::vector<std::string>{row.error}, Errors());
    }
    // Three characters are not a whole Base64 group, so decoding raises. The string reader logs
    // the same three characters as corrupt when a separator follows them.
    Store("k", "AQ=");
    EXPECT_EQ("System.FormatException: The input is not a valid Base-64 string.", Raised([] { PrefsStore::GetIntArray(Text("k")); }));
    // The length is right this time, but "?" is outside the Base64 alphabet.
    Store("k", "A?==");
    EXPECT_EQ("System.FormatException", Raised([] { PrefsStore::GetIntArray(Text("k")); }).substr(0, 22));
    // Decodes to 02, FF FF FF FF, 00: kind Bools with a count of -1, which raises instead of being
    // logged.
    Store("k", "Av////8A");
    EXPECT_EQ("System.ArgumentOutOfRangeException", Raised([] { PrefsStore::GetBoolArray(Text("k")); }).substr(0, 34));
}

// An element's length is kept in one byte, so 255 is the largest that fits. The refused arrays
// begin with a valid "a", which shows that one bad element stops the whole write.
TEST_F(PrefsStoreTests, StringElementsOfTwoHundredFiftySixUnitsRefuseTheWholeWrite)
{
    const std::string longest(255, 'x');
    ASSERT_TRUE(PrefsStore::SetStringArray(Text("s"), ArrayOf<Tarnix::String*>({Text(longest.c_str())})));
    EXPECT_EQ(std::vector<std::string>{longest}, Texts(PrefsStore::GetStringArray(Text("s"))));
    const std::string tooLong(256, 'y');
    EXPECT_FALSE(PrefsStore::SetStringArray(Text("s"), ArrayOf<Tarnix::String*>({Text("a"), Text(tooLong.c_str())})));
    EXPECT_FALSE(PrefsStore::SetStringArray(Text("t"), ArrayOf<Tarnix::String*>({Text("a"), nullptr})));
    // The refused write to "s" leaves the earlier array in place, and the refused write to "t"
    // creates no key.
    EXPECT_EQ(std::vector<std::string>{longest}, Texts(PrefsStore::GetStringArray(Text("s")))) << "nothing stored";
    EXPECT_FALSE(TE::PlayerPrefs::HasKey(Text("t")));
    EXPECT_EQ((std::vector<std::string>{GameNames::kLogPrefsStringRefused + std::string("s"), GameNames::kLogPrefsStringRefused + std::string("t")}),
              Errors());
    // A null array raises, unlike a null element, which is logged and answered with false.
    EXPECT_EQ("System.NullReferenceException", Raised([] { PrefsStore::SetStringArray(Text("u"), nullptr); }).substr(0, 29));
}

// "kept" is written before the store starts refusing, so the test can also tell whether a failed
// write damages an older value.
TEST_F(PrefsStoreTests, ARefusedStoreGivesFalseFromTheWritersAndRaisesFromSetLong)
{
    ASSERT_TRUE(PrefsStore::SetIntArray(Text("kept"), ArrayOf<int32_t>({1})));
    Refuse();
    EXPECT_FALSE(PrefsStore::SetBool(Text("b"), true));
    EXPECT_FALSE(PrefsStore::SetIntArray(Text("kept"), ArrayOf<int32_t>({2})));
    EXPECT_FALSE(PrefsStore::SetVector2(Text("v"), TE::Vector2{1, 1}));
    EXPECT_FALSE(PrefsStore::SetBoolArray(Text("bs"), ArrayOf<bool>({true})));
    EXPECT_FALSE(PrefsStore::SetStringArray(Text("ss"), ArrayOf<Tarnix::String*>({Text("a")})));
    // SetLong returns nothing, so the exception is its only way to report the refusal.
    EXPECT_EQ("TrelmEngine.PreferenceWriteException", Raised([] { PrefsStore::SetLong(Text("l"), 1); }).substr(0, 36));
    Accept();
    Restart();
    // A refused writer that had still changed the preferences would show here as 2, or as a
    // present key "b".
    EXPECT_EQ((std::vector<int32_t>{1}), Values(PrefsStore::GetIntArray(Text("kept"))));
    EXPECT_FALSE(TE::PlayerPrefs::HasKey(Text("b")));
}

TEST_F(PrefsStoreTests, LogArrayKindNamesTheStoredKind)
{
    PrefsStore::SetColorArray(Text("colours"), ArrayOf<TE::Color>({{1, 1, 1, 1}}));
    PrefsStore::SetStringArray(Text("names"), ArrayOf<Tarnix::String*>({Text("a")}));
    // Drops whatever the setters logged, so the lines counted below come from LogArrayKind alone.
    ClearLog();
    PrefsStore::LogArrayKind(Text("colours"));
    PrefsStore::LogArrayKind(Text("names"));
    PrefsStore::LogArrayKind(Text("missing"));
    const std::vector<std::string> logged = Logged();
    // Three calls but two lines: a missing key logs nothing. This is an ASSERT because the checks
    // after it index both lines.
    ASSERT_EQ(2u, logged.size());
    EXPECT_NE(std::string::npos, logged[0].find(std::string("colours") + GameNames::kLogPrefsKind + "Colors")) << logged[0];
    EXPECT_NE(std::string::npos, logged[1].find(std::string("names") + GameNames::kLogPrefsKind + "Strings")) << logged[1];
}
// Hostile stored texts, valid Base64 of random buffers and random texts alike: every reader
// answers an array no longer than its buffer can hold, or raises one of its two errors.
TEST_F(PrefsStoreTests, RandomStoredTextsNeverCrashTheReaders)
{
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(108);
    // Holds the Base64 characters plus the fill and the string-array separator, so random texts
    // also reach the string reader's split.
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=|";
    const std::function<int32_t()> readers[] = {
        [] { return PrefsStore::GetIntArray(Text("k"))->GetLength(); },
        [] { return PrefsStore::GetColorArray(Text("k"))->GetLength(); },
        [] { return PrefsStore::GetBoolArray(Text("k"))->GetLength(); },
        [] { return PrefsStore::GetStringArray(Text("k"))->GetLength(); },
        [] { return int32_t(PrefsStore::GetQuaternion(Text("k")).w * 0); },
    };
    // "Av//" decodes to 02 FF FF, a bool array whose count starts with two full bytes, and "AwEC"
    // to 03 01 02, a string array with lengths 1 and 2. The random tail is cut to a multiple of
    // four, 39 characters to 36, so that its length alone does not make decoding fail.
    for (int i = 0; i < 1000; ++i)
    {
        std::string text(random() % 40, 'A');
        for (char& c : text)
            c = alphabet[random() % (sizeof alphabet - 1)];
        // Every other text is a kind byte and a count in front of random bytes.
        if (i % 2 == 0)
            text = (i % 4 == 0 ? "Av//" : "AwEC") + text.substr(0, text.size() / 4 * 4);
        Store("k", text);
        for (const auto& read : readers)
        {
            // Stays 0 when the reader raises, so the length check below then passes.
            int32_t length = 0;
            const std::string raised = Raised([&] { length = read(); });
            if (!raised.empty())
            {
                // rfind with position 0 matches only at the start, so this tests for a prefix and
                // ignores the rest of the message.
                EXPECT_TRUE(raised.rfind("System.FormatException", 0) == 0 || raised.rfind("System.ArgumentOutOfRangeException", 0) == 0)
                    << raised << " for " << text;
            }
            // Bools are the densest kind, one per bit. Four characters decode to at most 3 bytes
            // or 24 bools, so 8 per character is a generous limit. A negative length would turn
            // into a huge size_t and fail as well.
            EXPECT_LE(size_t(length), 8 * text.size()) << text;
        }
    }
}
} // namespace PrefsStoreTest
