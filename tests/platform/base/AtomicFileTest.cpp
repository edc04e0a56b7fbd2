// The one file writer: what it does to the file it replaces, its backups
// under injected failures, and the temporaries of killed saves.
#include "platform/base/AtomicFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

namespace fs = std::filesystem;

// Lists dot files too, so a temporary left behind shows up in the comparisons. Sorting is needed
// because directory_iterator gives no fixed order.
std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// stat follows links, so this is the mode of the real file. The mask drops the file type and keeps
// the permission, set-id and sticky bits.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Returns the error code of the commit, which is true on failure; a successful save is therefore
// tested with ASSERT_FALSE. The result of write is passed over because commit reports an earlier
// failure as well. An empty backup path means that no backup is asked for.
std::error_code save(const fs::path& target, const std::string& content,
                     const fs::path& backup = {}) {
    base::AtomicFile file(target);
    if (!backup.empty())
        file.setBackup(backup);
    file.write(content);
    return file.commit();
}

TEST(AtomicFile, AnUnfinishedReplacementChangesNothing) {
    TempDir dir;
    writeFile(dir / "plan.dxf", "old");
    {
        base::AtomicFile file(dir / "plan.dxf");
        ASSERT_TRUE(file.ok()) << file.error().message();
        ASSERT_TRUE(file.write("half of the new content"));
        // Written data stays out of the target until commit, so a reader still sees the old
        // content here.
        EXPECT_EQ(readFile(dir / "plan.dxf"), "old");
        // Destroyed without commit, as when the writer fails half way.
    }
    EXPECT_EQ(readFile(dir / "plan.dxf"), "old");
    // The destructor has to remove the temporary as well as leave the target alone.
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"plan.dxf"});
    // A new file gets the bits any new file of the user gets, not the
    // private ones of a temporary.
    ASSERT_FALSE(save(dir / "new.dxf", "new"));
    // The umask can only be read by setting it, so it is changed for a moment and put back at
    // once. With a mask of 022 the new file must have the mode 0644.
    mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(modeOf(dir / "new.dxf"), 0666u & ~mask);

    // A folder that does not exist is reported by the object itself, without an exception and
    // before any write or commit.
    base::AtomicFile missing(dir / "no-such-folder" / "plan.dxf");
    EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(missing.reason(), "No such file or directory");
}

// Refusals hold as root too (CI runs as root): a file without any write bit
// is read-only to every saver.
TEST(AtomicFile, RefusesWhatTheUserMayNotReplace) {
    TempDir dir;
    struct Case {
        const char* name;
        mode_t mode;
        bool refused;
    };
    const Case cases[] = {
        {"readonly.dwg", 0444, true},
        {"private-readonly.dxf", 0400, true},
        {"owner-writable.dxf", 0644, false},
        {"group-writable.dxf", 0664, false},
    };
    for (const Case& c : cases) {
        writeFile(dir / c.name, "old");
        ASSERT_EQ(::chmod((dir / c.name).c_str(), c.mode), 0);
        std::error_code error = save(dir / c.name, "new");
        EXPECT_EQ(bool(error), c.refused) << c.name;
        EXPECT_EQ(readFile(dir / c.name), c.refused ? "old" : "new") << c.name;
        // The mode must survive in both outcomes. For 0664 this shows that the old bits are
        // carried over, since a new file under the common umask 022 would come out as 0644.
        EXPECT_EQ(modeOf(dir / c.name), c.mode) << c.name << ": the mode was not kept";
        if (c.refused) {
            EXPECT_EQ(error, base::FileError::ReadOnly) << c.name;
            EXPECT_EQ(error.message(), "File is read-only");
            // The check made before a save must agree with the error that the save itself returns.
            EXPECT_EQ(base::checkReplaceable(dir / c.name), base::FileError::ReadOnly);
        }
    }
    fs::create_directory(dir / "folder.dwg");
    EXPECT_EQ(save(dir / "folder.dwg", "new"), std::errc::is_a_directory);
    // A link to a read-only file is refused as the file is.
    fs::create_symlink("readonly.dwg", dir / "link.dwg");
    EXPECT_EQ(save(dir / "link.dwg", "new"), base::FileError::ReadOnly);
    EXPECT_TRUE(fs::is_symlink(dir / "link.dwg"));
    // The four cases plus the folder and the link make six entries; one more would be a temporary
    // that a refused save did not remove.
    EXPECT_EQ(entries(dir.path()).size(), std::size(cases) + 2) << "a temporary was left";
}

