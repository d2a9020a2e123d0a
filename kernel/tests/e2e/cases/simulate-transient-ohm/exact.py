#!/usr/bin/env python3
"""The source currents this case pins, from the lumped model of the same discrete problem.

Summed over the rows of the top sheet, the sheet (stiffness) terms cancel, so the theta scheme
reduces to one equation for the mean voltage V between the sheets, whatever the sheet resistance:
  A * (C/dt * (V1 - V0) + theta*G*V1 + (1 - theta)*G*V0) = I
with the stack capacitance C = 3*eps0/100 nm, G = 1e4 S/m^2, A = (2 mm)^2 and I = 1 A/m * 2 mm.
The source current of a step is G*A*V.
"""
eps0 = 8.854187817e-12
C, G, A, I = 3 * eps0 / 1e-7, 1e4, 2e-3 * 2e-3, 1.0 * 2e-3
dt, theta = 10e-9, 0.5
v = 0.0
for step in range(6):
    v = ((C / dt - (1 - theta) * G) * v + I / A) / (C / dt + theta * G)
    print(f"{G * A * v:.6e}")
