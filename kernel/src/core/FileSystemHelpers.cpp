/*
 * Puts result files on disk so that a reader finds either the previous file or the complete new
 * one, and clears away what interrupted runs left behind. Bytes written to an OutputFile stream
 * pass through its Buffer into a C file opened under a temporary name beside the target, and only
 * commit() renames that file over the target. The cleanup functions recognise leftovers by their
 * names, so the pattern built in the OutputFile constructor and the parsers further down must
 * change together. DirectoryLock guards a directory against a second run where the file system
 * supports locks.
 */
#include "core/FileSystemHelpers.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <boost/filesystem/operations.hpp>

namespace fs = boost::filesystem;

// The existence test follows links, so a link to a directory counts as present here, unlike in
// createOutputDirectory.
void createDirectory(const fs::path& dir)
{
    if (fs::exists(fs::status(dir))) {
        return;
    }
    if (!fs::create_directories(dir)) {
        throw std::runtime_error("unable to create directory " + dir.string());
    }
}

// Tries mkdir first and inspects the entry only after EEXIST, so there is no gap between a check
// and the creation. Removing a link leads to another round, and the limit of eight ends a contest
// with a process that keeps putting something back.
void createOutputDirectory(const fs::path& dir)
{
    if (!dir.parent_path().empty())
        createDirectory(dir.parent_path());
    // mkdir never follows a link in the last place; whatever stands there is looked at without following.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (::mkdir(dir.c_str(), 0777) == 0)
            return;
        const int error = errno;
        struct stat info {};
        if (error != EEXIST || ::lstat(dir.c_str(), &info) != 0)
            throw std::runtime_error("unable to create directory " + dir.string() + " (" + std::strerror(error) + ")");
        if (S_ISDIR(info.st_mode))
            return;
        if (!S_ISLNK(info.st_mode))
            throw std::runtime_error("unable to create directory " + dir.string() + " (" + std::strerror(ENOTDIR) +
                                     ")");
        // ENOENT means the link vanished in the meantime, which is just as good: the next round
        // tries mkdir again.
        if (::unlink(dir.c_str()) != 0 && errno != ENOENT)
            throw std::runtime_error("unable to create directory " + dir.string() + " (" + std::strerror(errno) + ")");
    }
    throw std::runtime_error("unable to create directory " + dir.string() + " (it keeps being replaced)");
}

fs::path resolvePath(const fs::path& p, const fs::path& base)
{
    // The system would read the name only up to the NUL: another file than the one named.
    const std::string& text = p.native();
    if (text.find('\0') != std::string::npos) {
        throw std::invalid_argument("file name contains a NUL character (" + text.substr(0, text.find('\0')) + ")");
    }
    if (p.is_absolute()) {
        return p;
    }
    // With p "mesh/a.msh", the file "/runs/x/input.json" and the directory "/runs/x" as base both
    // give "/runs/x/mesh/a.msh". A base that does not exist is taken for a directory.
    if (fs::is_regular_file(fs::status(base))) {
        return base.parent_path() / p;
    }
    return base / p;
}

// Collects the stream's bytes and hands them to the C file in large pieces, keeping the
// system's error of the first write that failed.
class OutputFile::Buffer : public std::streambuf {
public:
    explicit Buffer(std::FILE* file) : file(file), data(1 << 16) { setp(data.data(), data.data() + data.size()); }

