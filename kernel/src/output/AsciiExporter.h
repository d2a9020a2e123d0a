/*
 * Declares the exporter that acts on global data only. Its two section writers differ just in the
 * quantity type and title they hand to writeSection, and both end in writeGroups.
 */
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "output/Exporter.h"

namespace output {

// The global values of a task as one tab-separated table, "<name>_globaldata.txt".
class AsciiExporter : public Exporter {
public:
    AsciiExporter(const std::string& name, const std::set<int>& contentTypes,
                  const boost::filesystem::path& outputDirectory, SimulationInfo* simulationInfo);
    ~AsciiExporter() override;

protected:
    void exportMeshData(const ContainerQuery& query, fem::Discretization& discretization) override;
    void exportGlobalData(const ContainerQuery& query, fem::Discretization& discretization) override;

    void writeSolutionSection(const ContainerQuery& containers, std::ostream& out);
    void writeCharacterizationSection(const ContainerQuery& containers, std::ostream& out);
    // Takes the groups by non-const reference because it sorts each of them by time in place.
    void writeGroups(std::vector<ContainerQuery>& groups, std::ostream& out);

private:
    void writeSection(const ContainerQuery& containers, int32_t quantityType, const std::string& title,
                      std::ostream& out);
};

// Prints the values of one container as a single table cell, without a tab or line break.
void printContainerValues(std::ostream& out, const storage::Container& container);

} // namespace output
