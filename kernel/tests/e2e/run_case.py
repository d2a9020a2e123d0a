#!/usr/bin/env python3
"""Runs the real vanto-kernel binary on one end-to-end case folder and checks what it did.

A case folder holds its input files and a case.json:
  args            list of arguments; "{case}" is the case folder, "{out}" a fresh output folder,
                  "{work}" the case's scratch folder (parent of "{out}")
  exit            expected exit code (default 0)
  stdout          exact expected standard output (optional)
  stdout_contains list of texts that must appear in standard output, in this order
  stdout_absent   list of texts that must not appear in standard output
  stderr_contains list of texts that must appear in standard error, in this order
  log             exact list of log messages (timestamps stripped), in order
  log_contains    list of log messages (or message prefixes ending in "*") that must appear, in order
  log_absent      list of texts no log line may contain
  no_log          true when no log file may exist
  files           list of paths below "{out}" that must exist
  absent_files    list of paths below "{out}" that must not exist
  file_contains   {path: [texts in order]} for files below "{out}"
  json_equals     {path: {dotted.key: value}} for JSON files below "{out}"
  json_close      {path: {dotted.key: [value, rtol]}}: numbers within a relative tolerance
  json_ratio      {path: [[dotted.key, dotted.key, ratio, rtol]]}: the first number is ratio times
                  the second within a relative tolerance (balances between two results of one run)
  setup           {relative path below "{work}": text} written before the run
  vtu             {glob below "{out}": [array names]}: every match is read back with VTK's reader
                  (check_vtu.py under Debian's python3); each glob must match at least one file;
                  a name written "NAME>=BOUND" also needs every value of the array at least BOUND
  second_run      {"args": [...]} run after the first; "{out2}" is its fresh output folder
  numbers_equal   [[path, path, rtol]]: the numbers in both files agree (other text identical);
                  paths may start with "{out}" or "{out2}"
  identical_files list of globs below "{out}": every match has a byte-identical twin at the same
                  path below "{out2}"; each glob must match at least one file
  env             {name: value} added to the environment of every run (null: removed from it)
  copy            list of files of the case folder copied into "{work}" before the run
  fifos           list of relative paths below "{work}" made named pipes before the run
  links           {relative path below "{work}": link target} symbolic links made before the run
  hold_lock       relative path below "{work}" of a directory that the runner holds an exclusive
                  flock on (made if missing) for the whole first run, as another run would
  signal          {"after": text, "name": "SIGTERM" or "SIGINT"}: the signal is sent to the first
                  run once its standard output holds the text (no timing involved)
  file_size_limit bytes: the first run may write no file larger than this (RLIMIT_FSIZE, with
                  SIGXFSZ ignored, so that a write fails with "File too large" like a full disk)
  address_space_limit bytes: the first run's address-space cap (RLIMIT_AS, as `ulimit -v` and
                  batch systems set it); not set on an address-sanitizer build
"""
import fcntl
import glob
import json
import os
import re
import resource
import shutil
import signal
import subprocess
import sys

LOG_LINE = re.compile(r"^\[[^\]]*\]: (.*)$")


def in_order(haystack_items, needles, match):
    pos = 0
    for needle in needles:
        while pos < len(haystack_items) and not match(haystack_items[pos], needle):
            pos += 1
        if pos == len(haystack_items):
            return needle
        pos += 1
    return None


def text_in_order(text, needles):
    pos = 0
    for needle in needles:
        found = text.find(needle, pos)
        if found < 0:
            return needle
        pos = found + len(needle)
    return None


def log_match(line, pattern):
    if pattern.endswith("*"):
        return line.startswith(pattern[:-1])
    return line == pattern


def lookup(doc, dotted):
    for key in dotted.split("."):
        if isinstance(doc, list):
            doc = doc[int(key)]
        else:
            doc = doc[key]
    return doc


def run_with_signal(args, work, env, case):
    """Runs args, sends case["signal"]["name"] once stdout holds case["signal"]["after"]."""
    wanted, name = case["signal"]["after"], case["signal"].get("name", "SIGTERM")
    proc = subprocess.Popen(args, cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, env=env)
    seen = ""
    # Reads what the run prints up to the text; a run that ends first sends nothing.
    while wanted not in seen:
        chunk = proc.stdout.readline()
        if not chunk:
            break
        seen += chunk
    if wanted in seen:
        proc.send_signal(getattr(signal, name))
    try:
        rest, err = proc.communicate(timeout=case.get("timeout", 240))
    except subprocess.TimeoutExpired:
        proc.kill()
        rest, err = proc.communicate()
    return subprocess.CompletedProcess(args, proc.returncode, seen + rest, err)


