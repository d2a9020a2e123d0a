/*
 * Reads a .unv mesh file into lists of nodes, elements and named groups and refuses data that
 * later code could not index by. The constructor does all of it in a fixed order: check the file,
 * parse it with UnvGrammar, check the numbering, then split the groups into node groups and
 * element groups. After that the object only answers look-ups by group name, which throw when
 * there is no match. The count of leading line elements, found during the numbering check, later
 * tells boundary groups from surface groups.
 */
#include "salome/SalomeMeshData.h"

#include <algorithm>
#include <fstream>
#include <ios>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <boost/filesystem/operations.hpp>

#include "salome/UnvGrammar.h"

namespace salome {

namespace {

[[noreturn]] void refuse(const std::string& fileName, std::size_t line, const std::string& what)
{
    throw std::runtime_error("invalid salome .unv file (" + fileName + "), line " + std::to_string(line) + ": " + what);
}

// For callers a wrong kind of group and a missing one look the same: both end here.
[[noreturn]] void noCondition(const std::string& name)
{
    throw std::invalid_argument("mesh has no condition with name '" + name + "'");
}

} // namespace

// Returns 0 for an unknown type, which checkNumbering and SalomeMeshBinder::createElement both
// treat as unsupported. A type added here needs a case in createElement's switch too.
std::size_t nodeCountOfElementType(unsigned feDescriptorId)
{
    switch (feDescriptorId) {
    case SalomeMeshData::lineElementId: return 2;
    case SalomeMeshData::triangleElementId: return 3;
    case SalomeMeshData::quadrilateralElementId: return 4;
    default: return 0;
    }
}

SalomeMeshData::SalomeMeshData(const boost::filesystem::path& path)
{
    const std::string fileName = path.filename().string();
    // A FIFO would block the run and a device never end: only a regular file is read.
    boost::system::error_code error;
    // This overload reports errors through the code and does not throw. A missing file therefore
    // passes the check below and is reported by the failed open.
    const boost::filesystem::file_status status = boost::filesystem::status(path, error);
    if (boost::filesystem::exists(status) && !boost::filesystem::is_regular_file(status)) {
        throw std::ios_base::failure("salome .unv file (" + fileName + ") is not a regular file",
                                     std::make_error_code(std::io_errc::stream));
    }
    std::ifstream in(path.string());
    if (!in.is_open() || !in.good()) {
        throw std::ios_base::failure("failed to open salome .unv file (" + fileName + ")",
                                     std::make_error_code(std::io_errc::stream));
    }

    // A stream can be read only once, but the parser must be able to go back when an alternative
    // fails. multi_pass keeps the characters read so that it can.
    UnvIterator first(boost::spirit::make_default_multi_pass(std::istreambuf_iterator<char>(in)));
    const UnvIterator last(boost::spirit::make_default_multi_pass(std::istreambuf_iterator<char>()));
    UnvGrammar grammar;
    UnvGrammar::Result result;
    bool matched = false;
    try {
        // The blank skipper drops spaces and tabs but not line ends, so the grammar still sees
        // where a line stops.
        matched = boost::spirit::qi::phrase_parse(first, last, grammar, boost::spirit::ascii::blank, result);
    } catch (const boost::spirit::qi::expectation_failure<UnvIterator>& e) {
        // e.first is the position where the expected input was missing, from which the line number
        // is found. A plain mismatch has no such position, so the message for it below names only
        // the file.
        throw std::runtime_error("failed to parse .unv file - error on line " +
                                 std::to_string(UnvGrammar::lineOf(e.first)));
    }
    if (!matched) {
        throw std::runtime_error("failed to parse salome .unv file (" + fileName + ")");
    }
    nodes = std::move(result.nodes);
    elements = std::move(result.elements);
    conditions = std::move(result.groups);

    // Has to run before splitConditions, which keeps neither the line numbers needed for the
    // messages nor the unsigned tags, and which reads the type codes of the same groups.
    checkNumbering(fileName);
    splitConditions();
}

// Labels and tags become list positions later; none may point outside its list.
void SalomeMeshData::checkNumbering(const std::string& fileName)
{
    // Labels must be 1, 2, 3 and so on in file order. For 1, 2, 4 the third node is refused with
    // "node label 4, expected 3".
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].label != i + 1) {
            refuse(fileName, nodes[i].line,
                   "node label " + std::to_string(nodes[i].label) + ", expected " + std::to_string(i + 1));
        }
    }

    // Counts the run of line elements at the start of the list. For line, line, triangle, line the
    // count is 2, and the fourth element is refused below because it lies past that run.
    lineElementCount = 0;
    while (lineElementCount < elements.size() && elements[lineElementCount].feDescriptorId == lineElementId) {
        ++lineElementCount;
    }
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Element& element = elements[i];
        const std::string label = std::to_string(element.label);
        if (element.label != i + 1) {
            refuse(fileName, element.line, "element label " + label + ", expected " + std::to_string(i + 1));
        }
        const std::size_t expected = nodeCountOfElementType(element.feDescriptorId);
        // Checked before the node count is compared, since 0 stands for an unknown type and not
        // for a number of nodes.
        if (expected == 0) {
            throw std::logic_error("unsupported salome element type (" + std::to_string(element.feDescriptorId) +
                                   "): element " + label + ", line " + std::to_string(element.line) +
                                   " of salome .unv file (" + fileName + ")");
        }
        if (i >= lineElementCount && element.feDescriptorId == lineElementId) {
            refuse(fileName, element.line, "line element " + label + " follows the surface elements");
        }
        if (element.nodeLabels.size() != expected) {
            refuse(fileName, element.line,
                   "element " + label + " of type " + std::to_string(element.feDescriptorId) + " has " +
                       std::to_string(element.nodeLabels.size()) + " nodes, its type takes " +
                       std::to_string(expected));
        }
        for (const unsigned node : element.nodeLabels) {
            if (node < 1 || node > nodes.size()) {
                refuse(fileName, element.line,
                       "element " + label + " refers to node " + std::to_string(node) + ", the file has " +
                           std::to_string(nodes.size()) + " nodes");
            }
        }
    }

    for (const Condition& group : conditions) {
        if (group.entities.empty()) {
            continue;
        }
        // The first entry's code decides the kind of the whole group, here and in splitConditions
        // alike, so tags are checked against the list they will later index.
        const unsigned code = group.entities.front().entityTypeCode;
        if (code != nodeEntityCode && code != elementEntityCode) {
            continue; // refused by splitConditions
        }
        const bool ofNodes = code == nodeEntityCode;
        // In a file with 8 nodes and 5 elements, tag 8 is valid in a node group, but tag 6 is
        // refused in an element group.
        const std::size_t count = ofNodes ? nodes.size() : elements.size();
        const char* kind = ofNodes ? "node" : "element";
        for (const ConditionIdPair& entry : group.entities) {
            if (entry.entityTag < 1 || entry.entityTag > count) {
                refuse(fileName, entry.line,
                       "group '" + group.name + "' refers to " + kind + " " + std::to_string(entry.entityTag) +
                           ", the file has " + std::to_string(count) + " " + kind + "s");
            }
        }
    }
}