TEST(AtomicFile, SavesThroughLinksIntoTheRealFile) {
    TempDir dir;
    fs::create_directory(dir / "real");
    writeFile(dir / "real" / "plan.dxf", "old");
    ASSERT_EQ(::chmod((dir / "real" / "plan.dxf").c_str(), 0640), 0);
    // A relative link is resolved from the folder the link is in, so this one leads to
    // dir/real/plan.dxf.
    fs::create_symlink("real/plan.dxf", dir / "link.dxf");
    fs::create_symlink(dir / "link.dxf", dir / "chain.dxf");
    // The link points to a file that does not exist yet; saving through it has to create that file
    // and keep the link.
    fs::create_symlink("real/new.dxf", dir / "dangling.dxf");

    struct Case {
        const char* saved;
        const char* real;
    };
    const Case cases[] = {
        {"link.dxf", "real/plan.dxf"},
        {"chain.dxf", "real/plan.dxf"},
        {"dangling.dxf", "real/new.dxf"},
    };
    for (const Case& c : cases) {
        base::AtomicFile file(dir / c.saved);
        // target() gives the path after the links are followed. Building the backup name from it
        // puts the backup in the real folder and not beside the link.
        file.setBackup(file.target().string() + ".bak");
        // The content is the name the file was saved under, so a later read tells which save wrote
        // it.
        file.write(c.saved);
        ASSERT_FALSE(file.commit()) << c.saved << ": " << file.reason();
        EXPECT_TRUE(fs::is_symlink(dir / c.saved)) << c.saved << ": the link was replaced";
        EXPECT_EQ(readFile(dir / c.real), c.saved);
        EXPECT_EQ(fs::canonical(file.target()), fs::canonical(dir / c.real));
    }
    EXPECT_EQ(modeOf(dir / "real" / "plan.dxf"), 0640u);
    // The first case writes "link.dxf" into plan.dxf, and the second, through the chain, moves
    // that content into the backup. The order of the cases therefore decides this value.
    EXPECT_EQ(readFile(dir / "real" / "plan.dxf.bak"), "link.dxf")
        << "the backup goes beside the real file";
    // There is no new.dxf.bak, because the dangling link had no earlier file to keep.
    EXPECT_EQ(entries(dir / "real"),
              (std::vector<std::string>{"new.dxf", "plan.dxf", "plan.dxf.bak"}));
}

TEST(AtomicFile, KeepsTheGroupItMayGive) {
    TempDir dir;
    writeFile(dir / "plan.dwg", "old");
    // Takes the last of the process's supplementary groups, to get one that may differ from the
    // group a new file receives. If getgroups returns none or fails, the process's own group is
    // used and the test shows less.
    gid_t groups[64];
    int count = ::getgroups(64, groups);
    gid_t other = count > 0 ? groups[count - 1] : ::getgid();
    // An owner of -1 leaves the owner as it is; an ordinary user may change a file's group only to
    // one they belong to.
    ASSERT_EQ(::chown((dir / "plan.dwg").c_str(), static_cast<uid_t>(-1), other), 0);
    ASSERT_FALSE(save(dir / "plan.dwg", "new"));
    struct stat info {};
    ASSERT_EQ(::stat((dir / "plan.dwg").c_str(), &info), 0);
    EXPECT_EQ(info.st_gid, other);
    EXPECT_EQ(readFile(dir / "plan.dwg"), "new");
}

