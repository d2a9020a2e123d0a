#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "storage/Storage.h"

// Keeps every stored object as its own binary archive in one directory.
// An index of what each file holds lets quantity-type queries skip the files they do not need.
template <class T>
class FileStorage : public Storage<T> {
public:
    explicit FileStorage(const boost::filesystem::path& directory);
    ~FileStorage() override;

    void store(const std::shared_ptr<T>& item) override;
    void clear() override;
    Query<T> queryAll() override;
    Query<T> queryByQuantityType(int32_t quantityType) override;
    virtual boost::filesystem::path nextFilePath();

    const std::vector<boost::filesystem::path>& getStoredFiles() const { return storedFiles; }

    static inline const std::string fileNameStem = "storageObject";
    static inline const std::string fileExtension = ".bin";

private:
    struct IndexEntry {
        int32_t quantityType = 0;
        // Size after a complete write; 0 while the write has not finished.
        uintmax_t size = 0;
        bool written = false;
    };

    bool mustRead(std::size_t k, int32_t quantityType) const;
    Query<T> readFiles(const std::vector<std::size_t>& positions, bool all, int32_t quantityType);

    uint32_t counter = 1;
    boost::filesystem::path directory;
    std::vector<boost::filesystem::path> storedFiles;
    std::vector<IndexEntry> index;
};