void SalomeMeshData::splitConditions()
{
    nodeConditions.clear();
    elementConditions.clear();
    for (const Condition& group : conditions) {
        // An empty group has no first entry to take a kind from. Leaving it out also keeps the
        // stored lists non-empty, which getElementCondition needs: a test on all labels would be
        // true for an empty list.
        if (group.entities.empty()) {
            continue;
        }
        const unsigned code = group.entities.front().entityTypeCode;
        if (code != nodeEntityCode && code != elementEntityCode) {
            throw std::logic_error("unsupported .unv condition list type '" + std::to_string(code) + "'");
        }
        ConditionList list;
        list.number = static_cast<int>(group.groupNumber);
        list.name = group.name;
        for (const ConditionIdPair& entry : group.entities) {
            list.labels.push_back(static_cast<int>(entry.entityTag));
        }
        (code == nodeEntityCode ? nodeConditions : elementConditions).push_back(std::move(list));
    }
}

std::vector<std::string> SalomeMeshData::getConditionNames() const
{
    std::vector<std::string> names;
    // Node groups come first, each kind in file order. A name used by a node group and an element
    // group appears twice, and the name of an empty group is absent.
    for (const auto* lists : {&nodeConditions, &elementConditions}) {
        for (const ConditionList& list : *lists) {
            names.push_back(list.name);
        }
    }
    return names;
}

const SalomeMeshData::ConditionList& SalomeMeshData::getCondition(const std::string& name) const
{
    // With equal names the node group wins, and within one kind the group that comes first in the
    // file.
    for (const auto* lists : {&nodeConditions, &elementConditions}) {
        for (const ConditionList& list : *lists) {
            if (list.name == name) {
                return list;
            }
        }
    }
    noCondition(name);
}

const SalomeMeshData::ConditionList& SalomeMeshData::getNodeCondition(const std::string& name) const
{
    for (const ConditionList& list : nodeConditions) {
        if (list.name == name) {
            return list;
        }
    }
    noCondition(name);
}

// Line elements hold labels 1 to lineElementCount, so a label alone tells the kind. With 10 line
// elements, a group of 3 and 10 is a boundary group and one of 11 and 12 is not; a group of 10 and
// 11 matches neither request.
const SalomeMeshData::ConditionList& SalomeMeshData::getElementCondition(const std::string& name, bool boundary) const
{
    const auto lines = static_cast<int>(lineElementCount);
    for (const ConditionList& list : elementConditions) {
        if (list.name != name) {
            continue;
        }
        const bool ofKind = std::all_of(list.labels.begin(), list.labels.end(),
                                        [&](int label) { return (label <= lines) == boundary; });
        // A group of the wrong kind does not end the search, so a line group and a surface group
        // may share a name and each is found by its own kind.
        if (ofKind) {
            return list;
        }
    }
    noCondition(name);
}

} // namespace salome
