#pragma once

#include <array>
#include <memory>

#include "fem/physics/laws/ElTransferLaw.h"

namespace fem {

// The two sources that couple the sheets of one subdomain, both seen from one sheet: the transfer
// current density (solution quantity 1) and minus the net heat input per area (quantity 2),
// with their partial derivatives by the four local unknowns phiTop, phiBottom, Ttop, Tbottom.
// All evaluation is const, lock-free and allocation-free.
class ThermTransferLaw {
public:
    ThermTransferLaw(const input::CouplingParameters::SubdomainCouplingParameters& subdomain,
                     const input::TimeIntegrationParameters& timeIntegration, bool bothElectrodes,
                     const std::shared_ptr<ElTransferLaw>& elTransferLaw);
    ThermTransferLaw(const ThermTransferLaw&) = delete;
    ThermTransferLaw& operator=(const ThermTransferLaw&) = delete;
    virtual ~ThermTransferLaw();

    // What a law of its own (not the subdomain's electric law) counted, as that law hands it.
    virtual void takeOutOfTableLookUps(std::vector<OutOfTableLookUps>& /*out*/) const {}

    // Quantity 1 gives the electric source, any other the thermal source.
    virtual double evaluateFunction(double phiTop, double phiBottom, double Ttop, double Tbottom, int meshIdentifier,
                                    int solutionQuantity) const;
    virtual double evaluateThermalSource(double phiTop, double phiBottom, double Ttop, double Tbottom,
                                         int meshIdentifier) const = 0;
    virtual double evaluateElectricSource(double phiTop, double phiBottom, double Ttop, double Tbottom,
                                          int meshIdentifier) const = 0;
    // d(source of solutionQuantity)/d(unknown derivativeQuantity of sheet derivativeMesh);
    // std::runtime_error for a combination outside {1,2}^3.
    virtual double evaluateDerivateFunction(double phiTop, double phiBottom, double Ttop, double Tbottom,
                                            int meshIdentifier, int solutionQuantity, int derivativeMesh,
                                            int derivativeQuantity) const;
    // The source of solutionQuantity with its partial derivatives by phiTop, phiBottom, Ttop and
    // Tbottom (in that order) from one evaluation of the law: the assembly needs all of them at
    // every Gauss point. The same bits as evaluateFunction and evaluateDerivateFunction.
    struct SourcePoint {
        double value;
        std::array<double, 4> derivatives;
    };
    virtual SourcePoint evaluateWithDerivatives(double phiTop, double phiBottom, double Ttop, double Tbottom,
                                                int meshIdentifier, int solutionQuantity) const;
    // evaluateWithDerivatives seen from mesh 1 and from mesh 2 at once, to the same bits.
    virtual void evaluateBothSheets(double phiTop, double phiBottom, double Ttop, double Tbottom, int solutionQuantity,
                                    SourcePoint& top, SourcePoint& bottom) const;
    virtual double electricSourceDerivPotentialTop(double phiTop, double phiBottom, double Ttop, double Tbottom,
                                                   int meshIdentifier) const = 0;
    virtual double electricSourceDerivPotentialBottom(double phiTop, double phiBottom, double Ttop, double Tbottom,
                                                      int meshIdentifier) const = 0;
    virtual double electricSourceDerivTemperatureTop(double phiTop, double phiBottom, double Ttop, double Tbottom,
                                                     int meshIdentifier) const = 0;
    virtual double electricSourceDerivTemperatureBottom(double phiTop, double phiBottom, double Ttop, double Tbottom,
                                                        int meshIdentifier) const = 0;
    virtual double thermalSourceDerivPotentialTop(double phiTop, double phiBottom, double Ttop, double Tbottom,
                                                  int meshIdentifier) const = 0;
    virtual double thermalSourceDerivPotentialBottom(double phiTop, double phiBottom, double Ttop, double Tbottom,
                                                     int meshIdentifier) const = 0;
    virtual double thermalSourceDerivTemperatureTop(double phiTop, double phiBottom, double Ttop, double Tbottom,
                                                    int meshIdentifier) const = 0;
    virtual double thermalSourceDerivTemperatureBottom(double phiTop, double phiBottom, double Ttop, double Tbottom,
                                                       int meshIdentifier) const = 0;

    const ElTransferLaw& getElTransferLaw() const { return *elTransferLaw; }

    bool isDirect = false;
    bool bothElectrodes = false;
    double dt = 0.0;
    std::shared_ptr<ElTransferLaw> elTransferLaw;
};

// No heat: the electric source is the electric law's and every thermal term is 0.
class ThermTransferLawNone : public ThermTransferLaw {
public:
    using ThermTransferLaw::ThermTransferLaw;

    double evaluateThermalSource(double, double, double, double, int) const override { return 0.0; }
    double evaluateElectricSource(double phiTop, double phiBottom, double Ttop, double Tbottom,
                                  int meshIdentifier) const override;
    SourcePoint evaluateWithDerivatives(double phiTop, double phiBottom, double Ttop, double Tbottom,
                                        int meshIdentifier, int solutionQuantity) const override;
    void evaluateBothSheets(double phiTop, double phiBottom, double Ttop, double Tbottom, int solutionQuantity,
                            SourcePoint& top, SourcePoint& bottom) const override;
    double electricSourceDerivPotentialTop(double phiTop, double phiBottom, double Ttop, double Tbottom,
                                           int meshIdentifier) const override;
    double electricSourceDerivPotentialBottom(double phiTop, double phiBottom, double Ttop, double Tbottom,
                                              int meshIdentifier) const override;
    double electricSourceDerivTemperatureTop(double, double, double, double, int) const override { return 0.0; }
    double electricSourceDerivTemperatureBottom(double, double, double, double, int) const override { return 0.0; }
    double thermalSourceDerivPotentialTop(double, double, double, double, int) const override { return 0.0; }
    double thermalSourceDerivPotentialBottom(double, double, double, double, int) const override { return 0.0; }
    double thermalSourceDerivTemperatureTop(double, double, double, double, int) const override { return 0.0; }
    double thermalSourceDerivTemperatureBottom(double, double, double, double, int) const override { return 0.0; }
};

} // namespace fem
