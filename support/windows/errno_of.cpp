/*
 * Maps GetLastError() codes to the nearest errno value, grouping related codes: a missing file,
 * path, drive or network path all become ENOENT.
 */
#include "windows/errno_of.h"

#include <windows.h>

#include <cerrno>

namespace bmpfx {

int ErrnoOf(unsigned long systemError) {
    switch (systemError) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_NETPATH:
        case ERROR_INVALID_DRIVE:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        // Sharing and lock violations report as permission errors: the file exists but cannot be
        // opened as asked.
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        case ERROR_BROKEN_PIPE:
        // A pipe being closed at the other end joins the broken pipe as EPIPE.
        case ERROR_NO_DATA:
            return EPIPE;
        case ERROR_DIRECTORY:
            return EISDIR;
        case ERROR_DIR_NOT_EMPTY:
            return ENOTEMPTY;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        // Any code not listed, success included, falls back to EIO.
        default:
            return EIO;
    }
}

}  // namespace bmpfx
