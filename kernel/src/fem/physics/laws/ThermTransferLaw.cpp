#include "fem/physics/laws/ThermTransferLaw.h"

#include <stdexcept>

namespace fem {

ThermTransferLaw::ThermTransferLaw(const input::CouplingParameters::SubdomainCouplingParameters&,
                                   const input::TimeIntegrationParameters& timeIntegration, bool both,
                                   const std::shared_ptr<ElTransferLaw>& electric)
    : isDirect(timeIntegration.mode == input::TimeIntegrationMode::Direct), bothElectrodes(both),
      dt(timeIntegration.oneStepTheta.dt.getValueSI()), elTransferLaw(electric)
{
    if (!elTransferLaw)
        throw std::invalid_argument("ThermTransferLaw: no electric transfer law given");
}

ThermTransferLaw::~ThermTransferLaw() = default;

double ThermTransferLaw::evaluateFunction(double phiTop, double phiBottom, double Ttop, double Tbottom,
                                          int meshIdentifier, int solutionQuantity) const
{
    if (solutionQuantity == 1)
        return evaluateElectricSource(phiTop, phiBottom, Ttop, Tbottom, meshIdentifier);
    return evaluateThermalSource(phiTop, phiBottom, Ttop, Tbottom, meshIdentifier);
}

double ThermTransferLaw::evaluateDerivateFunction(double pt, double pb, double tt, double tb, int mesh,
                                                  int solutionQuantity, int derivativeMesh,
                                                  int derivativeQuantity) const
{
    const bool meshOk = derivativeMesh == 1 || derivativeMesh == 2;
    const bool quantityOk = derivativeQuantity == 1 || derivativeQuantity == 2;
    if (meshOk && quantityOk) {
        const bool top = derivativeMesh == 1;
        const bool potential = derivativeQuantity == 1;
        if (solutionQuantity == 1) {
            if (potential)
                return top ? electricSourceDerivPotentialTop(pt, pb, tt, tb, mesh)
                           : electricSourceDerivPotentialBottom(pt, pb, tt, tb, mesh);
            return top ? electricSourceDerivTemperatureTop(pt, pb, tt, tb, mesh)
                       : electricSourceDerivTemperatureBottom(pt, pb, tt, tb, mesh);
        }
        if (solutionQuantity == 2) {
            if (potential)
                return top ? thermalSourceDerivPotentialTop(pt, pb, tt, tb, mesh)
                           : thermalSourceDerivPotentialBottom(pt, pb, tt, tb, mesh);
            return top ? thermalSourceDerivTemperatureTop(pt, pb, tt, tb, mesh)
                       : thermalSourceDerivTemperatureBottom(pt, pb, tt, tb, mesh);
        }
    }
    throw std::runtime_error("ThermTransferLaw::evaluateDerivateFunction: unsupported meshId/solQuant combination");
}

ThermTransferLaw::SourcePoint ThermTransferLaw::evaluateWithDerivatives(double pt, double pb, double tt, double tb,
                                                                        int mesh, int solutionQuantity) const
{
    SourcePoint point{evaluateFunction(pt, pb, tt, tb, mesh, solutionQuantity), {}};
    for (int k = 0; k < 4; ++k)
        point.derivatives[static_cast<std::size_t>(k)] =
            evaluateDerivateFunction(pt, pb, tt, tb, mesh, solutionQuantity, 1 + k % 2, 1 + k / 2);
    return point;
}

void ThermTransferLaw::evaluateBothSheets(double pt, double pb, double tt, double tb, int solutionQuantity,
                                          SourcePoint& top, SourcePoint& bottom) const
{
    top = evaluateWithDerivatives(pt, pb, tt, tb, 1, solutionQuantity);
    bottom = evaluateWithDerivatives(pt, pb, tt, tb, 2, solutionQuantity);
}

void ThermTransferLawNone::evaluateBothSheets(double phiTop, double phiBottom, double, double, int solutionQuantity,
                                              SourcePoint& top, SourcePoint& bottom) const
{
    if (solutionQuantity != 1) {
        top = bottom = {0.0, {0.0, 0.0, 0.0, 0.0}};
        return;
    }
    double jTop = 0.0, dTop = 0.0, jBottom = 0.0, dBottom = 0.0;
    elTransferLaw->evaluateForBothSheets(phiTop - phiBottom, 0.0, jTop, dTop, jBottom, dBottom);
    // As evaluateWithDerivatives from mesh 1 and from mesh 2.
    top = {jTop, {sheetSign(1) * dTop, -1.0 * dTop, 0.0, 0.0}};
    bottom = {jBottom, {sheetSign(2) * dBottom, 1.0 * dBottom, 0.0, 0.0}};
}

ThermTransferLaw::SourcePoint ThermTransferLawNone::evaluateWithDerivatives(double phiTop, double phiBottom, double,
                                                                            double, int meshIdentifier,
                                                                            int solutionQuantity) const
{
    if (solutionQuantity != 1)
        return {0.0, {0.0, 0.0, 0.0, 0.0}};
    double j = 0.0, djdv = 0.0;
    elTransferLaw->evaluate(phiTop - phiBottom, 0.0, meshIdentifier, j, djdv);
    const double s2 = meshIdentifier == 2 ? 1.0 : -1.0;
    return {j, {sheetSign(meshIdentifier) * djdv, s2 * djdv, 0.0, 0.0}};
}

double ThermTransferLawNone::evaluateElectricSource(double phiTop, double phiBottom, double, double,
                                                    int meshIdentifier) const
{
    return elTransferLaw->getCurrentDensity(phiTop - phiBottom, 0.0, meshIdentifier);
}

double ThermTransferLawNone::electricSourceDerivPotentialTop(double phiTop, double phiBottom, double, double,
                                                             int meshIdentifier) const
{
    return sheetSign(meshIdentifier) * elTransferLaw->getCurrentDensityDerivative(phiTop - phiBottom, meshIdentifier);
}

double ThermTransferLawNone::electricSourceDerivPotentialBottom(double phiTop, double phiBottom, double, double,
                                                                int meshIdentifier) const
{
    const double s2 = meshIdentifier == 2 ? 1.0 : -1.0;
    return s2 * elTransferLaw->getCurrentDensityDerivative(phiTop - phiBottom, meshIdentifier);
}

} // namespace fem
