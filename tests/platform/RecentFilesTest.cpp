// The recent-file list both programs keep in their settings files: Vorlane's results files in
// "Vorlane.ini", Brondel's definitions in "Brondel.ini", each under "Recent File List" as
// "File1" (the newest) to "File4".

#include "platform/RecentFiles.h"

#include "platform/Profile.h"
#include "toolkit/TempDir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Files = std::vector<std::string>;

// The list as the settings file holds it: every key, empty ones as "".
Files Keys(const Profile& settings, int size) {
    Files keys;
    for (int i = 1; i <= size; ++i) {
        keys.push_back(settings.GetProfileString("Recent File List", "File" + std::to_string(i)));
    }
    return keys;
}

TEST(RecentFiles, AddAndRemoveKeepTheNewestFirstAndWriteEveryKey) {
    struct Step {
        const char* add;    // or nullptr
        const char* remove; // or nullptr
        Files files;        // the list after the step
    } steps[] = {
        {"/d/a.txt", nullptr, {"/d/a.txt"}},
        {"/d/b.txt", nullptr, {"/d/b.txt", "/d/a.txt"}},
        {"/d/a.txt", nullptr, {"/d/a.txt", "/d/b.txt"}}, // once, moved to the front
        {"/d/c.txt", nullptr, {"/d/c.txt", "/d/a.txt", "/d/b.txt"}},
        {"/d/d.txt", nullptr, {"/d/d.txt", "/d/c.txt", "/d/a.txt", "/d/b.txt"}},
        {"/d/e f.txt", nullptr, {"/d/e f.txt", "/d/d.txt", "/d/c.txt", "/d/a.txt"}}, // full
        {nullptr, "/d/c.txt", {"/d/e f.txt", "/d/d.txt", "/d/a.txt"}},
        {nullptr, "/d/none.txt", {"/d/e f.txt", "/d/d.txt", "/d/a.txt"}},
        {"/d/a.txt", nullptr, {"/d/a.txt", "/d/e f.txt", "/d/d.txt"}},
    };
    TempDir dir;
    const Profile settings(dir.Write("Vorlane.ini", "[Communication]\r\nPort=1\r\n"));
    RecentFiles recent(settings, 4);
    EXPECT_TRUE(recent.Files().empty());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.add ? step.add : step.remove);
        if (step.add) {
            recent.Add(step.add);
        } else {
            recent.Remove(step.remove);
        }
        EXPECT_EQ(recent.Files(), step.files);
        Files keys = step.files;
        keys.resize(4);
        EXPECT_EQ(Keys(settings, 4), keys);
        // The next start reads the same list.
        EXPECT_EQ(RecentFiles(settings, 4).Files(), step.files);
    }
    // The rest of the file stays as it was.
    EXPECT_EQ(settings.GetProfileString("Communication", "Port"), "1");
}

TEST(RecentFiles, ReadsTheKeysUpToItsSizeSkippingEmptyAndRepeatedOnes) {
    TempDir dir;
    const Profile settings(dir.Write("Brondel.ini", "[Recent File List]\r\n"
                                                    "File1=/p/one.swp\r\n"
                                                    "File2=\r\n"
                                                    "File3=/p/two.swp\r\n"
                                                    "File4=/p/one.swp\r\n"
                                                    "File5=/p/five.swp\r\n"));
    EXPECT_EQ(RecentFiles(settings, 4).Files(), (Files{"/p/one.swp", "/p/two.swp"}));
    EXPECT_EQ(RecentFiles(settings, 5).Files(), (Files{"/p/one.swp", "/p/two.swp", "/p/five.swp"}));
    const Profile missing(dir.Path("none.ini"));
    EXPECT_TRUE(RecentFiles(missing, 4).Files().empty());
}

} // namespace
