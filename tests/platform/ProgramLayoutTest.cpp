// Where the programs keep settings and the user's files: beside the programs in a folder the
// user can write, in the user's XDG folders when installed.

#include "platform/ProgramLayout.h"

#include "toolkit/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(ProgramLayout, PortableAndInstalledFolders) {
    const UserBaseDirs user = UserBaseDirsFrom("/home/tech", nullptr, nullptr);
    const ProgramLayout portable = MakeProgramLayout("/srv/station/kvax", false, user);
    EXPECT_FALSE(portable.m_bInstalled);
    EXPECT_EQ(portable.m_strSettingsDir, "/srv/station/kvax/");
    EXPECT_EQ(portable.m_strUserDir, "/srv/station/kvax/");
    EXPECT_EQ(portable.m_strSharedDir, "/srv/station/kvax/");

    const ProgramLayout installed = MakeProgramLayout("/usr/bin/", true, user);
    EXPECT_TRUE(installed.m_bInstalled);
    EXPECT_EQ(installed.m_strProgramDir, "/usr/bin/");
    EXPECT_EQ(installed.m_strSettingsDir, "/home/tech/.config/vorlane/");
    EXPECT_EQ(installed.m_strUserDir, "/home/tech/.local/share/vorlane/");
    EXPECT_EQ(installed.m_strSharedDir, "/usr/share/vorlane/");
}

// The site-wide defaults follow the installation prefix; beside the programs there are none.
TEST(ProgramLayout, SiteDefaultsOfTheInstallationPrefix) {
    const UserBaseDirs user = UserBaseDirsFrom("/home/tech", nullptr, nullptr);
    EXPECT_EQ(MakeProgramLayout("/usr/bin/", true, user).m_strSiteSettingsFile,
              "/etc/vorlane/Vorlane.ini");
    EXPECT_EQ(MakeProgramLayout("/opt/npr/bin", true, user).m_strSiteSettingsFile,
              "/opt/npr/etc/vorlane/Vorlane.ini");
    EXPECT_EQ(MakeProgramLayout("/srv/readonly/kvax", true, user).m_strSiteSettingsFile, "");
    EXPECT_EQ(MakeProgramLayout("/srv/station/bin", false, user).m_strSiteSettingsFile, "");
}

TEST(ProgramLayout, XdgVariablesOnlyWhenAbsolute) {
    struct Case {
        const char* home;
        const char* config;
        const char* data;
        const char* configHome;
        const char* dataHome;
    } cases[] = {
        {"/home/tech", nullptr, nullptr, "/home/tech/.config", "/home/tech/.local/share"},
        {"/home/tech/", "", "", "/home/tech/.config", "/home/tech/.local/share"},
        {"/home/tech", "/cfg", "/dat", "/cfg", "/dat"},
        {"/home/tech", "rel/cfg", "dat", "/home/tech/.config", "/home/tech/.local/share"},
    };
    for (const Case& c : cases) {
        const UserBaseDirs dirs = UserBaseDirsFrom(c.home, c.config, c.data);
        EXPECT_EQ(dirs.m_strConfigHome, c.configHome)
            << c.home << " " << (c.config ? c.config : "");
        EXPECT_EQ(dirs.m_strDataHome, c.dataHome);
    }
}

TEST(ProgramLayout, WritableFolderIsPortableInstallationPrefixIsNot) {
    TempDir dir;
    std::filesystem::create_directories(dir.Path("bin"));
    EXPECT_FALSE(IsInstalledLocation(dir.Path("bin")));
    // bin/ beside share/vorlane/: an installation prefix, even for a user who may write it.
    std::filesystem::create_directories(dir.Path("share/vorlane"));
    EXPECT_TRUE(IsInstalledLocation(dir.Path("bin") + "/"));

    // A folder the user cannot write. Root writes anywhere, so this part needs another user
    // (the package test runs the installed programs as one).
    std::filesystem::create_directories(dir.Path("station"));
    ::chmod(dir.Path("station").c_str(), 0555);
    if (::geteuid() != 0) {
        EXPECT_TRUE(IsInstalledLocation(dir.Path("station")));
    }
    ::chmod(dir.Path("station").c_str(), 0755);
}

// Installed: <root>/usr/bin with <root>/usr/share/vorlane, the user's folders below <root>/home.
class FirstStart : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir.Write("usr/share/vorlane/Plans/Sample.swp", "shipped");
        m_dir.Write("usr/share/vorlane/Data/Sample.txt", "shipped results");
        std::filesystem::create_directories(m_dir.Path("usr/bin"));
        m_layout =
            MakeProgramLayout(m_dir.Path("usr/bin"), true,
                              UserBaseDirsFrom(m_dir.Path("home").c_str(), nullptr, nullptr));
    }
    std::string Config(const std::string& name) const { return m_layout.m_strSettingsDir + name; }
    std::string User(const std::string& name) const { return m_layout.m_strUserDir + name; }

    TempDir m_dir;
    ProgramLayout m_layout;
};

TEST_F(FirstStart, MakesTheUsersFoldersAndCopiesTheShippedFilesOnce) {
    PrepareUserFolders(m_layout, "Vorlane.ini");
    EXPECT_TRUE(std::filesystem::is_directory(m_layout.m_strSettingsDir));
    EXPECT_TRUE(std::filesystem::is_directory(User("Tables")));
    EXPECT_EQ(TempDir::Read(User("Plans/Sample.swp")), "shipped");
    EXPECT_EQ(TempDir::Read(User("Data/Sample.txt")), "shipped results");
    // No station defaults beside the programs: no settings file yet (defaults apply).
    EXPECT_FALSE(std::filesystem::exists(Config("Vorlane.ini")));

    // The user edits the sample and deletes the sample results: a later start keeps both so.
    m_dir.Write("home/.local/share/vorlane/Plans/Sample.swp", "mine");
    std::filesystem::remove(User("Data/Sample.txt"));
    m_dir.Write("usr/share/vorlane/Plans/Other.swp", "a newer package's");
    PrepareUserFolders(m_layout, "Vorlane.ini");
    EXPECT_EQ(TempDir::Read(User("Plans/Sample.swp")), "mine");
    EXPECT_FALSE(std::filesystem::exists(User("Data/Sample.txt")));
    EXPECT_FALSE(std::filesystem::exists(User("Plans/Other.swp")));
}

TEST_F(FirstStart, StationDefaultsBesideTheProgramsSeedTheUsersSettingsOnce) {
    m_dir.Write("usr/bin/Vorlane.ini", "[Communication]\nPort=3\n");
    PrepareUserFolders(m_layout, "Vorlane.ini");
    EXPECT_EQ(TempDir::Read(Config("Vorlane.ini")), "[Communication]\nPort=3\n");

    m_dir.Write("home/.config/vorlane/Vorlane.ini", "[Communication]\nPort=5\n");
    PrepareUserFolders(m_layout, "Vorlane.ini");
    EXPECT_EQ(TempDir::Read(Config("Vorlane.ini")), "[Communication]\nPort=5\n");
}

TEST_F(FirstStart, PortableLayoutTouchesNothing) {
    const ProgramLayout portable = MakeProgramLayout(m_dir.Path("usr/bin"), false, {});
    PrepareUserFolders(portable, "Vorlane.ini");
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path("usr/bin/Data")));
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path("home")));
}

} // namespace
