#include "storage/StorageManager.h"

#include <stdexcept>
#include <string>

#include "core/FileSystemHelpers.h"
#include "storage/FileStorage.h"
#include "storage/MemoryStorage.h"

StorageManager::StorageManager(const input::StorageType& storageType, const boost::filesystem::path& outputDirectory)
{
    directory = outputDirectory / "storage";
    createOutputDirectory(directory);
    storage = createStorage(storageType, directory);
}

void StorageManager::emptyStorage()
{
    storage->clear();
    // What a killed or interrupted run left behind would otherwise mix with this task's results.
    removeStoredFiles(directory, FileStorage<fem::Container>::fileNameStem, FileStorage<fem::Container>::fileExtension);
}

StorageManager::~StorageManager() = default;

std::shared_ptr<Storage<fem::Container>> StorageManager::createStorage(const input::StorageType& storageType,
                                                                       const boost::filesystem::path& directory)
{
    switch (storageType) {
    case input::StorageType::memory: return std::make_shared<MemoryStorage<fem::Container>>();
    case input::StorageType::database: throw std::invalid_argument("database storage is not yet supported");
    case input::StorageType::file: return std::make_shared<FileStorage<fem::Container>>(directory);
    }
    throw std::invalid_argument("unsupported storage type (" + std::to_string(static_cast<int32_t>(storageType)) + ")");
}

Query<fem::Container> StorageManager::querySolutions() { return storage->queryByQuantityType(fem::QUANTITY_SOLUTION); }

Query<fem::Container> StorageManager::queryCharacterizations()
{
    return storage->queryByQuantityType(fem::QUANTITY_CHARACTERIZATION);
}
