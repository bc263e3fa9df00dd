// Temporary files of the program: an output being prepared, or standard
// input kept for a command that reads its input by name.
#pragma once

#include <string>

namespace bmpfx {

// A file of a fresh, unguessable name, removed when the object goes unless it
// has been put in place. A termination signal, and exit(), remove it too.
class TemporaryFile {
  public:
    TemporaryFile() = default;
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Creates ".NAME.XXXXXXXXXXXXXXXXXXXXXXXX.tmp" in the folder, empty, NAME
    // cut to its first 225 bytes (at a UTF-8 character's start) so that the
    // whole fits in 255; gives the system's error number on failure. The name
    // is known to the signal handler before the file exists, so no moment
    // leaves a file that nobody would remove.
    int Create(const std::string& folder, const std::string& name);
    // The same in the folder for temporary files: TMPDIR, or /tmp when it is
    // unset. When TMPDIR is set but no file can be made there, or its file
    // system has no room left, /tmp is used, with one warning naming TMPDIR
    // and its value.
    int CreateInTemporaryFolder(const std::string& name);

    const std::string& path() const { return path_; }
    // Called with the signals held, once the file has taken its final name.
    void Keep();

  private:
    std::string path_;
};

}  // namespace bmpfx
