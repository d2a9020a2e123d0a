#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>

namespace salome {

// The nodes, elements and named groups of one .unv mesh file, with the groups
// split into node and element condition lists. Every label and tag is checked
// against the file's numbering on load, so the lists can be indexed by them.
class SalomeMeshData {
public:
    struct PointXyz {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
    };
    struct Node {
        unsigned label = 0;
        PointXyz point;
        std::size_t line = 0; // of the label line, for messages
    };
    struct Element {
        unsigned label = 0;
        unsigned feDescriptorId = 0;
        std::vector<unsigned> nodeLabels;
        std::size_t line = 0;
    };
    struct ConditionIdPair {
        unsigned entityTypeCode = 0;
        unsigned entityTag = 0;
        std::size_t line = 0;
    };
    struct Condition {
        unsigned groupNumber = 0;
        unsigned entityCount = 0;
        std::string name;
        std::vector<ConditionIdPair> entities;
        std::size_t line = 0;
    };
    struct ConditionList {
        int number = 0;
        std::string name;
        std::vector<int> labels; // 1-based, as in the file
    };

    static constexpr unsigned lineElementId = 11;
    static constexpr unsigned triangleElementId = 41;
    static constexpr unsigned quadrilateralElementId = 44;
    static constexpr unsigned nodeEntityCode = 7;
    static constexpr unsigned elementEntityCode = 8;

    // Opens, parses, checks and splits the file; every failure is an exception.
    explicit SalomeMeshData(const boost::filesystem::path& path);
    SalomeMeshData(const SalomeMeshData&) = default;
    SalomeMeshData& operator=(const SalomeMeshData&) = default;
    virtual ~SalomeMeshData() = default;

    void splitConditions();
    // Node list names, then element list names; duplicates kept.
    std::vector<std::string> getConditionNames() const;
    // The first node list of that name, else the first element list of that name.
    const ConditionList& getCondition(const std::string& name) const;

    // Look-ups by kind: a node list; an element list of line elements only
    // (boundary) or of surface elements only. Same refusal as getCondition.
    const ConditionList& getNodeCondition(const std::string& name) const;
    const ConditionList& getElementCondition(const std::string& name, bool boundary) const;

    // The line elements lead the element list; this many of them.
    std::size_t getNumberOfLineElements() const { return lineElementCount; }

    std::vector<Node> nodes;
    std::vector<Element> elements;
    std::vector<Condition> conditions;
    std::vector<ConditionList> nodeConditions;
    std::vector<ConditionList> elementConditions;

private:
    void checkNumbering(const std::string& fileName);

    std::size_t lineElementCount = 0;
};

// Nodes of an element of that FE descriptor id; 0 for an id the kernel cannot use.
std::size_t nodeCountOfElementType(unsigned feDescriptorId);

} // namespace salome
