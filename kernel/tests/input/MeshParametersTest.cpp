/*
 * Feeds mesh settings to validate() and compares the text of the error it raises with an expected
 * message. Small builders return a mesh or a boundary condition that is complete for its kind; a
 * table row takes one of them, alters a field or adds a condition, and states the message that
 * must follow. with() packs such a base and its alteration into the factory that the row stores,
 * and the parameterized test calls that factory and validates the result. Because one message
 * comes back per call, rows that break several things at once pin the order of the checks. A
 * separate test covers how setValueSI() fills in value and unit.
 */
#include "input/MeshParameters.h"
#include "model/Vocabulary.h"

#include "InputTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using input::MeshFormatType;
using model::PdeType;
using model::SolutionQuantity;

// Passed as the integer geomtype of the condition constructors. It stands for a geometry type that
// is present; the rows that need a missing one pass 0 instead.
constexpr int line = 2;
const PdeType electric = PdeType::ElectricTransfer;
const PdeType thermal = PdeType::ThermalTransfer;
const SolutionQuantity potential = SolutionQuantity::Potential;
const SolutionQuantity temperature = SolutionQuantity::Temperature;

// The base for most condition rows. It passes validation as it is, so an error in such a row comes
// from the row's own change. Gmsh is set because the priority checks of Dirichlet and Neumann
// conditions depend on that format.
input::MeshParameters generatedMesh()
{
    input::MeshParameters mesh;
    mesh.meshSource = input::MeshSource::Generate;
    mesh.meshFormatType = MeshFormatType::Gmsh;
    return mesh;
}

// Fills in both the path that Dxf needs and the parameter list that PredefinedGeom needs, so one
// builder serves both formats and a row can take away just the input under test. The mesh format
// type stays unset, which a geometry source is allowed to do.
input::MeshParameters geometryMesh(input::GeometryFormatType format)
{
    input::MeshParameters mesh;
    mesh.meshSource = input::MeshSource::Geometry;
    mesh.geometryFormatType = format;
    mesh.meshPath = L"layout.dxf";
    mesh.predefinedGeometryParameters = {"x1=1"};
    return mesh;
}

// Leaves meshSource at its default, Import. A UNV import passes without a tag mapping path,
// whereas a Gmsh import is refused without one, so this is the base for the rules that hold for
// UNV conditions.
input::MeshParameters unvMesh()
{
    input::MeshParameters mesh;
    mesh.meshFormatType = MeshFormatType::SalomeUnv;
    return mesh;
}

// A condition that passes with both Gmsh and UNV: the unit is needed by both, the priority by Gmsh
// and the geomtype by UNV. Rows blank one of these on their own copy, or pass geomtype 0 to drop
// the geometry.
input::DirichletConditionParameters dirichlet(int geomtype = line)
{
    input::DirichletConditionParameters d(geomtype, "contact", 1, electric, potential);
    d.unit = "V";
    d.priority = 1;
    return d;
}

// Takes values and unit first because most rows vary those; flux type, PDE type and quantity
// default to an electric flux per length. The arguments are not checked here, so an empty list or
// a unit that does not fit reaches validate() unchanged. Priority 1 satisfies the Gmsh check.
input::NeumannConditionParameters neumann(std::vector<double> values, std::string unit,
                                          input::RobinBCFluxType flux = input::RobinBCFluxType::FluxPerLength,
                                          PdeType pde = electric, SolutionQuantity quantity = potential)
{
    input::NeumannConditionParameters n(line, "inflow", 1, pde, quantity);
    n.values = std::move(values);
    n.unit = std::move(unit);
    n.fluxType = flux;
    n.priority = 1;
    return n;
}

// One row of the tables. The name becomes part of the test name, so it must be unique within its
// suite and hold only letters, digits and underscores.
struct MeshCase {
    const char* name;
    std::function<input::MeshParameters()> make;
    std::string message; // "" passes
};

class MeshValidation : public ::testing::TestWithParam<MeshCase> {};

