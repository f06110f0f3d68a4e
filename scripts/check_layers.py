#!/usr/bin/env python3
"""Fails on an #include against the direction of the layers.

Every C++ file of a folder below may include only the include roots that its
row names (a quoted include's first folder, two for the form rules). The rows
are the one place where the direction is written; the CMake targets follow it.
Folders not in the table (tests, bench, fuzz, tools) may include anything.

  scripts/check_layers.py          checks every tracked .cpp and .h file
"""

import re
import subprocess
import sys
from pathlib import Path

CORE_BASE = ["util", "i18n", "model"]
RULES = ["rules/checks", "rules/wireless", "rules/management", "rules/bridge"]
CORE = CORE_BASE + ["settings", "store", "protocol"] + RULES + ["operations"]

# Folder -> the include roots its files may name, lowest layers first.
ALLOWED = {
    "core/util": ["util"],
    "core/i18n": ["i18n", "util"],
    "core/settings": ["settings", "util"],
    "core/model": ["model", "i18n", "util"],
    "core/store": ["store"] + CORE_BASE,
    "core/protocol": ["protocol", "store"] + CORE_BASE,
    "core/rules/checks": ["rules/checks"] + CORE_BASE,
    "core/rules/wireless": ["rules/wireless", "rules/checks"] + CORE_BASE,
    "core/rules/management": ["rules/management", "rules/wireless", "rules/checks"] + CORE_BASE,
    "core/rules/bridge": ["rules/bridge", "rules/wireless", "rules/checks"] + CORE_BASE,
    "core/operations": ["operations", "protocol", "store"] + RULES + CORE_BASE,
    "gui/translation": ["translation", "i18n", "util"],
    "gui/controls": ["controls", "translation", "i18n", "util"],
    "gui/style": ["style", "controls", "translation", "settings", "i18n", "util"],
    "gui/forms": ["forms", "style", "controls", "translation"] + CORE,
    "gui/pages": ["pages", "forms", "style", "controls", "translation"] + CORE,
    "gui/app": ["app", "pages", "forms", "style", "controls", "translation"] + CORE,
    "cli": ["cli"] + CORE,
    "fileserver": ["fileserver", "util"],
    "sim": ["sim", "protocol", "store"] + CORE_BASE,
    # The library shares only the header of its interface with the program.
    "hostnics": ["hostnics", "model"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def include_root(path):
    parts = path.split("/")
    if len(parts) < 2:
        return None  # beside the file, or generated (moc)
    if parts[0] == "rules" and len(parts) > 2:
        return "/".join(parts[:2])
    return parts[0]


def folder_of(path):
    """The longest folder of the table that holds the file."""
    best = None
    for folder in ALLOWED:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def main():
    root = Path(__file__).resolve().parent.parent
    files = subprocess.run(["git", "ls-files", "*.cpp", "*.h"], cwd=root, check=True,
                           capture_output=True, text=True).stdout.split()
    faults = []
    for name in files:
        folder = folder_of(name)
        if folder is None:
            continue
        allowed = ALLOWED[folder]
        with open(root / name, encoding="utf-8") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                included = include_root(match.group(1))
                if included is not None and included not in allowed:
                    faults.append(f"{name}:{number}: {folder} may not include "
                                  f'"{match.group(1)}" (allowed: {", ".join(allowed)})')
    for fault in faults:
        print(fault)
    if faults:
        print(f"check_layers: {len(faults)} includes against the direction of the layers",
              file=sys.stderr)
        return 1
    print(f"check_layers: {len(files)} files, every include follows the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
