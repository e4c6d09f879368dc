#!/usr/bin/python3
"""Prints what a screen reader finds of one application on the desktop's
accessibility bus (AT-SPI): one JSON list of {role, name, description,
states, depth} in the tree's order. Usage: read_tree.py APPLICATION-NAME.
Exits 2 when the application is not on the bus."""

import json
import sys

import pyatspi


def walk(node, depth, found):
    if node is None or depth > 80 or len(found) > 5000:
        return
    try:
        states = node.getState().getStates()
        found.append({
            "role": node.getRoleName(),
            "name": node.name or "",
            "description": node.description or "",
            "states": sorted(pyatspi.stateToString(state) for state in states),
            "depth": depth,
        })
        for child in node:
            walk(child, depth + 1, found)
    except Exception as error:  # a node that went away while it was read
        found.append({"role": "error", "name": str(error), "description": "", "states": [], "depth": depth})


def main():
    wanted = sys.argv[1]
    desktop = pyatspi.Registry.getDesktop(0)
    for application in desktop:
        if application is not None and application.name == wanted:
            found = []
            walk(application, 0, found)
            print(json.dumps(found))
            return 0
    print(json.dumps([]))
    return 2


if __name__ == "__main__":
    sys.exit(main())