    int error = 0;

protected:
    // Called when the 65536 bytes are full: empties the buffer first, then stores the character
    // that did not fit. A false drain() turns into eof, which makes the ostream set its bad state.
    int_type overflow(int_type c) override
    {
        if (!drain())
            return traits_type::eof();
        // An eof argument asks only for the buffer to be emptied, and not_eof keeps the success
        // answer from looking like a failure.
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override { return drain() ? 0 : -1; }

private:
    bool drain()
    {
        const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
        // After the first failure nothing more reaches the file, so later bytes cannot land behind
        // a gap and the first cause is kept.
        if (size > 0 && error == 0) {
            // errno is cleared because fwrite need not set it; a short write without a cause is
            // reported as EIO.
            errno = 0;
            if (std::fwrite(pbase(), 1, size, file) != size)
                error = errno != 0 ? errno : EIO;
        }
        setp(data.data(), data.data() + data.size());
        return error == 0;
    }

    std::FILE* file;
    std::vector<char> data;
};

namespace {

std::atomic<unsigned> temporaryCounter{0};

} // namespace

OutputFile::OutputFile(const fs::path& target) : target(target)
{
    // Looks at the entry itself, not through a link: a link is accepted because the rename in
    // commit() replaces it.
    struct stat info {};
    if (::lstat(target.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            fail("unable to open file ", EISDIR);
        // Renaming over a device or a pipe would replace it; writing into it is no result file.
        if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
            throw std::runtime_error("unable to open file " + target.string() + " (not a regular file)");
    }
    const fs::path folder = target.parent_path();
    int fd = -1;
    // Pid and counter make names such as ".out.txt.4711.0.tmp" differ between processes and
    // between threads. O_EXCL refuses an existing entry, so a leftover with the same name costs
    // one attempt; another error ends the loop at once.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        const std::string name = "." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                                 std::to_string(temporaryCounter.fetch_add(1)) + ".tmp";
        temporary = folder / name;
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int error = errno;
        // No file was created here, so the name is forgotten before fail() could unlink an entry
        // that belongs to someone else.
        temporary.clear();
        fail("unable to open file ", error);
    }
    handle = ::fdopen(fd, "wb");
    if (handle == nullptr) {
        const int error = errno;
        ::close(fd);
        // The destructor does not run for an object whose constructor throws, so fail() itself has
        // to unlink the temporary file.
        fail("unable to open file ", error);
    }
}

OutputFile::~OutputFile()
{
    out.reset();
    if (handle != nullptr)
        std::fclose(handle);
    if (!committed && !temporary.empty())
        ::unlink(temporary.c_str());
}

std::ostream& OutputFile::stream()
{
    // Built on first use, so a caller that works with the C file never has a second buffer in
    // front of it.
    if (!out) {
        buffer = std::make_unique<Buffer>(handle);
        out = std::make_unique<std::ostream>(buffer.get());
    }
    return *out;
}

// Null once commit() or fail() has closed the file, so the pointer must not be kept beyond them.
std::FILE* OutputFile::file() { return handle; }

// Closes and unlinks before throwing, and resets both members so that the destructor does not
// repeat either step. The cause comes in as an argument because these calls may change errno.
void OutputFile::fail(const std::string& what, int error)
{
    if (handle != nullptr) {
        std::fclose(handle);
        handle = nullptr;
    }
    if (!temporary.empty()) {
        ::unlink(temporary.c_str());
        temporary.clear();
    }
    throw std::runtime_error(what + target.string() + " (" + std::strerror(error) + ")");
}

// Sees only errors met by the stream's Buffer; those of direct writes to the C file come to light
// through ferror in commit().
void OutputFile::throwIfWriteFailed() const
{
    if (buffer && buffer->error != 0)
        const_cast<OutputFile*>(this)->fail("unable to write file ", buffer->error);
}

void OutputFile::commit()
{
    if (committed)
        return;
    if (out)
        out->flush();
    throwIfWriteFailed();
    errno = 0;
    // A full disk often shows only when the last buffer goes out.
    const bool flushed = std::fflush(handle) == 0 && std::ferror(handle) == 0;
    // Saved before fclose can overwrite errno. If an earlier write set the error flag but fflush
    // succeeds, errno is still 0 and EIO stands in.
    int error = errno != 0 ? errno : EIO;
    // fclose ends the handle's life even when it fails, so the member is cleared first and fail()
    // cannot close it twice.
    std::FILE* file = handle;
    handle = nullptr;
    errno = 0;
    const bool closed = std::fclose(file) == 0;
    // A close error counts only when the flush succeeded; otherwise the earlier cause is reported.
    if (!closed && flushed)
        error = errno != 0 ? errno : EIO;
    if (!flushed || !closed)
        fail("unable to write file ", error);
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        fail("unable to write file ", errno);
    committed = true;
}

void writeOutputFile(const fs::path& target, const std::function<void(std::ostream&)>& write)
{
    OutputFile file(target);
    try {
        write(file.stream());
    } catch (...) {
        // A writer's complaint about a short write is the system's refusal seen from inside.
        file.stream().flush();
        file.throwIfWriteFailed();
        throw;
    }
    // Reached only when the writer returned normally; after an exception the destructor drops the
    // temporary file.
    file.commit();
}

void removeStoredFiles(const fs::path& directory, const std::string& stem, const std::string& extension)
{
    // Errors end the cleanup quietly, and a link in place of the directory is not entered.
    boost::system::error_code ec;
    if (!fs::is_directory(fs::symlink_status(directory, ec)))
        return;
    const std::string prefix = stem + "_";
    // The length test leaves at least one character for the number: with stem "sol" and extension
    // ".bin", "sol_12.bin" matches, while "sol_.bin" and "sol_1a.bin" do not.
    const auto stored = [&](const std::string& name) {
        if (name.size() <= prefix.size() + extension.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
            return false;
        const std::string number = name.substr(prefix.size(), name.size() - prefix.size() - extension.size());
        return number.find_first_not_of("0123456789") == std::string::npos;
    };
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        bool remove = stored(name);
        // ".<stored name>.<pid>.<n>.tmp" of a write that never finished
        if (!remove && name.size() > 5 && name[0] == '.' && name.compare(name.size() - 4, 4, ".tmp") == 0) {
            // In ".sol_12.bin.4711.0.tmp" the text ".bin." starts at 7, so 10 characters from
            // position 1 give "sol_12.bin", which is then tested like a finished file.
            const std::size_t end = name.find(extension + ".", 1);
            remove = end != std::string::npos && stored(name.substr(1, end - 1 + extension.size()));
        }
        if (remove) {
            boost::system::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

namespace {

bool allDigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The pid of an OutputFile temporary ".<name>.<pid>.<n>.tmp", 0 for any other name.
long temporaryOwner(const std::string& name)
{
    const std::string tail = ".tmp";
    if (name.size() < 8 || name[0] != '.' || name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return 0;
    const std::string stem = name.substr(1, name.size() - 1 - tail.size());
    // Read from the right because the name may contain dots: "a.txt.4711.3" yields counter "3",
    // then pid "4711".
    const std::size_t counter = stem.rfind('.');
    if (counter == std::string::npos || counter == 0 || !allDigits(stem.substr(counter + 1)))
        return 0;
    const std::size_t pid = stem.rfind('.', counter - 1);
    // At most nine digits keep the value below 2^31, so neither stol nor the later cast to pid_t
    // overflows.
    if (pid == std::string::npos || pid == 0 || counter - pid - 1 > 9 || !allDigits(stem.substr(pid + 1, counter - pid - 1)))
        return 0;
    return std::stol(stem.substr(pid + 1, counter - pid - 1));
}

// "simulationInfo.<ext>.<8 hex digits>.tmp" of a run record write that never finished.
bool isRunRecordTemporary(const std::string& name)
{
    const std::string head = "simulationInfo.";
    const std::string tail = ".tmp";
    if (name.size() < head.size() + 9 + tail.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    // The nine characters before ".tmp" must be a dot and eight lower-case hex digits.
    const std::string unique = name.substr(name.size() - tail.size() - 9, 9);
    return unique[0] == '.' && unique.find_first_not_of("0123456789abcdef", 1) == std::string::npos;
}

int removeStaleIn(const fs::path& directory, bool runRecords)
{
    int removed = 0;
    boost::system::error_code ec;
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const long owner = temporaryOwner(name);
        // Signal 0 only asks whether the process exists. ESRCH alone proves it gone; EPERM means
        // it lives under another user, and its file stays.
        const bool stale = (owner > 0 && owner != ::getpid() && ::kill(static_cast<pid_t>(owner), 0) != 0 &&
                            errno == ESRCH) ||
                           (runRecords && isRunRecordTemporary(name));
        boost::system::error_code status;
        if (stale && fs::is_regular_file(fs::symlink_status(it->path(), status))) {
            boost::system::error_code ignored;
            removed += fs::remove(it->path(), ignored) ? 1 : 0;
        }
    }
    return removed;
}

} // namespace

int removeStaleTemporaries(const fs::path& outputDirectory)
{
    boost::system::error_code ec;
    if (!fs::is_directory(fs::symlink_status(outputDirectory, ec)))
        return 0;
    // Run record names carry no pid to check, so they are removed only here, where the caller's
    // directory lock vouches that no writer is active.
    int removed = removeStaleIn(outputDirectory, true);
    for (fs::directory_iterator it(outputDirectory, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        boost::system::error_code status;
        if (name.compare(0, 6, "sweep_") == 0 && allDigits(name.substr(6)) &&
            fs::is_directory(fs::symlink_status(it->path(), status)))
            removed += removeStaleIn(it->path(), false);
    }
    return removed;
}

DirectoryLock::DirectoryLock(const fs::path& directory)
{
    // A directory that cannot be opened cannot be written either: the first write reports it.
    fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // LOCK_NB makes a held lock fail at once instead of waiting for the other run to end.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return;
    const int error = errno;
    if (error == EWOULDBLOCK) {
        ::close(fd);
        fd = -1;
        throw std::runtime_error("output directory " + directory.string() + " is in use by another run");
    }
    // A file system without locks (some network mounts) runs unguarded rather than not at all.
}

DirectoryLock::~DirectoryLock()
{
    // Closing the descriptor releases the lock; O_CLOEXEC keeps programs started by the run from
    // holding it longer.
    if (fd >= 0)
        ::close(fd);
}
