#!/usr/bin/python3
"""Reads .vtu files with VTK's own reader and checks them against the file's own XML.

Usage: check_vtu.py FILE [ARRAY ...]. Every point, cell and data array the XML declares must be
what the reader finds (counts, names, components, values); each ARRAY name must be among them.
An ARRAY written "NAME>=BOUND" must also hold no value below BOUND.
Run with Debian's python3, which has python3-vtk9.
"""
import sys
import xml.etree.ElementTree as ET

import vtk


def xml_arrays(piece, section):
    node = piece.find(section)
    if node is None:
        return {}
    return {a.get("Name"): a for a in node.findall("DataArray")}


def values_of(array):
    return [float(t) for t in (array.text or "").split()]


def read_values(array):
    n = array.GetNumberOfTuples() * array.GetNumberOfComponents()
    return [array.GetValue(i) for i in range(n)]


def close(a, b, rtol, atol):
    return len(a) == len(b) and all(abs(x - y) <= atol + rtol * abs(x) for x, y in zip(a, b))


def check(path, required):
    failures = []
    piece = ET.parse(path).getroot().find("UnstructuredGrid").find("Piece")
    points, cells = int(piece.get("NumberOfPoints")), int(piece.get("NumberOfCells"))
    reader = vtk.vtkXMLUnstructuredGridReader()
    reader.SetFileName(path)
    reader.Update()
    grid = reader.GetOutput()
    if reader.GetErrorCode() != 0:
        failures.append("reader error code %d" % reader.GetErrorCode())
    if points == 0 or cells == 0:
        failures.append("empty piece (%d points, %d cells)" % (points, cells))
    if grid.GetNumberOfPoints() != points:
        failures.append("reader found %d points, file has %d" % (grid.GetNumberOfPoints(), points))
    if grid.GetNumberOfCells() != cells:
        failures.append("reader found %d cells, file has %d" % (grid.GetNumberOfCells(), cells))
    written = values_of(piece.find("Points").find("DataArray"))
    read = read_values(grid.GetPoints().GetData()) if grid.GetPoints() else []
    # Points are written as Float32.
    if not close(written, read, 1e-6, 1e-12):
        failures.append("point coordinates differ")
    names = []
    values = {}
    for section, data in (("PointData", grid.GetPointData()), ("CellData", grid.GetCellData())):
        for name, array in xml_arrays(piece, section).items():
            names.append(name)
            got = data.GetArray(name)
            if got is None:
                failures.append("%s array %r not found by the reader" % (section, name))
                continue
            expected = values_of(array)
            values[name] = expected
            if not close(expected, read_values(got), 1e-12, 0.0):
                failures.append("%s array %r: values differ" % (section, name))
            tuples = points if section == "PointData" else cells
            if got.GetNumberOfTuples() != tuples:
                failures.append("%s array %r has %d tuples, expected %d" % (section, name, got.GetNumberOfTuples(), tuples))
    for name in required:
        bound = None
        if ">=" in name:
            name, bound = name.split(">=")
            bound = float(bound)
        if name not in names:
            failures.append("no array %r (has %s)" % (name, names))
        elif bound is not None:
            below = [v for v in values[name] if v < bound]
            if below:
                failures.append("array %r has %d values below %g (least %g)" % (name, len(below), bound, min(below)))
    return failures


def main():
    failures = check(sys.argv[1], sys.argv[2:])
    for f in failures:
        print("%s: %s" % (sys.argv[1], f))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
