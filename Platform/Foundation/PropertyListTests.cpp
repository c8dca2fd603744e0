/*
 * Runs the property list parser over well-formed texts of mixed elements and over a table of
 * malformed ones, then checks how locale names and the environment turn into language tags. The
 * list tests hold each result in a guard that keeps the reason and releases the object. Reasons
 * are compared word for word, so a message changed in the parser must be changed in the table too.
 * The last test alters LANGUAGE and LANG for the whole process and puts them back at its end.
 */
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/SystemLanguages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace
{
    // The parsed top object, released with the test.
    struct Parsed
    {
        explicit Parsed(const std::string& text) : object(NSPropertyListSerialization::propertyListWithData(text.data(), text.size(), &error)) {}
        ~Parsed() { if (object != nullptr) object->release(); }
        NSDictionary* dictionary() const { return dynamic_cast<NSDictionary*>(object); }
        std::string error; // before object: filled while object is made
        NSObject* object;
    };

    // A missing key gives null, which the cast passes on, so the comparison fails with a readable
    // text and no null pointer is read.
    const char* Text(NSObject* object)
    {
        NSString* text = dynamic_cast<NSString*>(object);
        return text != nullptr ? text->UTF8String() : "(not a string)";
    }

    // Stops just inside the plist element: each text that uses it adds its own value and, where
    // the case calls for it, the closing tag.
    const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                              "<plist version=\"1.0\">\n";
}

TEST(PropertyListTests, EveryElementKindReads)
{
    const Parsed parsed(kHead + "<dict>\n"
                                "  <!-- a comment -->\n"
                                "  <key>Name</key><string>a &amp; b &lt;&#65;&#x263A;&gt; <![CDATA[<raw>]]></string>\n"
                                "  <key>Count</key><integer> -42 </integer>\n"
                                "  <key>Big</key><integer>9223372036854775807</integer>\n"
                                "  <key>On</key><true/>\n"
                                "  <key>Off</key><false></false>\n"
                                "  <key>List</key><array><string>x</string><dict/><array/><string/></array>\n"
                                "  <key>When</key><date>2026-12-17T04:00:00Z</date>\n"
                                "  <key>Bytes</key><data>\n    AAEC\n    AwQ=\n  </data>\n"
                                "  <key>Ratio</key><real>0.5</real>\n"
                                "  <key>Name</key><string>again</string>\n"
                                "</dict>\n</plist>\n");
    NSDictionary* top = parsed.dictionary();
    ASSERT_NE(nullptr, top) << parsed.error;
    // Ten keys are written, but Name occurs twice, which leaves nine entries.
    EXPECT_EQ(9u, top->count());
    EXPECT_STREQ("again", Text(top->objectForKey("Name"))) << "a key set twice keeps its last value";
    NSNumber* count = dynamic_cast<NSNumber*>(top->objectForKey("Count"));
    ASSERT_NE(nullptr, count);
    EXPECT_EQ(-42, count->longLongValue());
    EXPECT_FALSE(count->isBoolean());
    EXPECT_EQ(9223372036854775807LL, dynamic_cast<NSNumber*>(top->objectForKey("Big"))->longLongValue());
    NSNumber* on = dynamic_cast<NSNumber*>(top->objectForKey("On"));
    ASSERT_NE(nullptr, on);
    EXPECT_TRUE(on->isBoolean() && on->boolValue());
    EXPECT_FALSE(dynamic_cast<NSNumber*>(top->objectForKey("Off"))->boolValue());
    NSArray* list = dynamic_cast<NSArray*>(top->objectForKey("List"));
    ASSERT_NE(nullptr, list);
    // The empty dictionary, array and string each count as an element, so the valid indexes are 0
    // to 3 and index 4 must give null.
    ASSERT_EQ(4u, list->count());
    EXPECT_NE(nullptr, dynamic_cast<NSDictionary*>(list->objectAtIndex(1)));
    EXPECT_NE(nullptr, dynamic_cast<NSArray*>(list->objectAtIndex(2)));
    EXPECT_STREQ("", Text(list->objectAtIndex(3)));
    EXPECT_EQ(nullptr, list->objectAtIndex(4));
    EXPECT_STREQ("2026-12-17T04:00:00Z", Text(top->objectForKey("When")));
    // The line breaks and indents inside the element are gone and the two pieces join into one run
    // of base-64; nothing is decoded.
    EXPECT_STREQ("AAECAwQ=", Text(top->objectForKey("Bytes")));
    EXPECT_STREQ("0.5", Text(top->objectForKey("Ratio")));

    // The second Name replaced the first above, so the text with entities is parsed again by
    // itself. &#65; is A, &#x263A; becomes the three UTF-8 bytes e2 98 ba, and the angle brackets
    // inside CDATA stay plain characters.
    const Parsed first(kHead + "<dict><key>Name</key><string>a &amp; b &lt;&#65;&#x263A;&gt; <![CDATA[<raw>]]></string></dict></plist>");
    ASSERT_NE(nullptr, first.dictionary()) << first.error;
    EXPECT_STREQ("a & b <A\xe2\x98\xba> <raw>", Text(first.dictionary()->objectForKey("Name")));
}

