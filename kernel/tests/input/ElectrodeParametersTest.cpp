/*
 * Checks that electrode validation throws std::invalid_argument with an exact text, and that
 * material parameters are looked up by type. One helper builds an electrode that passes, each
 * table row changes it, and the parameterised test compares the resulting message, where an empty
 * text means that validation passed. The separate lookup test works on a transfer object directly,
 * without validation.
 */
#include "input/ElectrodeParameters.h"

#include "InputTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The rows rely on this electrode passing validate() as it stands, which the "valid" row confirms.
// A newly required setting must be filled in here, or rows would report its message instead of
// their own.
input::ElectrodeParameters validElectrode()
{
    input::ElectrodeParameters electrode;
    electrode.enabled = true;
    electrode.mesh.meshSource = input::MeshSource::Generate;
    electrode.mesh.meshFormatType = input::MeshFormatType::Gmsh;
    electrode.thickness.setValue(100, "nm");
    electrode.electricTransfer.enabled = true;
    input::ElectricMaterialParameters material;
    material.rSquare.setValue(10, "ohm");
    electrode.electricTransfer.addMaterialParameters(material);
    return electrode;
}

struct ElectrodeCase {
    const char* name;
    // Applied to a fresh electrode just before validate(), so no row sees the changes of another.
    std::function<void(input::ElectrodeParameters&)> change;
    std::string message; // "" passes
};

class ElectrodeValidation : public ::testing::TestWithParam<ElectrodeCase> {};

TEST_P(ElectrodeValidation, GivesItsMessage)
{
    input::ElectrodeParameters electrode = validElectrode();
    GetParam().change(electrode);
    EXPECT_EQ(inputtest::invalidArgumentOf([&] { electrode.validate(); }), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Input, ElectrodeValidation,
    ::testing::Values(ElectrodeCase{"valid", [](auto&) {}, ""},
                      ElectrodeCase{"zero_rsquare",
                                    [](auto& e) { e.electricTransfer.materials[0].rSquare.setValueSI(0); },
                                    "rSquare (electrical resistance) must be a positive value (is 0)."},
                      // a conductivity too small for its thickness gives an infinite sheet resistance
                      ElectrodeCase{"infinite_rsquare",
                                    [](auto& e) {
                                        // Infinity is greater than zero, so a sign check alone
                                        // would let it through.
                                        e.electricTransfer.materials[0].rSquare.setValueSI(
                                            std::numeric_limits<double>::infinity());
                                    },
                                    "rSquare (electrical resistance) must be a positive value (is inf)."},
                      ElectrodeCase{"zero_rsquare_without_electric_transfer",
                                    [](auto& e) {
                                        // The bad resistance stays in place while the transfer is
                                        // switched off, so the empty message shows that materials
                                        // are examined only for an enabled transfer.
                                        e.electricTransfer.materials[0].rSquare.setValueSI(0);
                                        e.electricTransfer.enabled = false;
                                    },
                                    ""},
                      ElectrodeCase{"negative_thickness_mm", [](auto& e) { e.thickness.setValue(-1, "mm"); },
                                    "thickness must not be negative (is -0.001)."},
                      ElectrodeCase{"negative_thickness_17_digits", [](auto& e) { e.thickness.setValueSI(-2.5e-6); },
                                    "thickness must not be negative (is -2.5000000000000002e-06)."},
                      ElectrodeCase{"zero_thickness", [](auto& e) { e.thickness.setValueSI(0); }, ""},
                      // the mesh is checked before the thickness
                      ElectrodeCase{"mesh_before_thickness",
                                    [](auto& e) {
                                        e.thickness.setValueSI(-1);
                                        e.mesh.meshLengthUnit.clear();
                                    },
                                    "missing mesh length unit information"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ElectricTransferParameters, FirstMaterialOfATypeWinsAndAbsentTypeIsRefused)
{
    input::ElectricTransferParameters transfer;
    input::ElectricMaterialParameters first;
    first.rSquare.setValue(5, "ohm");
    input::ElectricMaterialParameters second;
    second.rSquare.setValue(7, "Kohm");
    transfer.addMaterialParameters(first);
    // Neither material sets a type, so both share the default one; if the later entry won, the
    // lookup would give 7000 instead of 5.
    transfer.addMaterialParameters(second);
    EXPECT_EQ(transfer.getMaterialParameters(0).rSquare.getValueSI(), 5);

    // The lookup gives a reference into materials, not a copy, so the 6 written through it must
    // appear in the stored entry.
    transfer.getMaterialParameters(0).rSquare.setValueSI(6);
    EXPECT_EQ(transfer.materials.at(0).rSquare.getValueSI(), 6);

    EXPECT_EQ(inputtest::invalidArgumentOf([&] { transfer.getMaterialParameters(1); }),
              "no electric material parameters available for provided type");
}

} // namespace