TEST_P(MeshValidation, GivesItsMessage)
{
    // Held as const, so validate() has to work without altering the mesh. The comparison covers
    // the whole message, hence a change of wording, spacing or number format in the checks must be
    // repeated in the tables.
    const input::MeshParameters mesh = GetParam().make();
    EXPECT_EQ(inputtest::invalidArgumentOf([&] { mesh.validate(); }), GetParam().message);
}

// The base mesh is built while the table is being set up and kept by value in the returned
// closure; change runs only when the factory is called. F must accept an input::MeshParameters
// lvalue, and a generic lambda with auto& does.
template <typename F>
std::function<input::MeshParameters()> with(input::MeshParameters mesh, F change)
{
    // mutable is required because change writes to the captured copy. That copy keeps its changes
    // between calls: assigning hmax twice makes no difference, but a row that appends a condition
    // would hold two of them after a second call on the same closure.
    return [mesh, change]() mutable {
        change(mesh);
        return mesh;
    };
}

// Rows for source, format, mesh tool, size limits and length unit. Zero and negative limits are
// both refused. The NaN row demands a test in the manner of !(hmax > 0), since hmax <= 0 is false
// for NaN and would let it through. The geometry rows leave the format type unset and the
// generated row leaves the tag mapping unset, so requiring either for every source would break
// them.
INSTANTIATE_TEST_SUITE_P(
    Sources, MeshValidation,
    ::testing::Values(
        MeshCase{"generated", generatedMesh, ""},
        MeshCase{"gmsh_import_needs_tag_mapping",
                 [] {
                     auto m = generatedMesh();
                     // Changing only the source from Generate to Import makes the tag mapping file
                     // compulsory, because the format is Gmsh. The same mesh passes in the row
                     // above.
                     m.meshSource = input::MeshSource::Import;
                     return m;
                 },
                 "missing tag mapping file - required for gmsh mesh format"},
        MeshCase{"gmsh_import_with_tag_mapping",
                 [] {
                     auto m = generatedMesh();
                     m.meshSource = input::MeshSource::Import;
                     // The counterpart of the previous row: the one added path is enough to turn
                     // the refusal into a pass.
                     m.tagMappingPath = L"tags.txt";
                     return m;
                 },
                 ""},
        MeshCase{"unv_import_without_tag_mapping", unvMesh, ""},
        MeshCase{"import_without_format", [] { return input::MeshParameters(); }, "missing mesh format type (none)"},
        MeshCase{"dxf_geometry_without_format_type", [] { return geometryMesh(input::GeometryFormatType::Dxf); }, ""},
        MeshCase{"predefined_geometry", [] { return geometryMesh(input::GeometryFormatType::PredefinedGeom); }, ""},
        MeshCase{"geometry_format_none", [] { return geometryMesh(input::GeometryFormatType::None); },
                 "Unsupported geometry format"},
        MeshCase{"bamg", with(geometryMesh(input::GeometryFormatType::Dxf), [](auto& m) { m.meshTool = "bamg"; }), ""},
        MeshCase{"mesh_tool_is_case_sensitive",
                 with(geometryMesh(input::GeometryFormatType::Dxf), [](auto& m) { m.meshTool = "Netgen"; }),
                 "Netgen is unsupported mesh tool"},
        MeshCase{"dxf_without_path",
                 with(geometryMesh(input::GeometryFormatType::Dxf), [](auto& m) { m.meshPath.clear(); }),
                 "Missing DXF geometry file"},
        MeshCase{"predefined_without_parameters",
                 with(geometryMesh(input::GeometryFormatType::PredefinedGeom),
                      [](auto& m) { m.predefinedGeometryParameters.clear(); }),
                 "Missing parameters for predefined geometry"},
        MeshCase{"maxnodes_negative",
                 with(geometryMesh(input::GeometryFormatType::Dxf), [](auto& m) { m.maxnodes = -1; }),
                 "maxnodes must be positive (-1)"},
        MeshCase{"maxnodes_zero", with(geometryMesh(input::GeometryFormatType::Dxf), [](auto& m) { m.maxnodes = 0; }),
                 "maxnodes must be positive (0)"},
        MeshCase{"hmax_zero", with(geometryMesh(input::GeometryFormatType::Dxf), [](auto& m) { m.hmax = 0.0; }),
                 "hmax must be positive (0)"},
        MeshCase{"hmax_negative", with(geometryMesh(input::GeometryFormatType::Dxf), [](auto& m) { m.hmax = -1.0; }),
                 "hmax must be positive (-1)"},
        MeshCase{"hmax_nan",
                 with(geometryMesh(input::GeometryFormatType::Dxf),
                      [](auto& m) { m.hmax = std::numeric_limits<double>::quiet_NaN(); }),
                 "hmax must be positive (nan)"},
        MeshCase{"hmin_above_hmax",
                 with(geometryMesh(input::GeometryFormatType::Dxf),
                      [](auto& m) {
                          // Both limits are positive, so the separate hmax check has nothing to
                          // report and the comparison decides: 0.5 > 0.25 is refused. These
                          // numbers are exact in binary and print in the message as written.
                          m.hmin = 0.5;
                          m.hmax = 0.25;
                      }),
                 "hmin must not exceed hmax (hmin 0.5, hmax 0.25)"},
        MeshCase{"hmin_equal_to_hmax",
                 with(geometryMesh(input::GeometryFormatType::Dxf),
                      [](auto& m) {
                          // Equal limits mark the boundary of that comparison. It has to be
                          // strict, as 0.25 > 0.25 is false and the mesh passes.
                          m.hmin = 0.25;
                          m.hmax = 0.25;
                      }),
                 ""},
        MeshCase{"empty_length_unit", with(generatedMesh(), [](auto& m) { m.meshLengthUnit.clear(); }),
                 "missing mesh length unit information"},
        MeshCase{"unknown_length_unit", with(generatedMesh(), [](auto& m) { m.meshLengthUnit = "MM"; }),
                 "invalid mesh length unit 'MM' : invalid unit, can use: { cm m mm nm um }"},
        // conditions are checked before the length unit
        MeshCase{"conditions_before_length_unit",
                 with(generatedMesh(),
                      [](auto& m) {
                          // The row above shows that this unit alone is refused. Here it sits
                          // beside a faulty condition, and the condition's message has to win.
                          m.meshLengthUnit = "MM";
                          // The leading 0 leaves the output condition without a type, which the
                          // message prints as 'NONE'.
                          m.conditionParameters.output.emplace_back(0, "probe", 1, electric, potential);
                      }),
                 "missing type ('NONE') in output condition 'probe'"}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows for the condition lists. Their base meshes pass on their own, so the message must come from
// the condition that the row adds. They cover the fields common to all conditions first, then the
// rules of each kind, and end with the order in which the lists are visited.
INSTANTIATE_TEST_SUITE_P(
    Conditions, MeshValidation,
    ::testing::Values(
        MeshCase{"base_identifier",
                 with(generatedMesh(),
                      [](auto& m) { m.conditionParameters.robin.emplace_back(line, "", 1, electric, potential); }),
                 "missing condition identifier"},
        MeshCase{
            "base_pde_type",
            with(generatedMesh(),
                 [](auto& m) { m.conditionParameters.robin.emplace_back(line, "r", 1, PdeType::None, potential); }),
            "condition has PdeType 'NONE'"},
        MeshCase{"base_quantity",
                 with(generatedMesh(),
                      [](auto& m) {
                          // Identifier and PDE type are valid here, which leaves the quantity as
                          // the field to be refused. The two rows before do the same for the
                          // identifier and the PDE type.
                          m.conditionParameters.robin.emplace_back(line, "r", 1, electric, SolutionQuantity::None);
                      }),
                 "condition has SolutionQuantity 'NONE'"},
        MeshCase{"dirichlet_unit",
                 with(generatedMesh(),
                      [](auto& m) {
                          auto d = dirichlet();
                          // Starts from a complete condition and removes one field, so no other
                          // missing input can account for the message.
                          d.unit.clear();
                          m.conditionParameters.dirichlet.push_back(d);
                      }),
                 "missing unit string for dirichlet condition 'contact'"},
        MeshCase{"dirichlet_gmsh_priority",
                 with(generatedMesh(),
                      [](auto& m) {
                          auto d = dirichlet();
                          // Priority 0 counts as not given. The number in the expected text is
                          // this value.
                          d.priority = 0;
                          m.conditionParameters.dirichlet.push_back(d);
                      }),
                 "missing priority (0) for dirichlet condition 'contact' - is required for gmsh mesh format"},
        MeshCase{"dirichlet_unv_geomtype",
                 with(unvMesh(), [](auto& m) { m.conditionParameters.dirichlet.push_back(dirichlet(0)); }),
                 "missing 'geomtype' for dirichlet condition 'contact' - is required for unv mesh format"},
        MeshCase{"dirichlet_unv_without_priority",
                 with(unvMesh(),
                      [](auto& m) {
                          auto d = dirichlet();
                          // The same priority 0 as in the Gmsh row, now on a UNV mesh, must pass.
                          // The check therefore has to look at the mesh format and not just at the
                          // condition.
                          d.priority = 0;
                          m.conditionParameters.dirichlet.push_back(d);
                      }),
                 ""},
        MeshCase{"neumann_values",
                 with(generatedMesh(), [](auto& m) { m.conditionParameters.neumann.push_back(neumann({}, "A/m")); }),
                 "missing values in neumann condition 'inflow'"},
        MeshCase{"neumann_unit",
                 with(generatedMesh(), [](auto& m) { m.conditionParameters.neumann.push_back(neumann({1}, "")); }),
                 "missing unit string for neumann condition 'inflow'"},
        MeshCase{"neumann_flux_per_area",
                 with(generatedMesh(),
                      [](auto& m) {
                          // The flux type itself is refused, so the message speaks of flux per
                          // area and does not mention the unit.
                          m.conditionParameters.neumann.push_back(
                              neumann({1}, "A/m", input::RobinBCFluxType::FluxPerArea));
                      }),
                 "Neumann boundary conditions do not support flux per area values"},
        MeshCase{"neumann_zero_vector_skips_unit",
                 with(generatedMesh(),
                      [](auto& m) {
                          // With every component zero there is no flux to convert, so even an
                          // unknown unit is accepted. A unit check moved ahead of the zero test
                          // would break this row.
                          m.conditionParameters.neumann.push_back(neumann({0, 0}, "nonsense"));
                      }),
                 ""},
        MeshCase{"neumann_vector_unit",
                 with(generatedMesh(),
                      [](auto& m) {
                          // One component other than zero is enough to bring the unit check back:
                          // {0, 0} passes with this unit and {0, 1} does not, so testing the first
                          // component alone would be wrong. The next row applies the same rule to
                          // NaN, for which a comparison != 0 is true.
                          m.conditionParameters.neumann.push_back(neumann({0, 1}, "nonsense"));
                      }),
                 "Wrong combination of unit (nonsense), PDE type and flux type for Neumann boundary condition inflow"},
        MeshCase{"neumann_nan_counts_as_nonzero",
                 with(generatedMesh(),
                      [](auto& m) { m.conditionParameters.neumann.push_back(neumann({std::nan("")}, "W/m")); }),
                 "Wrong combination of unit (W/m), PDE type and flux type for Neumann boundary condition inflow"},
        MeshCase{"neumann_total_current",
                 with(generatedMesh(),
                      [](auto& m) {
                          // A total electric flux is a current, so the unit has no length in it.
                          // The prefix in mA shows that units are matched by dimension and not
                          // against the plain text "A".
                          m.conditionParameters.neumann.push_back(
                              neumann({1}, "mA", input::RobinBCFluxType::TotalFlux));
                      }),
                 ""},
        MeshCase{"neumann_total_current_wrong",
                 with(generatedMesh(),
                      [](auto& m) {
                          // The reverse of the row above: A/m is a current per length and does not
                          // fit a total flux, though the PDE type and quantity are unchanged.
                          m.conditionParameters.neumann.push_back(
                              neumann({1}, "A/m", input::RobinBCFluxType::TotalFlux));
                      }),
                 "Wrong combination of unit (A/m), PDE type and flux type for Neumann boundary condition inflow"},
        MeshCase{"neumann_total_power",
                 with(generatedMesh(),
                      [](auto& m) {
                          // The thermal PDE type with temperature turns the total flux into a
                          // power, so mW passes. The next row keeps everything but the unit, and
                          // mA, which suits the electric case, is refused.
                          m.conditionParameters.neumann.push_back(
                              neumann({1}, "mW", input::RobinBCFluxType::TotalFlux, thermal, temperature));
                      }),
                 ""},
        MeshCase{"neumann_total_power_wrong",
                 with(generatedMesh(),
                      [](auto& m) {
                          m.conditionParameters.neumann.push_back(
                              neumann({1}, "mA", input::RobinBCFluxType::TotalFlux, thermal, temperature));
                      }),
                 "Wrong combination of unit (mA), PDE type and flux type for Neumann boundary condition inflow"},
        MeshCase{"neumann_power_per_length_wrong",
                 with(generatedMesh(),
                      [](auto& m) {
                          // Per length, the thermal pair expects power per length. A/m belongs to
                          // the electric pair and has to be refused even though its length part
                          // fits.
                          m.conditionParameters.neumann.push_back(
                              neumann({2}, "A/m", input::RobinBCFluxType::FluxPerLength, thermal, temperature));
                      }),
                 "Wrong combination of unit (A/m), PDE type and flux type for Neumann boundary condition inflow"},
        MeshCase{"neumann_mixed_physics_skips_unit",
                 with(generatedMesh(),
                      [](auto& m) {
                          // A thermal PDE type with an electric quantity matches neither the
                          // electric nor the thermal pair, so no expected unit exists and the
                          // check is left out. Deciding by PDE type alone would refuse this row.
                          m.conditionParameters.neumann.push_back(
                              neumann({2}, "nonsense", input::RobinBCFluxType::FluxPerLength, thermal, potential));
                      }),
                 ""},
        MeshCase{"neumann_gmsh_priority",
                 with(generatedMesh(),
                      [](auto& m) {
                          auto n = neumann({1}, "mA/cm");
                          // Unlike the Dirichlet message for the same fault, this one does not
                          // print the priority and ends in "mesh type", so the two texts cannot be
                          // shared.
                          n.priority = 0;
                          m.conditionParameters.neumann.push_back(n);
                      }),
                 "missing priority for neumann condition 'inflow' - is required for gmsh mesh type"},
        MeshCase{"neumann_unv_geomtype",
                 with(unvMesh(),
                      [](auto& m) {
                          auto n = neumann({1}, "mA/cm");
                          // neumann() has no parameter for the geometry type, so it is taken away
                          // after construction. UNV needs it, and the priority that Gmsh asks for
                          // is still set.
                          n.geomtype = model::BoundaryGeomType::None;
                          m.conditionParameters.neumann.push_back(n);
                      }),
                 "missing 'geomtype' for neumann condition 'inflow' - is required for unv mesh type"},
        MeshCase{"robin_geomtype_on_any_format",
                 with(generatedMesh(),
                      [](auto& m) { m.conditionParameters.robin.emplace_back(0, "r", 1, electric, potential); }),
                 "missing 'geomtype' for robin condition 'r'"},
        MeshCase{"robin_flux_per_area_thickness",
                 with(generatedMesh(),
                      [](auto& m) {
                          auto& r = m.conditionParameters.robin.emplace_back(line, "r", 1, electric, potential);
                          // The thickness is left at its default, which has to count as zero. Flux
                          // per area is allowed for Robin conditions, unlike Neumann ones, but
                          // only together with a stack thickness.
                          r.fluxType = input::RobinBCFluxType::FluxPerArea;
                      }),
                 "Robin boundary conditions with flux-per-area must have a non-zero stack thickness"},
        MeshCase{"robin_flux_per_area_with_thickness",
                 with(generatedMesh(),
                      [](auto& m) {
                          auto& r = m.conditionParameters.robin.emplace_back(line, "r", 1, electric, potential);
                          r.fluxType = input::RobinBCFluxType::FluxPerArea;
                          // Setting a thickness is the only difference from the row above, and it
                          // makes the condition valid. 1 um is a very small number in metres, so
                          // the check must compare with zero and not with a coarse tolerance.
                          r.stackThickness.setValue(1, "um");
                      }),
                 ""},
        MeshCase{"material_type",
                 with(generatedMesh(),
                      [](auto& m) { m.conditionParameters.material.emplace_back(0, "grid", 1, electric, potential); }),
                 "missing type ('NONE') in material condition 'grid'"},
        MeshCase{"coupling_type",
                 with(generatedMesh(),
                      [](auto& m) { m.conditionParameters.coupling.emplace_back(0, "link", 1, electric, potential); }),
                 "missing type ('NONE') in coupling condition 'link'"},
        MeshCase{"shunt_conductivity",
                 with(generatedMesh(),
                      [](auto& m) { m.conditionParameters.coupling.emplace_back(2, "link", 1, electric, potential); }),
                 "invalid coupling condition 'link', conductivity must be > 0"},
        MeshCase{"interconnection_conductivity",
                 with(generatedMesh(),
                      [](auto& m) {
                          // Type 1 with a negative conductivity is refused with the same text as
                          // type 2 with its default. The row after this one uses type 3, which
                          // passes with the default conductivity, so the check has to depend on
                          // the type.
                          m.conditionParameters.coupling.emplace_back(1, "link", 1, electric, potential).conductivity =
                              -1;
                      }),
                 "invalid coupling condition 'link', conductivity must be > 0"},
        MeshCase{"no_coupling_without_conductivity",
                 with(generatedMesh(),
                      [](auto& m) { m.conditionParameters.coupling.emplace_back(3, "link", 1, electric, potential); }),
                 ""},
        // lists are checked in the order Dirichlet, Neumann, Robin, material, output, coupling
        MeshCase{"list_order",
                 with(generatedMesh(),
                      [](auto& m) {
                          // Three lists each hold a condition that is refused by itself, as
                          // earlier rows show. They are filled in the reverse of the checking
                          // order, so the Neumann message cannot be a result of which one was
                          // added first.
                          m.conditionParameters.coupling.emplace_back(0, "link", 1, electric, potential);
                          m.conditionParameters.material.emplace_back(0, "grid", 1, electric, potential);
                          m.conditionParameters.neumann.push_back(neumann({}, "A/m"));
                      }),
                 "missing values in neumann condition 'inflow'"}),
    [](const auto& info) { return std::string(info.param.name); });

// setValueSI() picks the unit from the solution quantity: Potential gives V and Temperature gives
// K, with the number stored as passed. For a quantity without a unit it throws and must leave the
// object as it was.
TEST(DirichletConditionParameters, SetValueSIPicksTheQuantitysUnit)
{
    input::DirichletConditionParameters d(line, "contact", 1, electric, potential);
    d.setValueSI(0.5);
    EXPECT_EQ(d.unit, "V");
    EXPECT_EQ(d.value, 0.5);

    input::DirichletConditionParameters t(line, "edge", 2, thermal, temperature);
    t.setValueSI(300);
    EXPECT_EQ(t.unit, "K");

    input::DirichletConditionParameters none(line, "edge", 2, thermal, SolutionQuantity::None);
    // A value that differs from the argument below, so that a write made before the throw would
    // show up.
    none.value = 7;
    try {
        none.setValueSI(1);
        // Reached only when nothing was thrown. Without it a call that silently accepts the
        // quantity would skip the handler and its message check.
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unsupported solution quantity in DirichletConditionParameters::setValueSI");
    }
    // Value and unit are both unchanged after the throw, which means the quantity has to be
    // resolved before either field is written.
    EXPECT_EQ(none.value, 7);
    EXPECT_TRUE(none.unit.empty());
}

} // namespace
