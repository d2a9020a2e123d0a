/*
 * Turns a current model into the electric and thermal source terms of a sheet and their
 * derivatives by both potentials and both sheet temperatures. A derived law supplies just the
 * current, through two protected virtual functions, and passes the power form to the constructor.
 * The public overrides are meant to serve every such law, with the private power helpers making
 * heat from V and J. The base constructor cannot ask for the current, because the derived part,
 * such as a J-V table, is not built yet.
 */
#pragma once

#include "fem/physics/laws/ThermTransferLaw.h"

namespace fem {

// What the heating laws share: the heat balance of one sheet and its derivatives, from a current
// model J(V, Ttop, Tbottom) (seen from the top sheet) and one of the two power forms:
// OPV P = V*J + Pabs, OLED P = (1 - eta)*|V*J|.
class ThermTransferLawJouleHeating : public ThermTransferLaw {
public:
    // OPV keeps the sign of V*J while OLED drops it. With V*J = -3, OPV and Pabs = 10 give P = 7,
    // but OLED with oneMinusEfficiency = 0.8 gives P = 2.4.
    enum class PowerForm { OPV, OLED };

    ThermTransferLawJouleHeating(const input::CouplingParameters::SubdomainCouplingParameters& subdomain,
                                 const input::TimeIntegrationParameters& timeIntegration, bool bothElectrodes,
                                 const std::shared_ptr<ElTransferLaw>& elTransferLaw, PowerForm powerForm,
                                 const char* lawName);

    double evaluateThermalSource(double phiTop, double phiBottom, double Ttop, double Tbottom,
                                 int meshIdentifier) const override;
    double evaluateElectricSource(double phiTop, double phiBottom, double Ttop, double Tbottom,
                                  int meshIdentifier) const override;
    SourcePoint evaluateWithDerivatives(double phiTop, double phiBottom, double Ttop, double Tbottom,
                                        int meshIdentifier, int solutionQuantity) const override;
    double electricSourceDerivPotentialTop(double phiTop, double phiBottom, double Ttop, double Tbottom,
                                           int meshIdentifier) const override;
    double electricSourceDerivPotentialBottom(double phiTop, double phiBottom, double Ttop, double Tbottom,
                                              int meshIdentifier) const override;
    double electricSourceDerivTemperatureTop(double phiTop, double phiBottom, double Ttop, double Tbottom,
                                             int meshIdentifier) const override;
    double electricSourceDerivTemperatureBottom(double phiTop, double phiBottom, double Ttop, double Tbottom,
                                                int meshIdentifier) const override;
    double thermalSourceDerivPotentialTop(double phiTop, double phiBottom, double Ttop, double Tbottom,
                                          int meshIdentifier) const override;
    double thermalSourceDerivPotentialBottom(double phiTop, double phiBottom, double Ttop, double Tbottom,
                                             int meshIdentifier) const override;
    double thermalSourceDerivTemperatureTop(double phiTop, double phiBottom, double Ttop, double Tbottom,
                                            int meshIdentifier) const override;
    double thermalSourceDerivTemperatureBottom(double phiTop, double phiBottom, double Ttop, double Tbottom,
                                               int meshIdentifier) const override;

    double Tamb = 0.0;
    double hTop = 0.0;
    double hBottom = 0.0;
    double d = 0.0;
    double k = 0.0;
    double heatShare = 0.5;
    double verticalConductance = 0.0;
    PowerForm powerForm = PowerForm::OPV;
    double Pabs = 0.0;               // OPV
    double oneMinusEfficiency = 0.0; // OLED

protected:
    // J with its partial derivatives by V and by either sheet temperature (the same for both).
    struct Current {
        double J;
        // Enters dP/dV by the product rule J + V*dJdV: V = 2, J = 3 and dJdV = 4 give a slope of
        // 11 for V*J.
        double dJdV;
        // The slope for moving one sheet alone. A law that works at the mean temperature must
        // halve its own slope before storing it here.
        double dJdT;
    };
    // Both functions must describe the same J for the same arguments, or the slopes would belong
    // to a different current than the value.
    virtual double current(double V, double Ttop, double Tbottom) const = 0;
    virtual Current currentWithDerivatives(double V, double Ttop, double Tbottom) const = 0;

    // Derived constructors already use it in their error messages, so the base constructor has to
    // set it.
    std::string subdomainName;

private:
    double power(double V, double J) const;
    // dP/dV and dP/dT (per sheet).
    void powerDerivatives(double V, const Current& c, double& dPdV, double& dPdT) const;
};

} // namespace fem
