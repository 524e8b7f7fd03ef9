/*
 * Checks saving and loading a profile against a real folder on disk. A save turns a record into
 * two files, the profile itself under a file name made from the record's name and a list file
 * holding the path to it; a load goes the other way, through the list to the profile. Both calls
 * return 1 for success and 0 otherwise, and a successful save also puts the new path into the
 * record. Several tests plant links, folders, broken lists or a file size limit to pin down what a
 * refused operation leaves behind.
 */
#include "vx7/profiles/profile_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "test_support.h"
#include "vx7/profiles/profile_file.h"

namespace vx7 {
namespace {

namespace fs = std::filesystem;
using test::FolderNames;
using test::ReadBytes;
using test::ScratchFolder;

// Googletest builds a new fixture for each test, so data_ starts without a profile folder and
// nothing carries over from one test to the next.
class ProfileStore : public ::testing::Test {
protected:
    [[nodiscard]] std::string Profiles() const { return ProfileFolder(data_.Path()); }
    [[nodiscard]] std::string List() const { return ProfileListPath(data_.Path()); }

    // A saved profile "Saved" with some settings changed: the last good state.
    ProfileRecord SaveGood()
    {
        ProfileRecord record = StartupProfile();
        record.name = u"Saved";
        // These differ from the starting 400 and onboardProfile 0, so a load that quietly kept the
        // defaults would not compare equal.
        record.cpiX[0] = record.cpiY[0] = 1200;
        record.onboardProfile = 1;
        // An ASSERT macro returns without a value and cannot be used in this function. The save
        // also fills in filePath, which the returned copy carries.
        EXPECT_EQ(SaveProfileFiles(record, data_.Path()), 1);
        return record;
    }

    ScratchFolder data_;
};

TEST_F(ProfileStore, PathsHangOffTheDataFolder)
{
    EXPECT_EQ(ProfileFolder("/d"), "/d/Quorvex/VX7/Profiles");
    EXPECT_EQ(ProfileListPath("/d"), "/d/Quorvex/VX7/Profiles/pfList.dat");
}

TEST_F(ProfileStore, FirstStartKeepsTheDefaultsAndTheFirstSaveWritesBothFiles)
{
    ProfileRecord record = StartupProfile();
    EXPECT_EQ(LoadSavedProfile(record, data_.Path()), 0);
    EXPECT_EQ(record, StartupProfile());
    EXPECT_FALSE(fs::exists(Profiles()));

    ASSERT_EQ(SaveProfileFiles(record, data_.Path()), 1);
    const std::string file = Profiles() + "/Default Profile.profile";
    EXPECT_EQ(record.filePath, file);
    EXPECT_EQ(FolderNames(Profiles()),
              (std::vector<std::string>{"Default Profile.profile", "pfList.dat"}));
    EXPECT_EQ(ReadBytes(file), test::FromHex(test::kDefaultProfileHex));

    // The list file: int32 1, onboardProfile, the path as a counted UTF-16 string.
    ByteStream expected;
    expected.AppendInt32(1);
    expected.AppendByte(0);
    // Widening char by char gives the right UTF-16 only while the scratch path is plain ASCII.
    std::u16string path16(file.begin(), file.end());
    expected.AppendString(path16);
    EXPECT_EQ(ReadBytes(List()),
              std::vector<std::uint8_t>(expected.Data().begin(), expected.Data().end()));
}

TEST_F(ProfileStore, LoadBringsBackWhatWasSaved)
{
    ProfileRecord saved = SaveGood();
    // A load puts 1 here even when the file holds something else, as the next test shows with a
    // saved 5.
    saved.setting22 = 1;

    ProfileRecord loaded = StartupProfile();
    EXPECT_EQ(LoadSavedProfile(loaded, data_.Path()), 1);
    EXPECT_EQ(loaded, saved);
}

TEST_F(ProfileStore, LoadSetsSetting22ToOne)
{
    ProfileRecord record = StartupProfile();
    record.setting22 = 5;
    ASSERT_EQ(SaveProfileFiles(record, data_.Path()), 1);
    ProfileRecord loaded = StartupProfile();
    (void)LoadSavedProfile(loaded, data_.Path());
    EXPECT_EQ(loaded.setting22, 1);
}

TEST_F(ProfileStore, AListNamingAMissingFileKeepsTheDefaultsAndTheNextSaveUsesTheName)
{
    SaveGood();
    fs::remove(Profiles() + "/Saved.profile");
    ProfileRecord record = StartupProfile();
    EXPECT_EQ(LoadSavedProfile(record, data_.Path()), 0);
    ProfileRecord expected = StartupProfile();
    // The path from the list is kept although the load fails, while the onboardProfile of 1 in
    // that list is not taken over: the record still has the starting 0.
    expected.filePath = Profiles() + "/Saved.profile";
    EXPECT_EQ(record, expected);

    // The new file is named after record.name and not after filePath, so Saved.profile does not
    // come back.
    ASSERT_EQ(SaveProfileFiles(record, data_.Path()), 1);
    EXPECT_EQ(FolderNames(Profiles()),
              (std::vector<std::string>{"Default Profile.profile", "pfList.dat"}));
}

TEST_F(ProfileStore, ShortOrEmptyListFilesLoadNothing)
{
    SaveGood();
    const std::vector<std::uint8_t> good = ReadBytes(List());
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // Ahead of the text stand 9 bytes: 4 for the int32, 1 for onboardProfile, 4 for the count. The
    // cases stop after 0 bytes, after 5, inside the count at 7, inside the text promised by a
    // count of 9, and 2 bytes before the end of a real list.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"five bytes", {1, 0, 0, 0, 1}},
        {"cut inside the count", {1, 0, 0, 0, 1, 9, 0}},
        {"a count past the end", {1, 0, 0, 0, 1, 9, 0, 0, 0, 0x41, 0}},
        {"one unit short", std::vector<std::uint8_t>(good.begin(), good.end() - 2)},
    };
    for (const Case& c : cases) {
        test::WriteBytes(List(), c.bytes);
        ProfileRecord record = StartupProfile();
        // The marker tells a refused list from one that was read. Both return 0, but a refused one
        // leaves filePath alone, while the complete list with an empty path further down
        // overwrites it.
        record.filePath = "as it was";
        EXPECT_EQ(LoadSavedProfile(record, data_.Path()), 0) << c.what;
        ProfileRecord expected = StartupProfile();
        expected.filePath = "as it was";
        EXPECT_EQ(record, expected) << c.what;
    }

