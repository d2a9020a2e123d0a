#!/usr/bin/env python3
"""Keeps docs/input-reference.md in step with the input readers.

  check-input-reference.py REFERENCE SOURCE-ROOT   check; exit 1 with the differences
  check-input-reference.py --self-test SOURCE-ROOT  the check catches a key added or dropped

Keys accepted: the first argument of every bind(...) in the JSON readers (kernel/src/input/json,
the configuration reader) — a string literal, the loop variable of a loop over a keyword table,
which stands for all keys of that table, or the key of a field-table row (`row.key`), which stands
for the keys of all rows of that file and of the input headers it includes, written
{"key", true|false, …} or built by a function …Field("key", &…). A bind whose key is none of these is reported, so a new form of binding cannot
slip past. Keys documented: the first cell of every row of a reference table whose header starts
with "| key |". Both sets must be equal.

Keywords: every key of every std::map<std::string, …> table in input/KeywordTables.cpp and
core/Config.cpp must appear in the reference in backticks. Geometries: every layout of the
registry has a section "### `name`" whose parameter table lists each parameter of the layout's
default map with its default.
"""
import os
import re
import sys

BIND = re.compile(r"\bbind\(\s*")
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')
TABLE_LOOP = re.compile(r"for\s*\(\s*const\s+auto\s*&\s*\[\s*(\w+)\s*,\s*\w+\s*\]\s*:\s*([\w:]+)\s*\)")
STRING_MAP = re.compile(r"const\s+std::map<std::string,\s*[\w:]+>\s+(\w+)\s*=\s*\{(.*?)\};", re.S)
FIELD_BIND = re.compile(r"\w+\.key\s*,")
INPUT_INCLUDE = re.compile(r'#include "input/(\w+\.h)"')
FIELD_ROW = re.compile(r'(?:\{|\b\w*Field\()\s*"((?:[^"\\]|\\.)*)"\s*,\s*(?:true|false|&)')
MAP_KEY = re.compile(r'\{\s*"([^"]+)"\s*,')
GEOMETRY_NAME = re.compile(r'name == "(\w+)"\)\s*\{\s*return std::make_unique<(\w+)>')
DEFAULTS = re.compile(r"std::map<std::string, double> p\{(.*?)\};", re.S)
DEFAULT_PAIR = re.compile(r'\{"(\w+)",\s*([-0-9.eE+]+)\}')


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def reader_sources(root):
    folder = os.path.join(root, "input", "json")
    paths = [os.path.join(folder, n) for n in sorted(os.listdir(folder)) if n.endswith(".cpp")]
    return paths + [os.path.join(root, "input", "ConfigFileReader.cpp")]


def keyword_tables(root):
    tables = {}
    for rel in ("input/KeywordTables.cpp", "core/Config.cpp"):
        for name, body in STRING_MAP.findall(read(os.path.join(root, rel))):
            tables[name] = MAP_KEY.findall(body)
    return tables


def accepted_keys(root, sources=None):
    """Keys of every bind in the readers, and the binds whose key could not be read."""
    tables = keyword_tables(root)
    keys, unreadable = set(), []
    for path in reader_sources(root):
        text = sources.get(path, None) if sources else None
        text = read(path) if text is None else text
        loops = [(m.start(), m.group(1), m.group(2).split("::")[-1]) for m in TABLE_LOOP.finditer(text)]
        for m in BIND.finditer(text):
            rest = text[m.end():]
            literal = LITERAL.match(rest)
            if literal:
                keys.add(literal.group(1))
                continue
            if FIELD_BIND.match(rest):
                keys.update(FIELD_ROW.findall(text))
                # Rows of a table header the reader includes (the law records' field tables).
                for header in INPUT_INCLUDE.findall(text):
                    path_h = os.path.join(root, "input", header)
                    if os.path.exists(path_h):
                        keys.update(FIELD_ROW.findall(read(path_h)))
                continue
            word = re.match(r"(\w+)\s*,", rest)
            # The nearest loop before the bind that binds this variable over a keyword table.
            loop = [l for l in loops if l[0] < m.start() and word and l[1] == word.group(1)]
            if loop and loop[-1][2] in tables:
                keys.update(tables[loop[-1][2]])
                continue
            line = text.count("\n", 0, m.start()) + 1
            unreadable.append(f"{os.path.relpath(path, root)}:{line}")
    return keys, unreadable


