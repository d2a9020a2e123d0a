/*
 * Sets up the result storage of one task and answers queries by quantity type. The constructor
 * creates the storage directory under the output directory, whichever backend is chosen, then lets
 * createStorage pick the backend. The backend is shared: whoever got it from getStorage can keep
 * it alive beyond the manager, and a file backend's destructor, which removes its files, waits for
 * the last owner.
 */
#include "storage/StorageManager.h"

#include <stdexcept>
#include <string>

#include "core/FileSystemHelpers.h"
#include "storage/FileStorage.h"
#include "storage/MemoryStorage.h"

StorageManager::StorageManager(const core::StorageType& storageType, const boost::filesystem::path& outputDirectory)
{
    directory = outputDirectory / "storage";
    createOutputDirectory(directory);
    storage = createStorage(storageType, directory);
}

void StorageManager::emptyStorage()
{
    // The backend goes first, so it no longer lists files that the removal by name below deletes.
    storage->clear();
    // What a killed or interrupted run left behind would otherwise mix with this task's results.
    removeStoredFiles(directory, FileStorage<storage::Container>::fileNameStem,
                      FileStorage<storage::Container>::fileExtension);
}

StorageManager::~StorageManager() = default;

std::shared_ptr<Storage<storage::Container>> StorageManager::createStorage(const core::StorageType& storageType,
                                                                           const boost::filesystem::path& directory)
{
    switch (storageType) {
    case core::StorageType::memory: return std::make_shared<MemoryStorage<storage::Container>>();
    case core::StorageType::database: throw std::invalid_argument("database storage is not yet supported");
    case core::StorageType::file: return std::make_shared<FileStorage<storage::Container>>(directory);
    }
    // Reached only by a value that matches none of the cases, such as a number cast to
    // StorageType.
    throw std::invalid_argument("unsupported storage type (" + std::to_string(static_cast<int32_t>(storageType)) + ")");
}

Query<storage::Container> StorageManager::querySolutions()
{
    return storage->queryByQuantityType(storage::QUANTITY_SOLUTION);
}

Query<storage::Container> StorageManager::queryCharacterizations()
{
    return storage->queryByQuantityType(storage::QUANTITY_CHARACTERIZATION);
}
