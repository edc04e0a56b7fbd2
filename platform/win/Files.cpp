// File status and copy over POSIX.
#include "platform/win/Files.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/CaselessPath.h"
#include "platform/win/SystemError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/// Folder missing and file missing are different codes for the callers.
DWORD missingEntryError(const std::filesystem::path& path) {
    // Called after stat has reported ENOENT, to tell which part of the path is missing. With no
    // folder "a", "a/b.txt" gives ERROR_PATH_NOT_FOUND. A bare "b.txt" has an empty parent, so it
    // skips the folder test and gives ERROR_FILE_NOT_FOUND.
    std::error_code ec;
    auto folder = path.parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
        return ERROR_PATH_NOT_FOUND;
    return ERROR_FILE_NOT_FOUND;
}

BOOL fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

} // namespace

DWORD GetFileAttributes(LPCSTR fileName) {
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    std::filesystem::path path = base::resolveCaseless(fileName);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        SetLastError(errno == ENOENT ? missingEntryError(path) : win::win32ErrorFromErrno(errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = 0;
    if (S_ISDIR(info.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (win::isReadOnly(path))
        attributes |= FILE_ATTRIBUTE_READONLY;
    // FILE_ATTRIBUTE_NORMAL stands alone and is returned only when no other bit is set; a
    // read-only folder gives 0x10 | 0x1 = 0x11.
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

BOOL CopyFile(LPCSTR existingFileName, LPCSTR newFileName, BOOL failIfExists) {
    if (!existingFileName || !*existingFileName || !newFileName || !*newFileName)
        return fail(ERROR_INVALID_PARAMETER);
    std::filesystem::path from = base::resolveCaseless(existingFileName);
    std::filesystem::path to = base::resolveCaseless(newFileName);

    // The source is opened before the destination is looked at, so a missing source is reported
    // even when the destination exists too.
    int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return fail(errno == ENOENT ? ERROR_FILE_NOT_FOUND : win::win32ErrorFromErrno(errno));
    struct SourceGuard {
        int fd;
        ~SourceGuard() { ::close(fd); }
    } guard{source};
    // Asking the descriptor rather than the name describes the very file that is read below, even
    // if the name changes meanwhile.
    struct stat sourceInfo {};
    if (::fstat(source, &sourceInfo) != 0)
        return fail(win::win32ErrorFromErrno(errno));
    // Opening a folder with O_RDONLY succeeds on POSIX, so folders have to be turned away here.
    if (S_ISDIR(sourceInfo.st_mode))
        return fail(ERROR_ACCESS_DENIED);

    // This early test spares a useless copy. The read-only test is needed because a rename asks
    // for write permission on the folder, not on the file it replaces.
    struct stat targetInfo {};
    if (::stat(to.c_str(), &targetInfo) == 0) {
        if (failIfExists)
            return fail(ERROR_FILE_EXISTS);
        if (S_ISDIR(targetInfo.st_mode) || win::isReadOnly(to))
            return fail(ERROR_ACCESS_DENIED);
    }

    base::AtomicFile copy(to, base::AtomicFile::Mode::Explicit);
    if (copy.error())
        return fail(copy.error().value() == ENOENT ? ERROR_PATH_NOT_FOUND
                                                   : win::win32ErrorFrom(copy.error()));
    // The mask drops the file type bits and keeps the permission bits: 0100644 becomes 0644.
    copy.setMode(static_cast<std::filesystem::perms>(sourceInfo.st_mode & 07777));
    char chunk[65536];
    for (;;) {
        // A read may return less than a full chunk, so only the bytes counted in got are written.
        ssize_t got = ::read(source, chunk, sizeof chunk);
        if (got == 0)
            break;
        if (got < 0) {
            // A signal interrupted the read before any data came; trying again loses nothing.
            if (errno == EINTR)
                continue;
            return fail(ERROR_READ_FAULT);
        }
        copy.write(std::string_view(chunk, static_cast<std::size_t>(got)));
        if (copy.error())
            break;
    }
    // A destination that appears during the copy passed the test above, so commit has to refuse it
    // again when failIfExists is set.
    auto replace =
        failIfExists ? base::AtomicFile::Replace::Forbidden : base::AtomicFile::Replace::Allowed;
    if (std::error_code error = copy.commit(replace))
        return fail(win::win32ErrorFrom(error));
    return TRUE;
}
