#pragma once

#include <memory>

#include <boost/filesystem/path.hpp>

#include "core/Config.h"
#include "storage/Container.h"
#include "storage/Storage.h"

// The result storage of one task: the backend that producers store into and exporters read from.
class StorageManager {
public:
    StorageManager(const input::StorageType& storageType, const boost::filesystem::path& outputDirectory);
    virtual ~StorageManager();

    static std::shared_ptr<Storage<fem::Container>> createStorage(const input::StorageType& storageType,
                                                                  const boost::filesystem::path& directory);

    std::shared_ptr<Storage<fem::Container>> getStorage() const { return storage; }
    Query<fem::Container> querySolutions();
    Query<fem::Container> queryCharacterizations();

private:
    std::shared_ptr<Storage<fem::Container>> storage;
};