// A save that fails at any step leaves the target and the older backup as
// they were; one that succeeds keeps the replaced file as the backup.
TEST(AtomicFile, BackupsSurviveEveryInjectedFailure) {
    struct Case {
        const char* what;
        // The step at which the fault strikes, with the errno value it reports; saved tells
        // whether the commit must succeed in spite of it.
        base::FileStep step;
        int error;
        bool saved;
        const char* message;
    };
    // Only the refused hard link is survivable, since a copy can take its place. The rename case
    // fails while the previous file is being kept, so its message speaks of the backup and not of
    // the target.
    const Case cases[] = {
        {"full disk while writing", base::FileStep::Write, ENOSPC, false,
         "No space left on device"},
        {"full disk while flushing", base::FileStep::Sync, ENOSPC, false,
         "No space left on device"},
        {"no temporary file", base::FileStep::Create, EACCES, false, "Permission denied"},
        {"rename refused", base::FileStep::Rename, EIO, false, "cannot keep the previous file as "},
        {"no hard links: a copy instead", base::FileStep::Link, EPERM, true, ""},
    };
    for (const Case& c : cases) {
        // A new folder for each case keeps the files left by one fault out of the next.
        TempDir dir;
        writeFile(dir / "plan.dxf", "version 2");
        writeFile(dir / "plan.dxf.bak", "version 1");
        std::error_code error;
        std::string reason;
        {
            // The fault is in place before the AtomicFile is made, so that it also covers steps
            // taken in the constructor. Returning 0 lets a step go ahead. The inner scope ends the
            // fault before the results are read back.
            base::ScopedFileFault fault(
                [&](base::FileStep step, const fs::path&) { return step == c.step ? c.error : 0; });
            base::AtomicFile file(dir / "plan.dxf");
            file.setBackup(dir / "plan.dxf.bak");
            file.write("version 3");
            error = file.commit();
            reason = file.reason();
        }
        EXPECT_EQ(!error, c.saved) << c.what;
        // rfind with position 0 tests for a prefix; the empty message of the successful case
        // matches any reason.
        EXPECT_EQ(reason.rfind(c.message, 0), 0u) << c.what << ": " << reason;
        EXPECT_EQ(readFile(dir / "plan.dxf"), c.saved ? "version 3" : "version 2") << c.what;
        // A success moves each version on by one: 3 becomes the file and 2 the backup, while 1 is
        // gone. After a failure both files keep their content.
        EXPECT_EQ(readFile(dir / "plan.dxf.bak"), c.saved ? "version 2" : "version 1") << c.what;
        EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"plan.dxf", "plan.dxf.bak"}))
            << c.what << ": a temporary was left";
    }
}

TEST(AtomicFile, BackupIsAHardLinkWhereTheFileSystemHasThem) {
    TempDir dir;
    writeFile(dir / "plan.dwg", "version 1");
    struct stat before {};
    ASSERT_EQ(::stat((dir / "plan.dwg").c_str(), &before), 0);
    ASSERT_FALSE(save(dir / "plan.dwg", "version 2", dir / "plan.bak"));
    struct stat backup {};
    ASSERT_EQ(::stat((dir / "plan.bak").c_str(), &backup), 0);
    // An equal inode number shows that the backup is the replaced file itself and not a copy of
    // its content.
    EXPECT_EQ(backup.st_ino, before.st_ino);
    // No file to replace: no backup.
    ASSERT_FALSE(save(dir / "new.dwg", "first", dir / "new.bak"));
    EXPECT_FALSE(fs::exists(dir / "new.bak"));
}

TEST(AtomicFile, RemovesOnlyItsOwnStaleTemporaries) {
    TempDir dir;
    // The two ages lie on either side of the limit for stale files: two hours is old enough to
    // remove, ten minutes is not.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
    const auto recent = fs::file_time_type::clock::now() - std::chrono::minutes(10);
    // 2147483646 is above any process id the kernel hands out: no process
    // runs under it. Process 1 always runs.
    struct Case {
        std::string name;
        fs::file_time_type written;
        bool removed;
    };
    // A name must have a leading dot, then ".tmp-", a process id and two more numbers. The cases
    // that are kept each break one condition: too recent, process still running, no dot, a number
    // missing, a letter among the digits, or another program's pattern.
    const Case cases[] = {
        {".plan.dwg.tmp-2147483646-0-12345", old, true},
        {".Vistag.Ini.tmp-2147483646-17-9", old, true},
        {".plan.dwg.tmp-2147483646-1-12345", recent, false},
        {".plan.dwg.tmp-1-0-12345", old, false},
        {"plan.dwg.tmp-2147483646-0-12345", old, false},
        {".plan.dwg.tmp-2147483646-0", old, false},
        {".plan.dwg.tmp-2147483646-0-12a", old, false},
        {".plan.dwg.swp", old, false},
        {".plan.dwg.XXXXXX", old, false},
        {"plan.dwg", old, false},
    };
    for (const Case& c : cases) {
        writeFile(dir / c.name, "partial");
        // The time is set after the content is written, because writing would make the file recent
        // again.
        fs::last_write_time(dir / c.name, c.written);
    }
    // The folder's name and age both fit the pattern, so only its being a folder keeps it.
    fs::create_directory(dir / ".folder.tmp-2147483646-0-1");
    fs::last_write_time(dir / ".folder.tmp-2147483646-0-1", old);

    // Saving an unrelated file sets off the clean-up, which covers the temporaries of other
    // targets in the same folder.
    ASSERT_FALSE(save(dir / "other.dxf", "saved"));
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::exists(dir / ".folder.tmp-2147483646-0-1"));
    // The function returns how many files it removed; nothing is left to take, as the save already
    // removed both stale ones.
    EXPECT_EQ(base::removeStaleTemporaries(dir.path()), 0);
}

} // namespace