def main():
    binary, case_dir, work = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    with open(os.path.join(case_dir, "case.json"), encoding="utf-8") as f:
        case = json.load(f)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    out = os.path.join(work, "out")
    out2 = os.path.join(work, "out2")
    for rel, text in case.get("setup", {}).items():
        path = os.path.join(work, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    for rel in case.get("copy", []):
        shutil.copy(os.path.join(case_dir, rel), os.path.join(work, rel))
    for rel in case.get("fifos", []):
        os.mkfifo(os.path.join(work, rel))
    for rel, target in case.get("links", {}).items():
        path = os.path.join(work, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        os.symlink(target.replace("{work}", work), path)

    def subst(arg):
        return (arg.replace("{case}", case_dir).replace("{out2}", out2).replace("{out}", out)
                .replace("{work}", work))

    env = dict(os.environ, **{k: v for k, v in case.get("env", {}).items() if v is not None})
    for name in [k for k, v in case.get("env", {}).items() if v is None]:
        env.pop(name, None)
    args = [binary] + [subst(a) for a in case.get("args", [])]
    lock_fd = None
    if "hold_lock" in case:
        locked = os.path.join(work, case["hold_lock"])
        os.makedirs(locked, exist_ok=True)
        lock_fd = os.open(locked, os.O_RDONLY | os.O_DIRECTORY)
        fcntl.flock(lock_fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    preexec = None
    if "file_size_limit" in case:
        limit = int(case["file_size_limit"])

        def preexec():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, resource.getrlimit(resource.RLIMIT_FSIZE)[1]))
    # An address-sanitizer build maps terabytes of shadow memory: no cap can be set on it.
    if "address_space_limit" in case and b"AddressSanitizer" not in open(binary, "rb").read():
        cap = int(case["address_space_limit"])

        def preexec():
            resource.setrlimit(resource.RLIMIT_AS, (cap, resource.getrlimit(resource.RLIMIT_AS)[1]))
    if "signal" in case:
        proc = run_with_signal(args, work, env, case)
    else:
        proc = subprocess.run(args, cwd=work, stdin=subprocess.DEVNULL, capture_output=True,
                              text=True, timeout=case.get("timeout", 240), env=env, preexec_fn=preexec)
    if lock_fd is not None:
        os.close(lock_fd)
    failures = []
    if proc.returncode != case.get("exit", 0):
        failures.append(f"exit code {proc.returncode}, expected {case.get('exit', 0)}")
    if "stdout" in case and proc.stdout != subst(case["stdout"]):
        failures.append("stdout differs from the expected text")
    missing = text_in_order(proc.stdout, [subst(s) for s in case.get("stdout_contains", [])])
    if missing is not None:
        failures.append(f"stdout lacks (in order): {missing!r}")
    for text in case.get("stdout_absent", []):
        if subst(text) in proc.stdout:
            failures.append(f"stdout must not contain: {text!r}")
    missing = text_in_order(proc.stderr, [subst(s) for s in case.get("stderr_contains", [])])
    if missing is not None:
        failures.append(f"stderr lacks (in order): {missing!r}")

    log_path = os.path.join(out, "vanto.log")
    log = []
    if os.path.exists(log_path):
        with open(log_path, encoding="utf-8", errors="replace") as f:
            for raw in f.read().splitlines():
                m = LOG_LINE.match(raw)
                log.append(m.group(1) if m else raw)
    if case.get("no_log") and os.path.exists(log_path):
        failures.append("a log file exists but none was expected")
    if "log" in case and log != [subst(s) for s in case["log"]]:
        failures.append("log differs from the expected lines")
    missing = in_order(log, [subst(s) for s in case.get("log_contains", [])], log_match)
    if missing is not None:
        failures.append(f"log lacks (in order): {missing!r}")
    for text in case.get("log_absent", []):
        if any(subst(text) in line for line in log):
            failures.append(f"log must not contain: {text!r}")

    for rel in case.get("files", []):
        if not os.path.exists(os.path.join(out, rel)):
            failures.append(f"missing output file {rel}")
    for rel in case.get("absent_files", []):
        if os.path.exists(os.path.join(out, rel)):
            failures.append(f"unexpected output file {rel}")
    for rel, needles in case.get("file_contains", {}).items():
        path = os.path.join(out, rel)
        if not os.path.exists(path):
            failures.append(f"missing output file {rel}")
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            missing = text_in_order(f.read(), [subst(s) for s in needles])
        if missing is not None:
            failures.append(f"{rel} lacks (in order): {missing!r}")
    for rel, expected in case.get("json_equals", {}).items():
        path = os.path.join(out, rel)
        try:
            with open(path, encoding="utf-8") as f:
                doc = json.load(f)
        except (OSError, ValueError) as e:
            failures.append(f"{rel}: {e}")
            continue
        for key, value in expected.items():
            try:
                got = lookup(doc, key)
            except (KeyError, IndexError, ValueError, TypeError):
                failures.append(f"{rel}: no {key}")
                continue
            if got != value:
                failures.append(f"{rel}: {key} is {got!r}, expected {value!r}")

    for rel, expected in case.get("json_close", {}).items():
        try:
            with open(os.path.join(out, rel), encoding="utf-8") as f:
                doc = json.load(f)
        except (OSError, ValueError) as e:
            failures.append(f"{rel}: {e}")
            continue
        for key, (value, rtol) in expected.items():
            try:
                got = float(lookup(doc, key))
            except (KeyError, IndexError, ValueError, TypeError):
                failures.append(f"{rel}: no number at {key}")
                continue
            if abs(got - value) > rtol * abs(value):
                failures.append(f"{rel}: {key} is {got!r}, expected {value!r} within {rtol}")

    for rel, pairs in case.get("json_ratio", {}).items():
        try:
            with open(os.path.join(out, rel), encoding="utf-8") as f:
                doc = json.load(f)
        except (OSError, ValueError) as e:
            failures.append(f"{rel}: {e}")
            continue
        for first, second, ratio, rtol in pairs:
            try:
                a = float(lookup(doc, first))
                b = float(lookup(doc, second))
            except (KeyError, IndexError, ValueError, TypeError):
                failures.append(f"{rel}: no number at {first} or {second}")
                continue
            if abs(a - ratio * b) > rtol * abs(ratio * b):
                failures.append(f"{rel}: {first} is {a!r}, expected {ratio!r} * {b!r} within {rtol}")

    checker = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_vtu.py")
    for pattern, arrays in case.get("vtu", {}).items():
        matches = sorted(glob.glob(os.path.join(out, pattern)))
        if not matches:
            failures.append(f"no .vtu file matches {pattern}")
        for path in matches:
            check = subprocess.run(["/usr/bin/python3", checker, path] + arrays, capture_output=True, text=True)
            if check.returncode != 0:
                failures.append(f"VTK read-back of {os.path.relpath(path, out)}: {check.stdout}{check.stderr}")

    if "second_run" in case:
        args2 = [binary] + [subst(a) for a in case["second_run"].get("args", [])]
        proc2 = subprocess.run(args2, cwd=work, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                               timeout=case.get("timeout", 240), env=env)
        if proc2.returncode != case["second_run"].get("exit", 0):
            failures.append(f"second run exit code {proc2.returncode}")
    for pattern in case.get("identical_files", []):
        matches = sorted(glob.glob(os.path.join(out, pattern)))
        if not matches:
            failures.append(f"no file matches {pattern}")
        for path in matches:
            rel = os.path.relpath(path, out)
            twin = os.path.join(out2, rel)
            if not os.path.isfile(twin):
                failures.append(f"second run wrote no {rel}")
                continue
            with open(path, "rb") as f, open(twin, "rb") as g:
                if f.read() != g.read():
                    failures.append(f"{rel} differs between the two runs")
    for first, second, rtol in case.get("numbers_equal", []):
        try:
            with open(subst(first), encoding="utf-8") as f:
                a = f.read()
            with open(subst(second), encoding="utf-8") as f:
                b = f.read()
        except OSError as e:
            failures.append(str(e))
            continue
        number = re.compile(r"[-+]?\d+\.\d+e[-+]\d+")
        if number.sub("#", a) != number.sub("#", b):
            failures.append(f"{first} and {second} differ in their text")
        xs, ys = [float(x) for x in number.findall(a)], [float(y) for y in number.findall(b)]
        scale = max([abs(x) for x in xs] + [0.0])
        if len(xs) != len(ys) or any(abs(x - y) > rtol * (max(abs(x), abs(y)) + 1e-9 * scale)
                                     for x, y in zip(xs, ys)):
            failures.append(f"{first} and {second} differ in their numbers")

    if failures:
        print("command:", " ".join(args))
        print("---- stdout\n" + proc.stdout)
        print("---- stderr\n" + proc.stderr)
        print("---- log\n" + "\n".join(log))
        for f in failures:
            print("FAIL:", f)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
