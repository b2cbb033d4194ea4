// The two 8-bit text rules: file text in Windows-1252, file names as UTF-8 with every other
// byte kept. Both come back byte for byte.

#include "platform/Encoding.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(Encoding, FileTextIsWindows1252AndEveryByteComesBack) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::u16string text = FileTextToUtf16(all);
    ASSERT_EQ(text.size(), 256u);
    EXPECT_EQ(FileTextFromUtf16(text), all);

    EXPECT_EQ(text[0x96], u'\u2013'); // the dash typed into Notes
    EXPECT_EQ(text[0x80], u'\u20AC');
    EXPECT_EQ(text[0x9F], u'\u0178');
    EXPECT_EQ(text[0xE4], u'\u00E4');
    for (int unassigned : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(text[static_cast<std::size_t>(unassigned)], unassigned); // its C1 control
    EXPECT_EQ(FileTextToUtf8("Verst\xe4rker \x96 5\x80"),
              "Verst\xc3\xa4rker \xe2\x80\x93 5\xe2\x82\xac");

    // A character the code page lacks is one "?", also outside the basic plane.
    EXPECT_EQ(FileTextFromUtf16(u"\u03A9 \U0001F600 \u2013"), "? ? \x96");
}

TEST(Encoding, FileNamesAreUtf8AndKeepEveryOtherByte) {
    const struct {
        const char* name;
        std::u16string shown;
    } cases[] = {
        {"Verst\xc3\xa4rker.swp", u"Verst\u00e4rker.swp"},
        {"\xf0\x9f\x93\x88 plan.swp", u"\U0001F4C8 plan.swp"},
        // Not UTF-8 (a name written in the old code page, a cut sequence, an encoded
        // surrogate, an overlong "/"): each byte escaped alone.
        {"Verst\xe4rker.swp", u"Verst\xdce4rker.swp"},
        {"a\xc3", u"a\xdcc3"},
        {"\xed\xa0\x80", u"\xdced\xdca0\xdc80"},
        {"\xc0\xaf", u"\xdcc0\xdcaf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileNameToUtf16(c.name), c.shown);
        EXPECT_EQ(FileNameFromUtf16(c.shown), c.name);
    }
    // A lone surrogate that stands for no byte cannot be in a name.
    EXPECT_EQ(FileNameFromUtf16(u"a\xd800z"), "a?z");

    // A name inside the files: the same characters in the files' code page.
    EXPECT_EQ(FileNameAsFileText("Verst\xc3\xa4rker"), "Verst\xe4rker");
    EXPECT_EQ(FileNameAsFileText("\xce\xa9-Amp"), "?-Amp");
}

// A name made from a header text or a title: UTF-8 of the same characters, nothing that leaves
// the folder, hides the file or breaks a line, and room for every ending the programs add.
TEST(Encoding, FileNamesMadeFromTexts) {
    const std::string fits(255 - kLongestNameEnding.size(), 'A');
    const struct {
        std::string text; // file text (Windows-1252)
        std::string name; // UTF-8
    } cases[] = {
        {"SN1001", "SN1001"},
        {"SN\xE4-42", "SN\xC3\xA4-42"},                                           // SNä-42
        {"Verst\xE4rker \x96 Kanal 2", "Verst\xC3\xA4rker \xE2\x80\x93 Kanal 2"}, // – (96h)
        {"../SN/12", "_._SN_12"},
        {"..", "_."},
        {".hidden", "_hidden"},
        {"a\tb\r\nc\x7F\x81", "a_b__c__"}, // controls, DEL and C1 (unassigned 81h)
        {"", ""},
        {fits, fits},
        {fits + "B", fits},
        // Cut before a two-byte character that would not fit whole.
        {fits.substr(1) + "\xE4", fits.substr(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 30));
        EXPECT_EQ(FileNameFromText(c.text), c.name);
    }
}

} // namespace
