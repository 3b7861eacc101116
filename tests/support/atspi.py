#!/usr/bin/python3
"""Finds the program's widgets through the accessibility tree (AT-SPI).

Usage: atspi.py COMMAND [--timeout S] [--state S] [--not S] STEP...
A STEP is ROLE:NAME, matched against the name without its tab and
accelerator (NAME* matches the names that begin so, an empty NAME any name),
or ROLE:NAME#K, the K-th match (from 0). Each step is looked for among the
descendants of the one before it, the first among every application's
windows; a step written +ROLE:NAME is the first later sibling of the one
before it that matches (a dialog's label, then its field). Commands wait,
polling, until the element exists with every --state and none of the --not
states, at most --timeout seconds (default TARNEK_E2E_WAIT or 60); then exit 1.
  wait     nothing more
  gone     wait instead until no such element is left (or it is not showing)
  centre   print "X Y", the element's centre on the screen (it must be showing)
  extents  print "X Y WIDTH HEIGHT" of the element on the screen (it must be showing)
  states   print the element's states, one word each
  text     print the element's text
  dump     print the tree below it (for writing a test)
"""

import os
import sys
import time

import pyatspi


def parse(argv):
    opts = {"timeout": float(os.environ.get("TARNEK_E2E_WAIT", "60")), "state": [], "not": []}
    steps = []
    args = iter(argv)
    for a in args:
        if a == "--timeout":
            opts["timeout"] = float(next(args))
        elif a in ("--state", "--not"):
            opts[a[2:]].append(next(args))
        else:
            steps.append(a)
    return opts, steps


def states_of(acc):
    return {pyatspi.stateToString(s) for s in acc.getState().getStates()}


def label(acc):
    return (acc.name or "").split("\t")[0]


def matches(acc, role, pattern):
    if acc.getRoleName() != role:
        return False
    if pattern.endswith("*"):
        return label(acc).startswith(pattern[:-1])
    return pattern == "" or label(acc) == pattern


def descendants(acc):
    """Depth first, in the tree's order; a node that vanished mid-walk is skipped."""
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def later_siblings(acc):
    parent = acc.parent
    seen = False
    for i in range(parent.childCount if parent else 0):
        child = parent.getChildAtIndex(i)
        if seen and child is not None:
            yield child
        seen = seen or child == acc


def find(steps):
    roots = [pyatspi.Registry.getDesktop(0)]
    for step in steps:
        sibling = step.startswith("+")
        role, _, pattern = step.lstrip("+").partition(":")
        pattern, _, index = pattern.partition("#")
        candidates = later_siblings if sibling else descendants
        found = [d for root in roots for d in candidates(root) if matches(d, role, pattern)]
        k = int(index or 0)
        if len(found) <= k:
            return None
        roots = [found[k]]
    return roots[0]


def extents(acc):
    box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return None if box.width <= 0 or box.height <= 0 else box


def centre(acc):
    box = extents(acc)
    return box and f"{box.x + box.width // 2} {box.y + box.height // 2}"


def dump(acc, depth=0):
    lines = ["  " * depth + f"{acc.getRoleName()}:{label(acc)} [{' '.join(sorted(states_of(acc)))}]"]
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            lines.append(dump(child, depth + 1))
    return "\n".join(lines)


def attempt(command, opts, steps):
    """The command's output, or None while the element is not there yet."""
    acc = find(steps) if steps else pyatspi.Registry.getDesktop(0)
    if command == "gone":
        return "" if acc is None or "showing" not in states_of(acc) else None
    if acc is None:
        return None
    st = states_of(acc)
    if any(s not in st for s in opts["state"]) or any(s in st for s in opts["not"]):
        return None
    if command == "wait":
        return ""
    if command == "states":
        return " ".join(sorted(st))
    if command == "centre":
        return centre(acc) if "showing" in st else None
    if command == "extents":
        box = extents(acc) if "showing" in st else None
        return box and f"{box.x} {box.y} {box.width} {box.height}"
    if command == "text":
        text = acc.queryText()
        return text.getText(0, text.characterCount)
    if command == "dump":
        return dump(acc)
    raise SystemExit(f"unknown command {command}")


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    command = sys.argv[1]
    opts, steps = parse(sys.argv[2:])
    deadline = time.monotonic() + opts["timeout"]
    while True:
        try:
            out = attempt(command, opts, steps)
        except Exception:  # a window closing while it is read: look again
            out = None
        if out is not None:
            if out:
                print(out)
            return 0
        if time.monotonic() > deadline:
            print(f"atspi.py {command}: no {' / '.join(steps)} with states {opts['state']} "
                  f"and none of {opts['not']} within {opts['timeout']:g} s", file=sys.stderr)
            return 1
        time.sleep(0.1)


if __name__ == "__main__":
    sys.exit(main())
