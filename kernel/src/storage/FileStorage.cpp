/*
 * Stores each item as one binary archive and reads it back on query. storedFiles and index are
 * parallel lists: position k in both describes the same file, so they grow and shrink together.
 * store and the two queries hold the global serialization mutex from start to end, so readFiles
 * runs under its caller's lock and takes none itself. The destructor tries to remove the files, so
 * they are not meant to outlive the object.
 */
#include "storage/FileStorage.h"

#include <fstream>

#include <boost/filesystem/operations.hpp>
#include <boost/thread/lock_guard.hpp>
#include <cereal/archives/binary.hpp>

#include "core/FileSystemHelpers.h"
#include "core/GlobalLocks.h"
#include "core/logging/LogService.h"
#include "storage/Container.h"

namespace fs = boost::filesystem;

template <class T>
FileStorage<T>::FileStorage(const fs::path& directory) : directory(directory)
{
}

// Must not throw: every file that can go is removed, the others are logged.
template <class T>
FileStorage<T>::~FileStorage()
{
    for (const auto& path : storedFiles) {
        boost::system::error_code ec;
        fs::remove(path, ec);
        if (!ec)
            continue;
        try {
            logging::LogService::log("failed to remove stored result file " + path.string() + " (" + ec.message() +
                                     ")");
        } catch (...) {
        }
    }
}

template <class T>
fs::path FileStorage<T>::nextFilePath()
{
    // The counter starts at 1, so the names run storageObject_1.bin, storageObject_2.bin and so
    // on.
    fs::path path = directory / (fileNameStem + "_" + std::to_string(counter) + fileExtension);
    ++counter;
    return path;
}

template <class T>
void FileStorage<T>::store(const std::shared_ptr<T>& item)
{
    boost::lock_guard<boost::mutex> lock(globalLocks.serializationMutex);
    const fs::path path = nextFilePath();
    // Registered before the write, with written still false: if the write throws, the entry stays
    // and later queries try to read the file instead of skipping it.
    storedFiles.push_back(path);
    IndexEntry entry;
    entry.quantityType = item->quantityIdentifier.quantityType;
    index.push_back(entry);
    // Written beside and renamed into place: a failed write names the file and leaves no partial one.
    writeOutputFile(path, [&](std::ostream& stream) {
        cereal::BinaryOutputArchive archive(stream);
        archive(*item);
    });
    boost::system::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    // Without a known size the entry stays unwritten, and mustRead then selects the file for every
    // type.
    if (!ec) {
        index.back().size = size;
        index.back().written = true;
    }
}

template <class T>
void FileStorage<T>::clear()
{
    while (!storedFiles.empty()) {
        // The file goes before its two entries, so if remove throws, both lists still match and
        // name what is left.
        fs::remove(storedFiles.front());
        storedFiles.erase(storedFiles.begin());
        index.erase(index.begin());
    }
    counter = 1;
}

// A file is read when its content is wanted, or when it may no longer be what was written,
// so that a damaged storage fails the same way whatever the query.
template <class T>
bool FileStorage<T>::mustRead(std::size_t k, int32_t quantityType) const
{
    // With stored types 1, 2, 1 and a query for 1, positions 0 and 2 are read, and position 1 is
    // skipped as long as its file size is unchanged.
    const IndexEntry& entry = index[k];
    if (entry.quantityType == quantityType || !entry.written)
        return true;
    boost::system::error_code ec;
    const uintmax_t size = fs::file_size(storedFiles[k], ec);
    return ec || size != entry.size;
}

template <class T>
Query<T> FileStorage<T>::readFiles(const std::vector<std::size_t>& positions, bool all, int32_t quantityType)
{
    std::vector<std::shared_ptr<T>> results;
    results.reserve(positions.size());
    for (std::size_t k : positions) {
        std::ifstream stream(storedFiles[k].string(), std::ios::binary);
        auto item = std::make_shared<T>();
        cereal::BinaryInputArchive archive(stream);
        archive(*item);
        // mustRead also selects files of other types that may have changed, so the type is checked
        // again on the loaded item.
        if (all || item->quantityIdentifier.quantityType == quantityType)
            results.push_back(item);
    }
    return Query<T>(std::move(results));
}

template <class T>
Query<T> FileStorage<T>::queryAll()
{
    boost::lock_guard<boost::mutex> lock(globalLocks.serializationMutex);
    std::vector<std::size_t> positions(storedFiles.size());
    for (std::size_t k = 0; k < positions.size(); ++k)
        positions[k] = k;
    return readFiles(positions, true, 0);
}

template <class T>
Query<T> FileStorage<T>::queryByQuantityType(int32_t quantityType)
{
    boost::lock_guard<boost::mutex> lock(globalLocks.serializationMutex);
    std::vector<std::size_t> positions;
    for (std::size_t k = 0; k < storedFiles.size(); ++k)
        if (mustRead(k, quantityType))
            positions.push_back(k);
    return readFiles(positions, false, quantityType);
}

// The member definitions live in this source file, so another T needs its own instantiation here.
template class FileStorage<storage::Container>;