    // An empty path is read as such, and loads nothing.
    test::WriteBytes(List(), {1, 0, 0, 0, 1, 0, 0, 0, 0});
    ProfileRecord record = StartupProfile();
    record.filePath = "as it was";
    EXPECT_EQ(LoadSavedProfile(record, data_.Path()), 0);
    EXPECT_EQ(record.filePath, "");
}

// A Linux path is a string of bytes and need not be valid UTF-8, yet the list stores it as UTF-16.
// The conversion has to be reversible even for a character cut off after two of its three bytes.
TEST_F(ProfileStore, ListFileRoundTripKeepsAnyPathExactly)
{
    const std::vector<std::string> paths = {
        "",
        "/plain/path.profile",
        "/ünï/名前/\U0001F5B1.profile",
        std::string("/raw/\xff\xfe\x80/x.profile"),  // bytes that are not UTF-8
        std::string("/cut/\xe4\xb8.profile"),
    };
    for (const std::string& path : paths) {
        ByteStream stream;
        AppendProfileList({1, 7, path}, stream);
        ByteStream in(stream.Data());
        ProfileList list;
        ASSERT_EQ(TakeProfileList(in, list), 1);
        EXPECT_EQ(list, (ProfileList{1, 7, path}));
    }
}

TEST_F(ProfileStore, SaveLeavesExactlyTheTwoFiles)
{
    SaveGood();
    const std::string profiles = Profiles();
    test::WriteText(profiles + "/notes.txt", "hand-made");
    fs::create_directories(profiles + "/sub/deeper");
    test::WriteText(profiles + "/sub/deeper/f", "x");
    test::WriteText(profiles + "/.hidden", "x");

    // Saving under another name replaces the earlier profile, so Saved.profile has to go along
    // with the planted entries.
    ProfileRecord record = StartupProfile();
    record.name = u"Other";
    ASSERT_EQ(SaveProfileFiles(record, data_.Path()), 1);
    EXPECT_EQ(FolderNames(profiles), (std::vector<std::string>{"Other.profile", "pfList.dat"}));
}

TEST_F(ProfileStore, EmptyingRemovesLinksNotWhatTheyPointTo)
{
    ScratchFolder outside;
    test::WriteText(outside / "precious.txt", "keep");
    fs::create_directories(outside / "tree/inner");
    test::WriteText(outside / "tree/inner/file", "keep");

    SaveGood();
    const std::string profiles = Profiles();
    fs::create_symlink(outside / "precious.txt", profiles + "/file-link");
    fs::create_directory_symlink(outside / "tree", profiles + "/folder-link");
    fs::create_directories(profiles + "/real");
    // This link is met during the recursive removal of a real folder, not at the top level, and
    // must be unlinked there too.
    fs::create_directory_symlink(outside / "tree", profiles + "/real/nested-link");
    // The target is never created. A check that follows links would take this entry for missing
    // and leave it in the folder.
    fs::create_symlink(profiles + "/nowhere", profiles + "/dangling");

    ProfileRecord record = StartupProfile();
    ASSERT_EQ(SaveProfileFiles(record, data_.Path()), 1);
    EXPECT_EQ(FolderNames(profiles),
              (std::vector<std::string>{"Default Profile.profile", "pfList.dat"}));
    EXPECT_EQ(ReadBytes(outside / "precious.txt").size(), 4u);
    EXPECT_TRUE(fs::exists(outside / "tree/inner/file"));

    // The same for the two operations on their own.
    fs::create_directory_symlink(outside / "tree", data_ / "link-to-tree");
    DeleteFolderTree(data_ / "link-to-tree");
    // symlink_status looks at the link itself; a plain exists would also report a leftover link as
    // gone if its target had been deleted.
    EXPECT_FALSE(fs::exists(fs::symlink_status(data_ / "link-to-tree")));
    EXPECT_TRUE(fs::exists(outside / "tree/inner/file"));
    EmptyFolder(profiles);
    EXPECT_TRUE(FolderNames(profiles).empty());
    EXPECT_TRUE(fs::is_directory(profiles));
}

TEST_F(ProfileStore, NamesNeverLeaveTheProfileFolder)
{
    struct Case {
        std::u16string name;
        std::string fileName;
    };
    // Slashes, backslashes and control characters become '_', other punctuation stays, and an
    // empty name becomes a single '_'. Dots can stay because the added ending turns "." and ".."
    // into ordinary file names. The name with a NUL needs its length of 6 spelled out, or the
    // string would end at the NUL.
    const std::vector<Case> cases = {
        {u"", "_.profile"},
        {u".", "..profile"},
        {u"..", "...profile"},
        {u"../../escape", ".._.._escape.profile"},
        {u"/etc/passwd", "_etc_passwd.profile"},
        {u"a\\b", "a_b.profile"},
        {u"line\nbreak\ttab", "line_break_tab.profile"},
        {std::u16string(u"nul\0in", 6), "nul_in.profile"},
        {u"Ünïcødé 名前 \U0001F5B1", "Ünïcødé 名前 \U0001F5B1.profile"},
        {u"Default Profile", "Default Profile.profile"},
        {u"a:b*c?\"<>|", "a:b*c?\"<>|.profile"},
        {std::u16string(u"lone \xD800 surrogate"), "lone \uFFFD surrogate.profile"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProfileFileName(c.name), c.fileName);
        ProfileRecord record = StartupProfile();
        record.name = c.name;
        ASSERT_EQ(SaveProfileFiles(record, data_.Path()), 1) << c.fileName;
        EXPECT_EQ(record.filePath, Profiles() + "/" + c.fileName);
        EXPECT_EQ(FolderNames(Profiles()), test::Sorted({c.fileName, "pfList.dat"}));
        EXPECT_EQ(record.name, c.name);  // only the file name is changed
        ProfileRecord loaded = StartupProfile();
        EXPECT_EQ(LoadSavedProfile(loaded, data_.Path()), 1) << c.fileName;
        // The name is read from inside the file, so the lone surrogate survives even though the
        // file name had to replace it.
        EXPECT_EQ(loaded.name, c.name);
    }
    EXPECT_EQ(FolderNames(data_.Path()), (std::vector<std::string>{"Quorvex"}));

    // Long names are cut to fit a file name, never inside a character.
    const std::string longName = ProfileFileName(std::u16string(300, u'\u00e9'));
    EXPECT_LE(longName.size(), 255u);
    // The 300 characters take 600 bytes in UTF-8. Of the 255 allowed, .profile needs 8, leaving
    // 247; at 2 bytes a character that holds 123 of them, 246 bytes, and the odd byte stays
    // unused.
    EXPECT_EQ(longName.size(), 246u + 8u);
}

TEST_F(ProfileStore, AFailedSaveKeepsThePreviousFiles)
{
    const ProfileRecord good = SaveGood();
    const std::vector<std::uint8_t> oldProfile = ReadBytes(Profiles() + "/Saved.profile");
    const std::vector<std::uint8_t> oldList = ReadBytes(List());

    // Writes beyond 100 bytes fail (EFBIG): the new profile file cannot be written.
    ::signal(SIGXFSZ, SIG_IGN);
    // With the signal ignored, an oversized write returns an error instead of ending the process.
    // The limit applies to the whole process, so the old value is kept to be put back.
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    // Lowering just the soft limit lets an unprivileged process raise it again afterwards.
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    ProfileRecord record = StartupProfile();
    record.filePath = "unchanged";
    const int result = SaveProfileFiles(record, data_.Path());
    // Put back before the results are checked, so a failed check cannot leave the process unable
    // to write past 100 bytes.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(record.filePath, "unchanged");
    // The folder was neither emptied nor left with a partly written file, so the old pair still
    // loads below.
    EXPECT_EQ(FolderNames(Profiles()), (std::vector<std::string>{"Saved.profile", "pfList.dat"}));
    EXPECT_EQ(ReadBytes(Profiles() + "/Saved.profile"), oldProfile);
    EXPECT_EQ(ReadBytes(List()), oldList);

    ProfileRecord loaded = StartupProfile();
    EXPECT_EQ(LoadSavedProfile(loaded, data_.Path()), 1);
    EXPECT_EQ(loaded.name, good.name);
}

TEST_F(ProfileStore, ASaveThatCannotMakeTheFolderFails)
{
    // The data folder is a file: the profile folder cannot exist.
    ScratchFolder other;
    // Nothing can be created below a regular file, even by root, so the failure does not depend on
    // the rights the test runs with.
    const std::string dataFile = other / "data";
    test::WriteText(dataFile, "x");
    ProfileRecord record = StartupProfile();
    EXPECT_EQ(SaveProfileFiles(record, dataFile), 0);
    EXPECT_EQ(record.filePath, "");
}

TEST_F(ProfileStore, NoDataFolderMeansNothingIsReadOrWritten)
{
    // An empty data folder would put the profiles at the root of the file system.
    ProfileRecord record = StartupProfile();
    EXPECT_EQ(SaveProfileFiles(record, ""), 0);
    EXPECT_EQ(LoadSavedProfile(record, ""), 0);
    EXPECT_EQ(record, StartupProfile());
    EXPECT_FALSE(fs::exists("/Quorvex"));
}

TEST_F(ProfileStore, AFolderWhereTheProfileFileGoesIsReplaced)
{
    // The folder is not empty, so neither a plain write nor a simple rmdir gets it out of the way.
    fs::create_directories(Profiles() + "/Default Profile.profile/inside");
    ProfileRecord record = StartupProfile();
    ASSERT_EQ(SaveProfileFiles(record, data_.Path()), 1);
    EXPECT_TRUE(fs::is_regular_file(Profiles() + "/Default Profile.profile"));
}

// Saves take turns on a lock file beside the profile folder. Whatever is planted in its place
// is never followed, created through, written or waited on: the save fails and the previous
// files stay.
TEST_F(ProfileStore, WhatStandsInPlaceOfTheLockIsNeverFollowed)
{
    struct Case {
        const char* what;
        std::function<void(const std::string& lock, const std::string& outside)> plant;
    };
    // The link to nothing catches an open that creates a file through it. Opening a FIFO for
    // writing normally blocks until a reader comes, so a save that waited would hang here.
    const std::vector<Case> cases = {
        {"a link to a file",
         [](const std::string& lock, const std::string& outside) {
             fs::create_symlink(outside + "/victim", lock);
         }},
        {"a link to nothing",
         [](const std::string& lock, const std::string& outside) {
             fs::create_symlink(outside + "/created", lock);
         }},
        {"a FIFO", [](const std::string& lock,
                      const std::string&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }},
        {"a folder",
         [](const std::string& lock, const std::string&) { fs::create_directory(lock); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folders, since an object planted earlier would make the next
        // case's first save fail.
        ScratchFolder data;
        ScratchFolder outside;
        test::WriteText(outside / "victim", "keep");
        ::chmod((outside / "victim").c_str(), 0400);
        ProfileRecord saved = StartupProfile();
        saved.name = u"Saved";
        // This save creates both the state to be preserved and the lock file, which outlasts the
        // save and can then be swapped for the planted object.
        ASSERT_EQ(SaveProfileFiles(saved, data.Path()), 1);
        const std::string lock = ProfileStoreLockPath(data.Path());
        ASSERT_TRUE(fs::is_regular_file(lock));
        const std::vector<std::uint8_t> list = ReadBytes(ProfileListPath(data.Path()));
        fs::remove(lock);
        c.plant(lock, outside.Path());

        ProfileRecord record = StartupProfile();
        record.name = u"Other";
        EXPECT_EQ(SaveProfileFiles(record, data.Path()), 0);
        EXPECT_EQ(ReadBytes(ProfileListPath(data.Path())), list);
        EXPECT_EQ(test::StoreDisagreement(data.Path()), "");
        // No file named "created" may appear, and the size of 4 and the mode 0400 checked next
        // show that the victim was not changed through the link.
        EXPECT_EQ(FolderNames(outside.Path()), (std::vector<std::string>{"victim"}));
        EXPECT_EQ(ReadBytes(outside / "victim").size(), 4u);
        struct stat info {};
        ASSERT_EQ(::stat((outside / "victim").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0400u);
    }
}

}  // namespace
}  // namespace vx7
