/*
 * Writes the global values of a task as a text table; mesh data is ignored. exportGlobalData opens
 * the file and runs two sections through writeSection, solutions first and characterizations
 * second. Each section filters its own copy of the query, splits it into groups and passes them to
 * writeGroups, which prints one header and one row per container. A runtime error on the way is
 * logged and thrown again with the export named in its text.
 */
#include "output/AsciiExporter.h"

#include <iomanip>
#include <stdexcept>

#include "core/FileSystemHelpers.h"
#include "core/GlobalDefinitions.h"
#include "core/logging/LogService.h"

namespace output {

namespace {
const char* const separatorLine = "#-------------------------------------------------------------------------------";
}

AsciiExporter::AsciiExporter(const std::string& name, const std::set<int>& contentTypes,
                             const boost::filesystem::path& outputDirectory, SimulationInfo* simulationInfo)
    : Exporter(name, contentTypes, outputDirectory, simulationInfo)
{
}

AsciiExporter::~AsciiExporter() = default;

void AsciiExporter::exportMeshData(const ContainerQuery&, fem::Discretization&) {}

// No values print nothing, which leaves the column blank; a single value prints bare, and several
// print as a tuple such as (1, 2, 3), so the tabs still separate whole columns.
void printContainerValues(std::ostream& out, const storage::Container& container)
{
    const auto& values = container.values;
    if (values.empty())
        return;
    if (values.size() == 1) {
        out << values.front();
        return;
    }
    out << "(";
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (k > 0)
            out << ", ";
        out << values[k];
    }
    out << ")";
}

void AsciiExporter::writeGroups(std::vector<ContainerQuery>& groups, std::ostream& out)
{
    for (ContainerQuery& group : groups) {
        // The sort comes before first is taken, so the header and the iteration comparison use the
        // container that ends up in the first row.
        group.sort(compareContainersByTime);
        const auto& results = group.results;
        // Each group must hold at least one container, since front() on an empty list is
        // undefined.
        const storage::Container& first = *results.front();
        // The iteration column appears only if some container differs from the first: iterations
        // 4, 4, 4 leave it out, while 4, 4, 5 add it to the header and to each row of this group.
        bool iterationColumn = false;
        for (const auto& c : results)
            if (c->iteration != first.iteration)
                iterationColumn = true;

        out << "# " << first.name << " (" << first.unitStr << ")\t"
            << "Timestep (s)\t";
        if (iterationColumn)
            out << "Iteration ()\t";
        out << "\n";
        for (const auto& c : results) {
            printContainerValues(out, *c);
            out << "\t" << c->timeStep << "\t";
            if (iterationColumn)
                out << c->iteration;
            out << "\n";
        }
        out << "\n";
    }
}

void AsciiExporter::writeSection(const ContainerQuery& containers, int32_t quantityType, const std::string& title,
                                 std::ostream& out)
{
    // filter narrows the query in place, so it works on a copy; the caller passes the same
    // containers on to the next section.
    ContainerQuery section(containers);
    section.filter(
        [quantityType](const ContainerPtr& c) { return c->quantityIdentifier.quantityType == quantityType; });
    // Returning before the title is printed keeps an empty section out of the file altogether.
    if (section.results.empty())
        return;
    std::vector<ContainerQuery> groups = groupByCharacterizationQuantity(section);
    out << "\n" << separatorLine << "\n" << title << "\n" << separatorLine << "\n";
    writeGroups(groups, out);
}

void AsciiExporter::writeSolutionSection(const ContainerQuery& containers, std::ostream& out)
{
    writeSection(containers, storage::QUANTITY_SOLUTION, "# Solution", out);
}

void AsciiExporter::writeCharacterizationSection(const ContainerQuery& containers, std::ostream& out)
{
    writeSection(containers, storage::QUANTITY_CHARACTERIZATION, "# Characterization", out);
}

void AsciiExporter::exportGlobalData(const ContainerQuery& query, fem::Discretization&)
{
    const ContainerQuery containers(query);
    if (containers.results.empty())
        return;
    const boost::filesystem::path file = outputDirectory / (name + "_" + globalDataName + textFileExtension);
    // The table must not go missing quietly: a file that cannot be made or written fully fails the export.
    // Other errors (memory) pass out as they are.
    const auto fail = [](const std::string& cause) {
        const std::string text = "failed to export ASCII file (" + cause + ")";
        logging::LogService::log(text);
        throw std::runtime_error(text);
    };
    try {
        writeOutputFile(file, [&](std::ostream& out) {
            // The last manipulator decides the notation: scientific replaces fixed, and the
            // precision then means six digits after the point, so 0.5 prints as 5.000000e-01.
            out << std::fixed << std::setprecision(6) << std::scientific;
            writeSolutionSection(containers, out);
            writeCharacterizationSection(containers, out);
        });
    } catch (const std::runtime_error& e) {
        fail(e.what());
    }
}

} // namespace output
