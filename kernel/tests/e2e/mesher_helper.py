#!/usr/bin/env python3
"""End-to-end runs of vanto-kernel with stand-ins for its mesher helper, as a user meets them.

    mesher_helper.py KERNEL WORK

The kernel runs its helper from beside its own executable, so each case puts a link of the
kernel and a shell stand-in named vanto-mesher into a folder of its own:
  interrupt-sigint-twice  Ctrl-C twice at a terminal (SIGINT to the kernel's process group) while
                          the helper runs: the kernel ends the helper at once and exits within a
                          second with its run record; its private folder below TMPDIR goes, and so
                          does one that a killed run left there
  interrupt-sigterm       SIGTERM to the kernel alone, the same
  endless-output          a helper that prints 200 MB: the kernel keeps only the tail
  huge-result             a helper that leaves a 6 GB (sparse) result file: refused unread
Every wait polls for its condition with a bounded time; nothing sleeps for a fixed time.
"""
import json
import os
import resource
import shutil
import signal
import subprocess
import sys
import time

INPUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cases", "simulate-single-netgen", "input.json")
# above any pid the system hands out: the folder of a run that is gone
STALE = "vanto-netgen-999999999-AbCdEf"


def wait_for(condition, seconds):
    """The condition's first true value, polled for at most seconds; None after that."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.005)
    return None


def helper_of(pid):
    """The pid of a child process of pid, None while there is none."""
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/children") as f:
                children = f.read().split()
            if children:
                return int(children[0])
    except OSError:
        pass
    return None


def gone(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().split(")")[-1].split()[0] == "Z"
    except OSError:
        return True


def setup(work, name, script):
    folder = os.path.join(work, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "bin"))
    os.makedirs(os.path.join(folder, "tmp"))
    kernel = os.path.join(folder, "bin", "vanto-kernel")
    try:
        os.link(KERNEL, kernel)
    except OSError:
        shutil.copy2(KERNEL, kernel)
    helper = os.path.join(folder, "bin", "vanto-mesher")
    with open(helper, "w") as f:
        f.write("#!/bin/sh\n" + script + "\n")
    os.chmod(helper, 0o755)
    with open(os.path.join(folder, "kernel.json"), "w") as f:
        json.dump({"exporter": ["cereal"], "meshCacheConfig": {"maxSize": 0}}, f)
    env = dict(os.environ, TMPDIR=os.path.join(folder, "tmp"))
    args = [kernel, INPUT, os.path.join(folder, "out"), "--config-file=" + os.path.join(folder, "kernel.json")]
    return folder, args, env


def check(condition, failures, text):
    if not condition:
        failures.append(text)


def interrupt(work, name, signal_number, to_group, presses):
    failures = []
    folder, args, env = setup(work, name, "exec sleep 100000")
    os.makedirs(os.path.join(folder, "tmp", STALE))
    with open(os.path.join(folder, "tmp", STALE, "geometry.in2d"), "w") as f:
        f.write("left by kill -9")
    proc = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True, start_new_session=True)
    try:
        helper = wait_for(lambda: helper_of(proc.pid), 60)
        if helper is None:
            return ["the helper did not start within 60 s"], ""
        tmp = os.path.join(folder, "tmp")
        own = [n for n in os.listdir(tmp) if n.startswith(f"vanto-netgen-{proc.pid}-")]
        check(len(own) == 1, failures, f"the run's own folder below TMPDIR: {os.listdir(tmp)}")
        check(not os.path.exists(os.path.join(tmp, STALE)), failures, "the folder of a dead run is still there")
        start = time.monotonic()
        for _ in range(presses):
            if to_group:
                os.killpg(proc.pid, signal_number)
            else:
                os.kill(proc.pid, signal_number)
        try:
            out, _ = proc.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            proc.kill()
            out, _ = proc.communicate()
            failures.append("the kernel still ran 30 s after the signal")
        late = time.monotonic() - start
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    name_of = signal.Signals(signal_number).name
    # a second at most; the margin is for a loaded machine
    check(late < 2.0, failures, f"exit {late:.2f} s after the signal")
    check(proc.returncode == 1, failures, f"exit code {proc.returncode}")
    check(f"error: caught exception in main kernel (run interrupted by {name_of})" in out, failures,
          "no interruption message:\n" + out[-2000:])
    record = os.path.join(folder, "out", "simulationInfo.json")
    check(os.path.exists(record) and f"run interrupted by {name_of}" in open(record).read(), failures,
          "no run record of the interruption")
    check(wait_for(lambda: gone(helper), 5), failures, "the helper lives on")
    check(os.listdir(os.path.join(folder, "tmp")) == [], failures,
          f"left below TMPDIR: {os.listdir(os.path.join(folder, 'tmp'))}")
    return failures, f"exit {late:.3f} s after the signal"


def helper_fails(work, name, script, expected):
    failures = []
    folder, args, env = setup(work, name, script)
    start = time.monotonic()
    proc = subprocess.run(args, env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
    seconds = time.monotonic() - start
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    check(proc.returncode == 1, failures, f"exit code {proc.returncode}")
    for text in expected:
        check(text in proc.stdout, failures, f"stdout lacks {text!r}:\n" + proc.stdout[-3000:])
    # the kernel alone holds some 60 MB; the whole output or result would be hundreds more
    check(peak < 150000, failures, f"peak resident memory {peak} kB")
    check(seconds < 60, failures, f"{seconds:.1f} s")
    return failures, f"{seconds:.2f} s, peak {peak} kB"


def main():
    global KERNEL
    KERNEL, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(work, exist_ok=True)
    cases = [
        ("interrupt-sigint-twice", lambda: interrupt(work, "sigint", signal.SIGINT, True, 2)),
        ("interrupt-sigterm", lambda: interrupt(work, "sigterm", signal.SIGTERM, False, 1)),
        ("endless-output", lambda: helper_fails(
            work, "chatty", 'yes "vanto-mesher: garbage garbage garbage" | head -c 200000000; echo last words; exit 1',
            ["Netgen mesher failed: ended without a result, exit code 1", "last words"])),
        ("huge-result", lambda: helper_fails(
            work, "huge", 'truncate -s 6G "$9"; exit 0',
            ["error: caught exception in main kernel (Netgen mesher: the result of the mesher helper vanto-mesher "
             "is 6.44 GB, more than the 1.53 MB that a mesh near maxnodes 2000 can take; not read)"])),
    ]
    failed = 0
    for name, run in cases:
        failures, note = run()
        print(f"{'ok' if not failures else 'FAIL'} {name}: {note}")
        for text in failures:
            print("  " + text)
        failed += 1 if failures else 0
    shutil.rmtree(work, ignore_errors=True)
    print(f"{len(cases) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
