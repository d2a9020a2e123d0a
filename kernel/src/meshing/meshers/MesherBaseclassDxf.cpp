// DXF import of the mesher base class.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/exception/errinfo_file_name.hpp>
#include <boost/exception/get_error_info.hpp>
#include <boost/filesystem/operations.hpp>
#include <dime/Input.h>
#include <dime/Model.h>
#include <dime/entities/Block.h>
#include <dime/entities/Insert.h>
#include <dime/sections/BlocksSection.h>
#include <dime/sections/EntitiesSection.h>

#include "core/VANTOException.h"
#include "input/FileStreamInput.h"
#include "meshing/dxf/GeometryDxfExport.h"
#include "meshing/dxf/GeometryModel.h"
#include "meshing/geometry/GeometryError.h"
#include "meshing/meshers/MesherBaseclass.h"

namespace meshing {

namespace {

// Lets unique_ptr close the file on every way out of readDxf, including a throw. unique_ptr does
// not call it for a null handle.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string trimmed(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    // The cast matters: std::isspace is undefined for negative char values, which bytes above 127
    // can be. Text made of blanks alone becomes empty.
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    return text.substr(begin, end - begin);
}

// Trimming comes first, so that outer blanks vanish instead of turning into underscores.
std::string cleanName(const std::string& raw)
{
    std::string name = trimmed(raw);
    for (char& c : name) {
        // As signed char, bytes above 127 are negative, so they are replaced along with blanks and
        // control characters. Each byte counts: a two-byte UTF-8 letter becomes two underscores.
        if (static_cast<signed char>(c) <= 32) {
            c = '_';
        }
    }
    return name;
}

// Only the name is converted to upper case, so the prefix must be passed in upper case to match at
// all.
bool hasPrefixIgnoringCase(const std::string& name, const std::string& prefix)
{
    if (name.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(name[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

// A block that inserts itself, directly or through others, would make the library's
// insert expansion recurse without end; so would a very deep chain of inserts exhaust the
// stack. Blocks may stand in the BLOCKS section or anywhere among the entities, and a block
// entity inside a block is expanded like an insert: every block definition is a start.
constexpr std::size_t maxInsertDepth = 64;

// Gives the block whose contents an entity stands for, or nullptr when there is nothing to descend
// into. It accepts nullptr itself.
dimeBlock* expandedBlock(dimeEntity* entity)
{
    if (entity == nullptr) {
        return nullptr;
    }
    if (entity->typeId() == dimeBase::dimeInsertType) {
        return static_cast<dimeInsert*>(entity)->getBlock();
    }
    if (entity->typeId() == dimeBase::dimeBlockType) {
        return static_cast<dimeBlock*>(entity);
    }
    return nullptr;
}

// Depth-first walk over the blocks, with an explicit stack so that the check does not itself
// recurse on deep input. Must run after the drawing is read and before its entities are traversed.
bool blocksInsertThemselves(dimeModel& model)
{
    std::vector<dimeBlock*> roots;
    // A section that is not there gives a null pointer here and simply adds no starts.
    if (auto* blocks = dynamic_cast<dimeBlocksSection*>(model.findSection("BLOCKS"))) {
        for (int b = 0; b < blocks->getNumBlocks(); ++b) {
            roots.push_back(blocks->getBlock(b));
        }
    }
    if (auto* entities = dynamic_cast<dimeEntitiesSection*>(model.findSection("ENTITIES"))) {
        for (int e = 0; e < entities->getNumEntities(); ++e) {
            roots.push_back(expandedBlock(entities->getEntity(e)));
        }
    }
    std::unordered_map<dimeBlock*, int> state; // 1 on the path, 2 done
    std::vector<std::pair<dimeBlock*, int>> stack;
    for (dimeBlock* root : roots) {
        // A block finished from an earlier start needs no second walk. state[root] creates an
        // entry of 0, meaning not yet seen.
        if (root == nullptr || state[root] == 2) {
            continue;
        }
        stack.emplace_back(root, 0);
        state[root] = 1;
        while (!stack.empty()) {
            auto& [block, next] = stack.back();
            if (next >= block->getNumEntities()) {
                // block refers into the stack entry, so the state must be set before the entry is
                // popped.
                state[block] = 2;
                stack.pop_back();
                continue;
            }
            // next is advanced in place before anything is pushed: emplace_back may move the
            // stack's storage and leave both references dangling.
            dimeBlock* target = expandedBlock(block->getEntity(next++));
            if (target == nullptr) {
                continue;
            }
            const int mark = state[target];
            // Meeting a block that is still on the path closes a cycle: with A inserting B and B
            // inserting A, the walk finds A marked 1 while looking at B. A path of 64 blocks that
            // leads to one more is refused in the same way.
            if (mark == 1 || stack.size() >= maxInsertDepth) {
                return true;
            }
            // A finished block is not entered again, so one inserted many times is walked only
            // once.
            if (mark == 0) {
                state[target] = 1;
                stack.emplace_back(target, 0);
            }
        }
    }
    return false;
}

// Compares only the text of the sentinel, without the terminating zero; a shorter file is not
// binary. The rewind leaves the file at its start for the next reader.
bool isBinaryDrawing(std::FILE* file)
{
    static const char sentinel[] = "AutoCAD Binary DXF";
    char head[sizeof(sentinel) - 1] = {};
    const std::size_t got = std::fread(head, 1, sizeof(head), file);
    std::rewind(file);
    return got == sizeof(head) && std::memcmp(head, sentinel, sizeof(head)) == 0;
}

// The library asserts (and so aborts the process) on a binary drawing whose
// first group code is not 0 or that ends inside its sentinel; such a file is
// refused as unreadable before the library sees it.
bool binaryStartIsBroken(std::FILE* file)
{
    static const char sentinel[] = "AutoCAD Binary DXF";
    constexpr std::size_t sentinelLength = sizeof(sentinel) - 1;
    constexpr std::size_t firstCodePosition = 22;
    unsigned char head[firstCodePosition + 1] = {};
    const std::size_t got = std::fread(head, 1, sizeof(head), file);
    std::rewind(file);
    if (got < sentinelLength || std::memcmp(head, sentinel, sentinelLength) != 0) {
        return false;
    }
    // A text drawing has already returned false. What remains is binary and must hold at least 23
    // bytes, with a zero at offset 22.
    return got <= firstCodePosition || head[firstCodePosition] != 0;
}

// The library crashes on some malformed text drawings, among them one that ends inside a
// section or whose group code 0 names nothing. Such a file is refused as unreadable before the
// library sees it. Returns the 1-based line of the first structural fault, or 0 for none.
int textStructureFault(std::FILE* file)
{
    // The whole file is held in memory, which relies on the size limit readDxf applies first.
    std::string text;
    char buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof(buffer), file)) > 0;) {
        text.append(buffer, got);
    }
    std::rewind(file);

    // Accepts an optional sign and one to six digits. The digit limit keeps the value within
    // 999999, so the std::stoi below can neither overflow nor throw.
    auto isGroupCode = [](const std::string& code) {
        std::size_t i = (!code.empty() && (code[0] == '-' || code[0] == '+')) ? 1 : 0;
        if (i == code.size() || code.size() - i > 6) {
            return false;
        }
        for (; i < code.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(code[i]))) {
                return false;
            }
        }
        return true;
    };