// Damaged, hostile or binary lists give null and say why; nothing they hold is kept.
TEST(PropertyListTests, MalformedListsAreRefusedWithAReason)
{
    // None of the 300 arrays is closed, so the depth limit has to stop the parser before it
    // reaches the end of the text and gives another reason.
    std::string deep = kHead;
    for (int i = 0; i < 300; ++i)
        deep += "<array>";
    struct Case { const char* name; std::string text; std::string reason; };
    const Case cases[] = {
        { "binary", "bplist00\xd1\x01\x02", "a binary property list (only the XML form is read)" },
        { "no plist", "<?xml version=\"1.0\"?><dict></dict>", "no <plist> element" },
        { "cut", kHead + "<dict><key>a</key><string>b", "text without the end of its element" },
        { "no end", kHead + "<dict></dict>", "expected </plist>" },
        { "after the end", kHead + "<dict/></plist>junk", "text after </plist>" },
        { "wrong close", kHead + "<array></dict></plist>", "expected </array>" },
        { "value for key", kHead + "<dict><string>a</string></dict></plist>", "a <string> where a dictionary key was expected" },
        { "key without value", kHead + "<dict><key>a</key></dict></plist>", "expected a value" },
        { "unknown element", kHead + "<set/></plist>", "an unknown element <set>" },
        { "bad integer", kHead + "<integer>12a</integer></plist>", "a bad integer '12a'" },
        { "integer overflow", kHead + "<integer>99999999999999999999</integer></plist>", "a bad integer '99999999999999999999'" },
        { "empty integer", kHead + "<integer/></plist>", "a bad integer ''" },
        { "unknown entity", kHead + "<string>&nbsp;</string></plist>", "an unknown entity '&nbsp;'" },
        { "nul entity", kHead + "<string>&#0;</string></plist>", "an unknown entity '&#0;'" },
        { "surrogate", kHead + "<string>&#xD800;</string></plist>", "an unknown entity '&#xD800;'" },
        { "entity subset", "<!DOCTYPE plist [<!ENTITY x \"y\">]><plist><string>&x;</string></plist>", "a document type with an internal subset" },
        { "open comment", kHead + "<!-- never closed", "a comment without its end" },
        { "too deep", deep, "nested deeper than 256" },
        { "empty", "", "no bytes" },
    };
    for (const Case& c : cases)
    {
        const Parsed parsed(c.text);
        EXPECT_EQ(nullptr, parsed.object) << c.name;
        EXPECT_EQ(c.reason, parsed.error) << c.name;
    }
}

TEST(SystemLanguagesTests, LocalesBecomeLanguageTags)
{
    // Codeset and modifier fall away, and just the language part is put in lower case, so EN_us
    // gives en-us. The refused shapes include a language of one letter or of seven, an empty
    // subtag (de_ and de__DE) and a subtag of nine characters.
    const std::pair<const char*, const char*> cases[] = {
        { "de_DE.UTF-8", "de-DE" }, { "pt_BR.UTF-8", "pt-BR" }, { "zh_TW", "zh-TW" }, { "en", "en" }, { "sr_RS@latin", "sr-RS" },
        { "zh-Hans", "zh-Hans" }, { "EN_us", "en-us" }, { "C", "" }, { "POSIX", "" }, { "C.UTF-8", "" }, { "", "" }, { "e", "" },
        { "english_US", "" }, { "de_", "" }, { "de__DE", "" }, { "de_DE;rm -rf", "" }, { "de_ABCDEFGHI", "" },
    };
    for (const auto& [locale, tag] : cases)
        EXPECT_EQ(tag, TrelmLanguageTagFromLocale(locale)) << locale;
}

TEST(SystemLanguagesTests, LanguageListsComeFromLANGUAGEThenLANG)
{
    const char* savedLanguage = std::getenv("LANGUAGE");
    const char* savedLang = std::getenv("LANG");
    // Copied at once, since a later setenv or unsetenv may invalidate the pointers from getenv;
    // after that the pointers serve just to tell unset from empty.
    const std::string language = savedLanguage != nullptr ? savedLanguage : "";
    const std::string lang = savedLang != nullptr ? savedLang : "";

    // C names no language and "bad name" has no valid shape, so two of the four entries remain, in
    // their order. LANG plays no part while LANGUAGE holds text.
    setenv("LANGUAGE", "fr_CA:C:fr:bad name", 1);
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ((std::vector<std::string>{ "fr-CA", "fr" }), TrelmHostPreferredLanguages());
    setenv("LANGUAGE", "", 1);
    EXPECT_EQ((std::vector<std::string>{ "de-DE" }), TrelmHostPreferredLanguages());
    unsetenv("LANGUAGE");
    setenv("LANG", "C", 1);
    EXPECT_TRUE(TrelmHostPreferredLanguages().empty());
    unsetenv("LANG");
    EXPECT_TRUE(TrelmHostPreferredLanguages().empty());

    // Both variables are unset by now, so one that was unset at the start needs no step. The
    // checks above are EXPECT, which do not leave the test early, so a failed one does not skip
    // this restore.
    if (savedLanguage != nullptr)
        setenv("LANGUAGE", language.c_str(), 1);
    if (savedLang != nullptr)
        setenv("LANG", lang.c_str(), 1);
}
