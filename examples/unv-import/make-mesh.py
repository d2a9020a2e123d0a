#!/usr/bin/env python3
"""Writes strip.unv: a 40 x 10 mm rectangle of 16 x 2 quadrilaterals and its outline in the universal file
format (datasets 164 units, 2420 coordinate system, 2411 nodes, 2412 elements, 2467 groups), with
the node groups "anode" (x = 0) and "cathode" (x = 40 mm) and the element group "active"."""
NX, NY, LX, LY = 16, 2, 40.0, 10.0


def num(v):
    return f"{v:25.16E}"


def main():
    out = ["    -1", "   164", "         1  SI: Meter (newton)         2",
           "  1.0000000000000000E+0  1.0000000000000000E+0  1.0000000000000000E+0",
           "  2.7314999999999998E+2", "    -1",
           "    -1", "  2420", "         1", "SMESH_Mesh", "         1         0         0",
           "Global Cartesian Coordinate System",
           "  1.0000000000000000E+0  0.0000000000000000E+0  0.0000000000000000E+0",
           "  0.0000000000000000E+0  1.0000000000000000E+0  0.0000000000000000E+0",
           "  0.0000000000000000E+0  0.0000000000000000E+0  1.0000000000000000E+0",
           "  0.0000000000000000E+0  0.0000000000000000E+0  0.0000000000000000E+0", "    -1",
           "    -1", "  2411"]
    node = {}
    for j in range(NY + 1):
        for i in range(NX + 1):
            n = len(node) + 1
            node[i, j] = n
            out.append(f"{n:10d}{1:10d}{1:10d}{11:10d}")
            out.append(num(LX * i / NX) + num(LY * j / NY) + num(0.0))
    out += ["    -1", "    -1", "  2412"]
    element = 0
    # the outline as line elements first, counter-clockwise
    outline = [node[i, 0] for i in range(NX + 1)] + [node[NX, j] for j in range(1, NY + 1)]
    outline += [node[i, NY] for i in range(NX - 1, -1, -1)] + [node[0, j] for j in range(NY - 1, -1, -1)]
    for a, b in zip(outline, outline[1:]):
        element += 1
        out.append(f"{element:10d}{11:10d}{2:10d}{1:10d}{7:10d}{2:10d}")
        out.append(f"{0:10d}{0:10d}{0:10d}")
        out.append(f"{a:10d}{b:10d}")
    lines = element
    for i in range(NX):
        for j in range(NY):
            element += 1
            a, b, c, d = node[i, j], node[i + 1, j], node[i + 1, j + 1], node[i, j + 1]
            out.append(f"{element:10d}{44:10d}{2:10d}{1:10d}{7:10d}{4:10d}")
            out.append(f"{a:10d}{b:10d}{c:10d}{d:10d}")
    out += ["    -1", "    -1", "  2467"]

    def group(number, name, kind, members):
        out.append(f"{number:10d}" + f"{0:10d}" * 6 + f"{len(members):10d}")
        out.append(name)
        for k in range(0, len(members), 2):
            out.append("".join(f"{kind:10d}{m:10d}{0:10d}{0:10d}" for m in members[k:k + 2]))

    group(1, "anode", 7, [node[0, j] for j in range(NY + 1)])
    group(2, "cathode", 7, [node[NX, j] for j in range(NY + 1)])
    group(3, "active", 8, list(range(lines + 1, element + 1)))
    out.append("    -1")
    with open("strip.unv", "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