    std::size_t position = 0;
    int lineNumber = 0;
    // Splits at the line feed only; a carriage return stays in the line and is removed by trimmed.
    // A final line feed does not produce an extra empty line.
    auto nextLine = [&](std::string& line) {
        if (position >= text.size()) {
            return false;
        }
        std::size_t end = text.find('\n', position);
        if (end == std::string::npos) {
            end = text.size();
        }
        line = text.substr(position, end - position);
        position = end + 1;
        ++lineNumber;
        return true;
    };

    bool inSection = false;
    int openBlocks = 0; // the library leaks what it read of a block that never ends
    std::string code;
    std::string value;
    // A drawing is a sequence of line pairs, group code then value, and structure shows only in
    // pairs with code 0. A fault found in the value is still reported at the line of its code.
    while (nextLine(code)) {
        const int codeLine = lineNumber;
        code = trimmed(code);
        if (!isGroupCode(code) || !nextLine(value)) {
            return codeLine;
        }
        if (std::stoi(code) != 0) {
            continue;
        }
        const std::string name = trimmed(value);
        if (name.empty()) {
            return codeLine;
        }
        if (name == "SECTION") {
            if (inSection) {
                return codeLine;
            }
            inSection = true;
        } else if (name == "ENDSEC") {
            // A section must not end while a block is open. This also means openBlocks is zero
            // whenever a new section starts.
            if (!inSection || openBlocks > 0) {
                return codeLine;
            }
            inSection = false;
        } else if (name == "BLOCK" && inSection) {
            ++openBlocks;
        } else if (name == "ENDBLK" && inSection) {
            // An ENDBLK without a BLOCK is tolerated and must not push the count below zero, where
            // it would hide a later open block.
            openBlocks = openBlocks > 0 ? openBlocks - 1 : 0;
        } else if (name == "EOF") {
            // Reading stops at EOF, so whatever follows it is not checked.
            return inSection ? codeLine : 0;
        } else if (!inSection) {
            // Outside a section only SECTION and EOF may follow code 0; BLOCK and ENDBLK land here
            // as well.
            return codeLine;
        }
    }
    // The text ran out without EOF: the last line is reported, or 1 for an empty file, because 0
    // would mean no fault.
    return lineNumber > 0 ? lineNumber : 1;
}

} // namespace

