// The one-line texts of the sweep journal and of the queue of tests waiting to be recorded.
#include "fileformat/LineReaders.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// The backslash has to be escaped too, otherwise a text holding a backslash and a t would come
// back as a tab. The NUL case gives its length because a plain literal would end there.
TEST(LineText, EveryTextComesBackByteForByteAndStaysOnOneTabFreeLine) {
    const std::string texts[] = {"",
                                 "plain",
                                 "tab\there",
                                 "CR\rLF\n",
                                 "back\\slash",
                                 "trailing\\",
                                 "\\t is not a tab",
                                 std::string("nul\0byte", 8),
                                 "\x96 \xff"};
    for (const std::string& text : texts) {
        const std::string escaped = EscapeLineText(text);
        EXPECT_EQ(escaped.find_first_of("\t\r\n"), std::string::npos) << escaped;
        EXPECT_EQ(UnescapeLineText(escaped), text) << escaped;
    }
}

// Splitting leaves escapes alone, so a field is unescaped only after the split. Empty fields
// count: a line ending in a tab has an empty last field.
TEST(LineText, FieldsAreSplitAtEveryTab) {
    EXPECT_EQ(SplitAtTabs(""), std::vector<std::string>{""});
    EXPECT_EQ(SplitAtTabs("Serial\tSN\\t1"), (std::vector<std::string>{"Serial", "SN\\t1"}));
    EXPECT_EQ(SplitAtTabs("a\t\tb\t"), (std::vector<std::string>{"a", "", "b", ""}));
}
