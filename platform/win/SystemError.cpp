// errno to Win32 result codes.
#include "platform/win/SystemError.h"

#include "platform/base/AtomicFile.h"

#include "platform/win/windef.h"

#include <cerrno>

namespace win {

std::uint32_t win32ErrorFromErrno(int errnoValue) {
    switch (errnoValue) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL:
    case ENAMETOOLONG:
        return ERROR_INVALID_PARAMETER;
    case EIO:
        return ERROR_READ_FAULT;
    default:
        return ERROR_WRITE_FAULT;
    }
}

std::uint32_t win32ErrorFrom(const std::error_code& error) {
    if (!error)
        return ERROR_SUCCESS;
    if (error.category() == std::generic_category() || error.category() == std::system_category())
        return win32ErrorFromErrno(error.value());
    // A file that the writer refuses as read-only (or not a file) is what
    // Windows calls access denied.
    if (error == base::FileError::ReadOnly || error == base::FileError::NotAFile)
        return ERROR_ACCESS_DENIED;
    return ERROR_WRITE_FAULT;
}

} // namespace win
