/*
 * Exercises the storage backends on real directories: file naming, queries by quantity type,
 * cleanup and failures. Records built by make are stored, then queried back, and the names helper
 * reduces a result to its ordered list of names. Several tests damage, remove or replace files
 * behind the storage's back to show which operations touch the disk and what they report. The
 * StorageManager tests add the layer above, which creates the storage subdirectory, picks a
 * backend and separates solutions from characterizations.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <boost/filesystem.hpp>
#include <cereal/details/helpers.hpp>

#include "../support/FileSizeLimit.h"
#include "../support/MessageOf.h"
#include "storage/FileStorage.h"
#include "storage/Container.h"
#include "storage/Query.h"
#include "storage/StorageManager.h"

namespace fs = boost::filesystem;

using ContainerPtr = std::shared_ptr<storage::Container>;
using ContainerQuery = Query<storage::Container>;

namespace {

// Gives each test its own fresh directory, so counters and leftover files cannot leak from one
// test to another.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / fs::unique_path("vanto-storage-%%%%-%%%%");
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        // The error_code overloads do not throw on file system errors, and owner rights are
        // restored first so that a directory with reduced permissions can still be emptied.
        boost::system::error_code ec;
        fs::permissions(dir, fs::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

// Type 1 is what the manager returns as a solution and type 2 as a characterization. The second
// and third identifier numbers are set only for the type that uses them.
ContainerPtr make(const std::string& name, int32_t type, double time = 0.0)
{
    auto c = std::make_shared<storage::Container>(
        name, storage::QuantityIdentifier(type, type == 1 ? 1 : 0, type == 2 ? 4 : 0), 1, 1, 1);
    c->timeStep = time;
    c->fieldValues = {1.0, 2.0};
    c->valuesPerSubdomain["electrode"] = 3.0;
    return c;
}

// Keeps the order of the results, so comparisons check the order as well as the content.
std::vector<std::string> names(const ContainerQuery& q)
{
    std::vector<std::string> out;
    for (const auto& c : q.results)
        out.push_back(c->name);
    return out;
}

} // namespace

using FileStorageTest = TempDir;
using StorageManagerTest = TempDir;

TEST_F(FileStorageTest, NamesFilesByCounterAndClearRestartsIt)
{
    FileStorage<storage::Container> storage(dir);
    // Ten records show that the counter goes into the name without padding: 1, 3, 10.
    for (int k = 1; k <= 10; ++k)
        storage.store(make("r" + std::to_string(k), 1));
    EXPECT_TRUE(fs::exists(dir / "storageObject_1.bin"));
    EXPECT_TRUE(fs::exists(dir / "storageObject_3.bin"));
    EXPECT_TRUE(fs::exists(dir / "storageObject_10.bin"));
    // The empty archive's 92 bytes, plus 2 for the name "r1", 16 for two field values, and 8 + 9 +
    // 8 for the map entry's key length, key and value.
    EXPECT_EQ(fs::file_size(dir / "storageObject_1.bin"), 92u + 2 + 16 + 8 + 9 + 8);
    storage.clear();
    EXPECT_FALSE(fs::exists(dir / "storageObject_1.bin"));
    EXPECT_FALSE(fs::exists(dir / "storageObject_10.bin"));
    EXPECT_TRUE(storage.queryAll().results.empty());
    storage.store(make("again", 2));
    EXPECT_TRUE(fs::exists(dir / "storageObject_1.bin"));
    EXPECT_EQ(names(storage.queryAll()), (std::vector<std::string>{"again"}));
}

TEST_F(FileStorageTest, QueriesGiveFreshCopiesInStoreOrder)
{
    FileStorage<storage::Container> storage(dir);
    auto a = make("a", 1, 1.0);
    storage.store(a);
    // The record was written out when it was stored, so a later change to the caller's object must
    // not reach it.
    a->name = "changed";
    storage.store(make("b", 2, 2.0));
    storage.store(make("c", 1, 3.0));
    ContainerQuery first = storage.queryAll();
    EXPECT_EQ(names(first), (std::vector<std::string>{"a", "b", "c"}));
    // Changing a query result must not affect the next query, which reads the record anew.
    first.results[0]->name = "x";
    EXPECT_EQ(storage.queryAll().results[0]->name, "a");
    EXPECT_EQ(storage.queryAll().results[1]->valuesPerSubdomain.at("electrode"), 3.0);
    EXPECT_EQ(names(storage.queryByQuantityType(1)), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(names(storage.queryByQuantityType(2)), (std::vector<std::string>{"b"}));
    EXPECT_TRUE(storage.queryByQuantityType(3).results.empty());
}

TEST_F(FileStorageTest, IndexSkipsFilesOfOtherTypes)
{
    FileStorage<storage::Container> storage(dir);
    storage.store(make("sol", 1));
    storage.store(make("chr", 2));
    // Same size, unreadable content: only a query that needs the file may notice.
    const fs::path second = dir / "storageObject_2.bin";
    const auto size = fs::file_size(second);
    {
        std::ofstream out(second.string(), std::ios::binary | std::ios::trunc);
        out << std::string(size, '\xff');
    }
    // The type is known without reading the file, so the damaged second record does not disturb a
    // query for type 1.
    EXPECT_EQ(names(storage.queryByQuantityType(1)), (std::vector<std::string>{"sol"}));
    EXPECT_ANY_THROW(storage.queryAll());
    EXPECT_ANY_THROW(storage.queryByQuantityType(2));
}

// Unlike damaged content, a missing file fails queries for either type, even the one that does not
// need it. The message is that of a read from an empty stream: 0 of the 4 version bytes.
TEST_F(FileStorageTest, MissingFileFailsEveryQuery)
{
    FileStorage<storage::Container> storage(dir);
    storage.store(make("sol", 1));
    storage.store(make("chr", 2));
    fs::remove(dir / "storageObject_2.bin");
    for (int32_t type : {1, 2}) {
        try {
            storage.queryByQuantityType(type);
            FAIL() << "query of type " << type << " should fail";
        } catch (const cereal::Exception& e) {
            EXPECT_STREQ(e.what(), "Failed to read 4 bytes from input stream! Read 0");
        }
    }
}

// The directory "gone" does not exist. The failed store still uses up number 1 and stays listed,
// so the next path is number 2 and later queries fail on the missing file.
TEST_F(FileStorageTest, UnwritableDirectoryFailsStoreButKeepsCounting)
{
    FileStorage<storage::Container> storage(dir / "gone");
    EXPECT_EQ(messageOf<std::runtime_error>([&] { storage.store(make("a", 1)); }),
              "unable to open file " + (dir / "gone" / "storageObject_1.bin").string() +
                  " (No such file or directory)");
    ASSERT_EQ(storage.getStoredFiles().size(), 1u);
    EXPECT_EQ(storage.nextFilePath(), dir / "gone" / "storageObject_2.bin");
    EXPECT_ANY_THROW(storage.queryByQuantityType(2));
}

TEST_F(FileStorageTest, FullDiskNamesTheFileAndLeavesNoPartialOne)
{
    FileStorage<storage::Container> storage(dir);
    {
        // The record takes 92 + 1 + 16 + 8 + 9 + 8 = 134 bytes and cannot be finished under this
        // limit. The scope lifts the limit again before the directory is checked, which must hold
        // no temporary file either.
        const FileSizeLimit limit(16);
        EXPECT_EQ(messageOf<std::runtime_error>([&] { storage.store(make("a", 1)); }),
                  "unable to write file " + (dir / "storageObject_1.bin").string() + " (File too large)");
    }
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(StorageManagerTest, EmptyingRemovesWhatAnEarlierRunLeftAndNothingElse)
{
    fs::create_directories(dir / "storage");
    // The first three names fit the storage's own patterns, a numbered record or a temporary file,
    // and must go. The others only resemble them or are unrelated and must stay.
    for (const std::string name : {"storageObject_1.bin", "storageObject_49000.bin", ".storageObject_7.bin.123.4.tmp",
                                   "notes.txt", "storageObject_x.bin", "storageObject_1.binx"})
        std::ofstream(dir / "storage" / name) << "x";
    StorageManager manager(core::StorageType::file, dir);
    manager.getStorage()->store(make("mine", 1));
    manager.emptyStorage();
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir / "storage"))
        left.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before comparing.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"notes.txt", "storageObject_1.binx", "storageObject_x.bin"}));
    EXPECT_TRUE(manager.getStorage()->queryAll().results.empty());
}

// The link itself is replaced by a real directory; its target must receive no files.
TEST_F(StorageManagerTest, LinkInPlaceOfTheStorageDirectoryIsReplaced)
{
    fs::create_directories(dir / "elsewhere");
    fs::create_symlink(dir / "elsewhere", dir / "storage");
    StorageManager manager(core::StorageType::file, dir);
    manager.getStorage()->store(make("mine", 1));
    EXPECT_FALSE(fs::is_symlink(dir / "storage"));
    EXPECT_TRUE(fs::exists(dir / "storage" / "storageObject_1.bin"));
    EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
}

TEST_F(FileStorageTest, DestructorRemovesFilesAndNeverThrows)
{
    {
        FileStorage<storage::Container> storage(dir);
        storage.store(make("a", 1));
        storage.store(make("b", 2));
    }
    EXPECT_FALSE(fs::exists(dir / "storageObject_1.bin"));
    EXPECT_FALSE(fs::exists(dir / "storageObject_2.bin"));
    EXPECT_TRUE(fs::exists(dir));

    // Held by a pointer so that the destructor can be run inside EXPECT_NO_THROW below.
    auto storage = std::make_unique<FileStorage<storage::Container>>(dir);
    storage->store(make("a", 1));
    // A non-empty directory in place of the file cannot be removed.
    fs::remove(dir / "storageObject_1.bin");
    // The inner directory makes the removal fail: clear reports that by throwing, while the
    // destructor must swallow it and still delete the second file.
    fs::create_directories(dir / "storageObject_1.bin" / "inner");
    EXPECT_THROW(storage->clear(), fs::filesystem_error);
    storage->store(make("b", 1));
    EXPECT_NO_THROW(storage.reset());
    EXPECT_FALSE(fs::exists(dir / "storageObject_2.bin"));
}

TEST_F(StorageManagerTest, BackendsByTypeAndQuantityQueries)
{
    for (auto type : {core::StorageType::memory, core::StorageType::file}) {
        // The enum value in the path keeps the two backends in separate directories.
        const fs::path out = dir / ("out" + std::to_string(static_cast<int>(type)));
        StorageManager manager(type, out);
        EXPECT_TRUE(fs::is_directory(out / "storage"));
        auto storage = manager.getStorage();
        storage->store(make("s1", 1));
        storage->store(make("c1", 2));
        // Types 0 and 3 are stored as well and must appear in neither query.
        storage->store(make("none", 0));
        storage->store(make("output", 3));
        storage->store(make("s2", 1));
        EXPECT_EQ(names(manager.querySolutions()), (std::vector<std::string>{"s1", "s2"}));
        EXPECT_EQ(names(manager.queryCharacterizations()), (std::vector<std::string>{"c1"}));
    }
    StorageManager onlyChar(core::StorageType::file, dir / "c");
    onlyChar.getStorage()->store(make("c", 2));
    // No match gives an empty result, not an error.
    EXPECT_TRUE(onlyChar.querySolutions().results.empty());
}

TEST_F(StorageManagerTest, UnsupportedTypesFailAfterCreatingTheDirectory)
{
    try {
        StorageManager manager(core::StorageType::database, dir / "db");
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "database storage is not yet supported");
    }
    EXPECT_TRUE(fs::is_directory(dir / "db" / "storage"));
    try {
        // The value 7 is cast in to reach the branch for unknown types, whose message carries the
        // number.
        StorageManager manager(static_cast<core::StorageType>(7), dir / "x");
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "unsupported storage type (7)");
    }
}
