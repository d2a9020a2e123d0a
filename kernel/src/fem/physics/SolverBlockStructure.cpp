/*
 * Turns a coupling method, given as a number, into the ordered list of solver blocks. The nested
 * vectors carry the meaning: fields in one block() call share a block, while separate push_back
 * calls make separate blocks. FullNewton thus gives one block with both potentials, and Piccard
 * two blocks with one potential each. The field constants above the function are the only building
 * material.
 */
#include "fem/physics/SolverBlockStructure.h"

#include <initializer_list>
#include <stdexcept>

#include "fem/Vocabulary.h"
#include "fem/physics/PhysicsType.h"
#include "input/Enumerations.h"

namespace fem {

namespace {

const BlockData topPotential{MeshIdentifier::TopElectrode, PdeType::ElectricTransfer, SolutionQuantity::Potential};
const BlockData bottomPotential{MeshIdentifier::BottomElectrode, PdeType::ElectricTransfer,
                                SolutionQuantity::Potential};
const BlockData topTemperature{MeshIdentifier::TopElectrode, PdeType::ThermalTransfer, SolutionQuantity::Temperature};
const BlockData bottomTemperature{MeshIdentifier::BottomElectrode, PdeType::ThermalTransfer,
                                  SolutionQuantity::Temperature};

// Wraps each field in a group of its own, in the order of the list: two fields give a block of two
// groups, not one group of two.
std::shared_ptr<SolverBlock> block(std::initializer_list<BlockData> fields)
{
    auto result = std::make_shared<SolverBlock>();
    for (const BlockData& field : fields)
        result->push_back(BlockDataGroup{field});
    return result;
}

} // namespace

SolverBlockStructurePtr makeSolverBlockStructure(const int& physicsProblem, const int& couplingMethod)
{
    if (physicsProblem != static_cast<int>(PhysicsType::ElectricTransfer))
        throw std::logic_error("unsupported physics problem");
    auto s = std::make_shared<SolverBlockStructure>();
    // The cast does not check the number; a value without a case of its own ends in default and
    // throws.
    switch (static_cast<input::CouplingMethod>(couplingMethod)) {
    // Without coupling only the top electrode is present; the bottom sheet has no block at all.
    case input::CouplingMethod::None: s->push_back(block({topPotential})); break;
    case input::CouplingMethod::Piccard:
        s->push_back(block({topPotential}));
        s->push_back(block({bottomPotential}));
        break;
    case input::CouplingMethod::FullNewton: s->push_back(block({topPotential, bottomPotential})); break;
    case input::CouplingMethod::SingleThermal: s->push_back(block({topPotential, topTemperature})); break;
    case input::CouplingMethod::PiccardThermal:
        s->push_back(block({topPotential, topTemperature}));
        s->push_back(block({bottomPotential, bottomTemperature}));
        break;
    case input::CouplingMethod::FullPiccardThermal:
        s->push_back(block({topPotential}));
        s->push_back(block({bottomPotential}));
        s->push_back(block({topTemperature}));
        s->push_back(block({bottomTemperature}));
        break;
    case input::CouplingMethod::FullNewtonThermal:
        s->push_back(block({topPotential, topTemperature, bottomPotential, bottomTemperature}));
        break;
    // Grouped by quantity, potentials before temperatures, whereas PiccardThermal groups the same
    // four fields by electrode.
    case input::CouplingMethod::FullNewtonThermalL:
        s->push_back(block({topPotential, bottomPotential}));
        s->push_back(block({topTemperature, bottomTemperature}));
        break;
    default: throw std::logic_error("unsupported coupling method");
    }
    return s;
}

} // namespace fem
