#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>

#include <boost/filesystem/path.hpp>

// Creates the directory with all missing parents; an existing entry of any kind is left alone.
void createDirectory(const boost::filesystem::path& dir);

// A directory the run makes for its own results inside its output directory: a symbolic link
// in its place is removed and a real directory made, so that nothing below it lands elsewhere.
// Missing parents are made too. Anything else than a directory there fails with the path.
void createOutputDirectory(const boost::filesystem::path& dir);

// An absolute p unchanged; otherwise p relative to base (to its directory when base is a file).
boost::filesystem::path resolvePath(const boost::filesystem::path& p, const boost::filesystem::path& base);

// One result file, written to a fresh temporary file beside it and renamed over it once
// complete: a symbolic link in its place is replaced, never followed, and a failed write leaves
// neither a partial file nor the temporary one (the previous file, if any, stays).
// Failures throw std::runtime_error "unable to open file <path> (<cause>)" or
// "unable to write file <path> (<cause>)", the cause being the system's error text.
// A target that exists as a directory, device or pipe is refused, never written through.
class OutputFile {
public:
    explicit OutputFile(const boost::filesystem::path& target);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Removes the temporary file unless committed.
    ~OutputFile();

    // Use either the stream or the C file, not both.
    std::ostream& stream();
    std::FILE* file();
    // Flushes, closes and renames into place; throws the write error (temporary file removed).
    void commit();
    // The write error if the system refused a write so far (a full disk); returns otherwise.
    void throwIfWriteFailed() const;

    const boost::filesystem::path& path() const { return target; }

private:
    class Buffer;
    [[noreturn]] void fail(const std::string& what, int error);

    boost::filesystem::path target;
    boost::filesystem::path temporary;
    std::FILE* handle = nullptr;
    std::unique_ptr<Buffer> buffer;
    std::unique_ptr<std::ostream> out;
    bool committed = false;
};

// Writes target through `write` on an OutputFile stream and commits it. When the system refused
// a write, that error (with the file and its cause) replaces whatever the writer threw about it.
void writeOutputFile(const boost::filesystem::path& target, const std::function<void(std::ostream&)>& write);

// Removes the stored-result files "<stem>_<n><extension>" of a storage directory (and temporary
// files left by an interrupted write of one); other entries stay. No directory, nothing to do.
void removeStoredFiles(const boost::filesystem::path& directory, const std::string& stem, const std::string& extension);

// Removes what writes of killed runs left in an output directory and its "sweep_<n>" step
// directories: the OutputFile temporaries ".<name>.<pid>.<n>.tmp" of processes that are gone,
// and the run record's "simulationInfo.<ext>.<8 hex digits>.tmp" in the output directory
// itself (call it holding the directory's lock). Links are neither followed nor removed.
// Returns how many files went.
int removeStaleTemporaries(const boost::filesystem::path& outputDirectory);

// An exclusive advisory lock on a directory for the lifetime of the object (flock on the
// directory itself, so no extra file is needed). Throws std::runtime_error
// "output directory <dir> is in use by another run" when another process holds it.
class DirectoryLock {
public:
    explicit DirectoryLock(const boost::filesystem::path& directory);
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;
    ~DirectoryLock();

private:
    int fd = -1;
};
