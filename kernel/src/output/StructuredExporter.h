#pragma once

#include "output/Exporter.h"

namespace output {

// The global values of a task as one entry of the run information record.
class StructuredExporter : public Exporter {
public:
    StructuredExporter(const std::string& name, const std::set<int>& contentTypes,
                       const boost::filesystem::path& outputDirectory, SimulationInfo* simulationInfo);
    ~StructuredExporter() override;

protected:
    void exportMeshData(const ContainerQuery& query, fem::Discretization& discretization) override;
    void exportGlobalData(const ContainerQuery& query, fem::Discretization& discretization) override;
};

} // namespace output