void MesherBaseclass::importDxf(const boost::filesystem::path& drawing)
{
    try {
        readDxf(drawing);
    } catch (VANTOException& e) {
        // what went wrong is told together with the drawing it went wrong in
        if (boost::get_error_info<boost::errinfo_file_name>(e) == nullptr) {
            e << boost::errinfo_file_name(drawing.string());
        }
        throw;
    }
    // Set only after a successful read, so after a failed import later faults from buildGeometry
    // still carry the earlier path.
    drawing_ = drawing.string();
}

void MesherBaseclass::readDxf(const boost::filesystem::path& drawing)
{
    // A device would be read without end and a FIFO block the run: what exists must be a regular
    // file of bounded size (a missing one is the geometry error below).
    boost::system::error_code statusError;
    // The form with an error code does not throw. A path that cannot be found skips the check and
    // fails at fopen.
    if (boost::filesystem::exists(boost::filesystem::status(drawing, statusError))) {
        input::requireRegularFile(drawing);
    }
    const std::string path = drawing.string();
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        GeometryError(kFileError).fileName(path).raise();
    }
    // Both checks look at the raw file before the library does, and each rewinds it. The line
    // check applies to text only, since a binary drawing has no line pairs.
    if (binaryStartIsBroken(file.get())) {
        GeometryError(kDxfReadFailed).int1(22).raise();
    }
    if (!isBinaryDrawing(file.get())) {
        if (const int line = textStructureFault(file.get())) {
            GeometryError(kDxfReadFailed).int1(line).raise();
        }
    }
    GeometryModel model;
    {
        // Held for all work with the library. Being declared first, the lock is released last,
        // after dxf and input are destroyed; the results live on in model outside this scope.
        const std::lock_guard lock(dimeMutex());
        dimeInput input;
        if (!input.setFileHandle(file.get())) {
            GeometryError(kFileError).fileName(path).raise();
        }
        dimeModel dxf;
        if (!dxf.read(&input)) {
            GeometryError(kDxfReadFailed).int1(input.getFilePosition()).raise();
        }
        // Has to come before the traversal, which would otherwise follow a self-inserting block
        // without end.
        if (blocksInsertThemselves(dxf)) {
            GeometryError(kDxfTraversalFailed).raise();
        }
        if (!dxf.traverseEntities(&GeometryModel::visitEntity, &model, false, true, false)) {
            GeometryError(kDxfTraversalFailed).raise();
        }
    }
    file.reset();
    if (model.tooLarge()) {
        GeometryError(kDxfTraversalFailed).raise();
    }
    if (model.unsupported) {
        GeometryError(kUnsupportedEntities).unsupportedCounts(model.unsupportedCounts).raise();
    }

    // Cleaned once in place, so that groups and named vertices made from the same block agree on
    // its name.
    for (auto& name : model.blockNames) {
        name = cleanName(name);
    }

    // Duplicate lines: the first segment in order whose two points another segment also joins.
    {
        // All segments are counted before any is judged, with the two points in ascending order:
        // (2,5) and (5,2) share one key and give a count of 2.
        std::map<std::pair<int, int>, int> occurrences;
        for (const auto& segment : model.segments) {
            ++occurrences[std::minmax(segment[0], segment[1])];
        }
        for (const auto& segment : model.segments) {
            if (occurrences[std::minmax(segment[0], segment[1])] > 1) {
                const auto& first = model.points[segment[0]];
                const auto& second = model.points[segment[1]];
                GeometryError(kDuplicateLines)
                    .point1(first.first, first.second)
                    .point2(second.first, second.second)
                    .raise();
            }
        }
    }

    // The faults raised up to here leave the previous geometry untouched; from here on it is
    // replaced.
    geometry_.clear();
    geometry_.vertices.reserve(model.points.size());
    for (std::size_t i = 0; i < model.points.size(); ++i) {
        // The id equals the position, and the segments' point numbers are used unchanged as node
        // numbers. Edges below follow the same scheme, so a segment's position is also its edge's
        // position.
        geometry_.vertices.push_back({static_cast<int32_t>(i), model.points[i].first, model.points[i].second, 0.0});
    }
    geometry_.edges.reserve(model.segments.size());
    for (std::size_t i = 0; i < model.segments.size(); ++i) {
        const auto& segment = model.segments[i];
        if (segment[0] == segment[1]) {
            const auto& point = model.points[segment[0]];
            GeometryError(kZeroLengthLine).point1(point.first, point.second).raise();
        }
        geometry_.edges.push_back({static_cast<int32_t>(i), {segment[0], segment[1]}});
    }

    std::vector<std::vector<int32_t>> edgesOfBlock(model.blockNames.size());
    for (std::size_t i = 0; i < model.segments.size(); ++i) {
        // The third value is the position of the owning block. A segment with a value outside the
        // block list still becomes an edge but joins no group.
        const int block = model.segments[i][2];
        if (block >= 0 && block < static_cast<int>(edgesOfBlock.size())) {
            edgesOfBlock[block].push_back(static_cast<int32_t>(i));
        }
    }
    const std::string subdomainPrefix = "SUBDOMAIN_";
    for (std::size_t k = 0; k < model.blockNames.size(); ++k) {
        if (edgesOfBlock[k].empty()) {
            continue;
        }
        const std::string& name = model.blockNames[k];
        GeometryDefinition::GroupDef group;
        // A block named "Subdomain_Rotor" gives a type 1 group "Rotor": the prefix is matched in
        // any case, and the rest keeps its spelling. Other blocks keep their full name with type
        // 0. The group order set here decides the numbers in subdomainOrdinals.
        if (hasPrefixIgnoringCase(name, subdomainPrefix)) {
            group.type = 1;
            group.name = name.substr(subdomainPrefix.size());
        } else {
            group.type = 0;
            group.name = name;
        }
        group.edges = std::move(edgesOfBlock[k]);
        geometry_.groups.push_back(std::move(group));
    }

    const std::string insidePrefix = "INSIDE_SUBDOMAIN_";
    for (const auto& [x, y, block] : model.pointEntities) {
        // A point outside any listed block has no name to carry and is dropped.
        if (block < 0 || block >= static_cast<int>(model.blockNames.size())) {
            continue;
        }
        GeometryDefinition::NamedVertexDef named;
        named.name = model.blockNames[block];
        named.x = x;
        named.y = y;
        if (hasPrefixIgnoringCase(named.name, insidePrefix)) {
            named.type = 1;
            named.name = named.name.substr(insidePrefix.size());
            // A subdomain may be marked by a point alone. Its group is then added without edges,
            // so that subdomainOrdinals gives the name a number. The comparison respects case, and
            // a second point with the same name finds the group already there.
            const bool exists = std::any_of(geometry_.groups.begin(), geometry_.groups.end(),
                                            [&](const auto& g) { return g.type == 1 && g.name == named.name; });
            if (!exists) {
                geometry_.groups.push_back({named.name, 1, {}});
            }
        }
        geometry_.namedVertices.push_back(std::move(named));
    }
}

} // namespace meshing