def documented_keys(reference):
    keys, in_key_table = set(), False
    for line in reference.splitlines():
        if not line.startswith("|"):
            in_key_table = False
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if cells[0] == "key":
            in_key_table = True
            continue
        if in_key_table and not set(cells[0]) <= set("-: "):
            m = re.fullmatch(r"`([^`]+)`", cells[0])
            keys.add(m.group(1) if m else cells[0])
    return keys


def geometry_problems(root, reference):
    layouts = os.path.join(root, "meshing", "layouts")
    registry = read(os.path.join(layouts, "PredefinedGeometryRegistry.cpp"))
    problems = []
    for name, cls in GEOMETRY_NAME.findall(registry):
        source = read(os.path.join(layouts, cls + ".cpp"))
        defaults = DEFAULT_PAIR.findall(DEFAULTS.search(source).group(1))
        section = re.search(r"^### `" + name + r"`\n(.*?)(?=^#|\Z)", reference, re.S | re.M)
        if not section:
            problems.append(f"geometry {name} has no section")
            continue
        rows = dict(re.findall(r"^\| `(\w+)` \| ([-0-9.eE+]+) \|", section.group(1), re.M))
        for parameter, value in defaults:
            if parameter not in rows:
                problems.append(f"geometry {name}: parameter {parameter} is not documented")
            elif float(rows[parameter]) != float(value):
                problems.append(f"geometry {name}: {parameter} defaults to {value}, documented {rows[parameter]}")
        for parameter in rows:
            if parameter not in dict(defaults):
                problems.append(f"geometry {name}: documented parameter {parameter} does not exist")
    return problems


def problems(reference, root, sources=None):
    found = []
    accepted, unreadable = accepted_keys(root, sources)
    found += [f"cannot read the key bound at {where}" for where in unreadable]
    documented = documented_keys(reference)
    found += [f"key {k!r} is accepted but not documented" for k in sorted(accepted - documented)]
    found += [f"key {k!r} is documented but accepted nowhere" for k in sorted(documented - accepted)]
    for table, words in sorted(keyword_tables(root).items()):
        found += [f"keyword {w!r} ({table}) is not documented" for w in words if f"`{w}`" not in reference]
    found += geometry_problems(root, reference)
    return found


def self_test(root):
    reference = read(os.path.join(os.path.dirname(os.path.abspath(__file__)), "input-reference.md"))
    if problems(reference, root):
        print("self-test needs a reference that passes")
        return 1
    path = reader_sources(root)[0]
    added = {path: read(path) + '\nvoid f(B& b) { b.bind("selfTestKey", false, nullptr); }\n'}
    dropped = reference.replace("| `maxnodes` |", "| maxnodesGone |")
    unreadable = {path: read(path) + "\nvoid f(B& b) { b.bind(name, false, nullptr); }\n"}
    tabled = os.path.join(root, "input", "json", "CouplingParametersBinder.cpp")
    row = {tabled: read(tabled) + '\nconst Field<R> row{"selfTestRow", false, nullptr};\n'}
    checks = [
        ("a key added to a reader", problems(reference, root, added), "'selfTestKey' is accepted"),
        ("a key dropped from the reference", problems(dropped, root), "'maxnodes' is accepted"),
        ("a key only in the reference", problems(dropped, root), "'maxnodesGone' is documented"),
        ("a row added to a field table", problems(reference, root, row), "'selfTestRow' is accepted"),
        ("a bind of an unknown form", problems(reference, root, unreadable), "cannot read the key"),
        ("a wrong geometry default", problems(reference.replace("| `l` | 5 |", "| `l` | 6 |"), root),
         "l defaults to 5.0"),
    ]
    failed = [what for what, found, expected in checks if not any(expected in p for p in found)]
    for what in failed:
        print("not caught:", what)
    return 1 if failed else 0


def main(argv):
    if len(argv) == 3 and argv[1] == "--self-test":
        return self_test(argv[2])
    if len(argv) != 3:
        print(__doc__)
        return 2
    found = problems(read(argv[1]), argv[2])
    for p in found:
        print(p)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
