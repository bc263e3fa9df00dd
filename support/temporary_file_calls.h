// The system's calls behind a temporary file (support/temporary_file.cpp),
// one implementation per system.
#pragma once

#include <string>

namespace bmpfx {

// Creates an empty file at `path`, which must not exist yet: 0, or the
// system's error number (EEXIST when the name is taken).
int CreateNewFile(const std::string& path);

// Removes the file at `path`, if any.
void RemoveFile(const std::string& path);

// Whether the file system of `folder` has any room left for the caller; true
// when the system cannot tell.
bool HasRoom(const std::string& folder);

// The folder for temporary files when TMPDIR is unset: /tmp; on Windows the
// system's (TMP, TEMP or the profile's).
std::string SystemTemporaryFolder();

// Sends the later temporary files of this run, and of the programs it starts,
// to the system's folder rather than TMPDIR.
void LeaveTmpdir();

}  // namespace bmpfx
