#pragma once

#include <memory>

#include <boost/filesystem/path.hpp>

#include "core/Config.h"
#include "storage/Container.h"
#include "storage/Storage.h"

// The result storage of one task: the backend that producers store into and exporters read from.
class StorageManager {
public:
    StorageManager(const core::StorageType& storageType, const boost::filesystem::path& outputDirectory);
    virtual ~StorageManager();

    static std::shared_ptr<Storage<storage::Container>> createStorage(const core::StorageType& storageType,
                                                                      const boost::filesystem::path& directory);

    std::shared_ptr<Storage<storage::Container>> getStorage() const { return storage; }
    // Drops what the backend holds and removes every stored-result file in the storage directory.
    void emptyStorage();
    Query<storage::Container> querySolutions();
    Query<storage::Container> queryCharacterizations();

private:
    boost::filesystem::path directory;
    std::shared_ptr<Storage<storage::Container>> storage;
};
