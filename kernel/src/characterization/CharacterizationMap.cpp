/*
 * Keeps a fixed table of the quantities that can be requested and allocates their results for each
 * step. The lookup functions read type and mesh from that table, and init() uses them to size one
 * zeroed result per requested property. clearResults() ends the step, after which init() has to
 * run again before results can be found.
 */
#include "characterization/CharacterizationMap.h"

#include <stdexcept>

#include "core/logging/LogService.h"
#include "fem/DiscretizationLayout.h"
#include "fem/Vocabulary.h"

namespace characterization {

using namespace fem;

namespace {

using Q = CharacterizationQuantity;

constexpr MeshIdentifier top = MeshIdentifier::TopElectrode;
constexpr MeshIdentifier bottom = MeshIdentifier::BottomElectrode;

// Every quantity that can be requested, once.
const QuantityRow quantityTable[] = {
    {Q::FluxCurrentTopElectrode, ELEMENT_VECTOR, top, true},
    {Q::FluxCurrentBottomElectrode, ELEMENT_VECTOR, bottom, true},
    {Q::SourceCurrentTopElectrode, ELEMENT_SET, top, true},
    {Q::SourceCurrentBottomElectrode, ELEMENT_SET, bottom, true},
    {Q::DissipationTopElectrode, ELEMENT_SET, top, true},
    {Q::DissipationBottomElectrode, ELEMENT_SET, bottom, true},
    {Q::DissipationSemiconductor, ELEMENT_SET, top, false},
    {Q::ElectrodeArea, ELEMENT_SET, top, false},
    {Q::SourcePower, ELEMENT_SET, top, true},
    {Q::TotalPower, ELEMENT_SET, top, true},
    {Q::BcElectricCurrentTopElectrode, BOUNDARY_ELEMENT_SET, top, true},
    {Q::BcElectricCurrentBottomElectrode, BOUNDARY_ELEMENT_SET, bottom, true},
    {Q::BcThermalFluxTopElectrode, BOUNDARY_ELEMENT_SET, top, true},
    {Q::BcThermalFluxBottomElectrode, BOUNDARY_ELEMENT_SET, bottom, true},
    {Q::Luminance, ELEMENT_SET, top, true},
};

} // namespace

// The pointer refers to the static table, so it stays valid and must not be freed.
const QuantityRow* findQuantityRow(CharacterizationQuantity quantity)
{
    for (const QuantityRow& row : quantityTable)
        if (row.quantity == quantity)
            return &row;
    return nullptr;
}

// An unknown quantity falls back to the top electrode here, whereas getMeshDataType() throws for
// it.
MeshIdentifier getCharacterizationMesh(CharacterizationQuantity quantity)
{
    const QuantityRow* row = findQuantityRow(quantity);
    return row ? row->mesh : MeshIdentifier::TopElectrode;
}

// A quantity can be computed on a mesh without naming it: ElectrodeArea lies on the top electrode
// mesh, yet its id is 0.
std::int32_t getCharacterizationContainerMeshId(CharacterizationQuantity quantity)
{
    const QuantityRow* row = findQuantityRow(quantity);
    return row && row->namesMesh ? static_cast<std::int32_t>(row->mesh) : 0;
}

CharacterizationMap::CharacterizationMap(const std::shared_ptr<DiscretizationLayout>& layout,
                                         const std::set<input::CharacterizationProperty>& properties)
    : layout(layout), properties(properties), results(std::make_shared<ResultMap>())
{
}

CharacterizationMap::~CharacterizationMap() = default;

MeshDataType CharacterizationMap::getMeshDataType(CharacterizationQuantity quantity) const
{
    const QuantityRow* row = findQuantityRow(quantity);
    if (row == nullptr)
        throw std::logic_error("there is no entry for the provided key");
    return row->type;
}

// A property whose quantity has no table row makes getMeshDataType() throw, which ends the loop
// before the remaining results are created.
void CharacterizationMap::init()
{
    for (const input::CharacterizationProperty& property : properties) {
        const auto quantity = static_cast<CharacterizationQuantity>(property.quantity);
        auto result = std::make_shared<CharacterizationResult>();
        const MeshDataType type = getMeshDataType(quantity);
        // Each result is sized by its own mesh: the two electrodes need not be meshed alike.
        // A bottom quantity of a run without bottom mesh gets no values; nothing computes it.
        const MeshIdentifier mesh = getCharacterizationMesh(quantity);
        const bool sized = mesh == MeshIdentifier::TopElectrode || layout->hasMesh(mesh);
        switch (type) {
        case DOF_SET: result->localValues->resize(sized ? layout->getNumberOfDofs(mesh) : 0); break;
        case ELEMENT_SET: result->localValues->resize(sized ? layout->getNumberOfElements(mesh) : 0); break;
        // Two components per element: a mesh of 100 elements needs 200 entries.
        case ELEMENT_VECTOR: result->localValues->resize(sized ? 2 * layout->getNumberOfElements(mesh) : 0); break;
        // Such quantities have no values per element; they keep an empty vector and use only the
        // total and the values per condition.
        case BOUNDARY_ELEMENT_SET: break;
        default: {
            const std::string message = "Error: Only MeshDataType DOF_SET, ELEMENT_SET, BOUNDARY_ELEMENT_SET and "
                                        "ELEMENT_VECTOR are valid! in CharacterizationMap::init()";
            logging::LogService::log(message);
            throw std::invalid_argument(message);
        }
        }
        // Eigen's resize leaves new entries uninitialised, so they have to be cleared before use.
        result->localValues->setZero();
        (*results)[quantity] = result;
    }
}

// Only this object's pointer is exchanged; the old map is freed once its last holder lets go.
void CharacterizationMap::clearResults() { results = std::make_shared<ResultMap>(); }

} // namespace characterization
