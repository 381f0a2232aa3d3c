#!/usr/bin/env python3
"""Runs qmllint (arguments after --) with JSON output and fails on any finding at "warning"
level, except those the tools of this Qt release report wrongly (qml_lint_tool_gaps.txt)."""
import json
import re
import subprocess
import sys
import tempfile
from pathlib import Path


def tool_gaps():
    gaps = Path(__file__).with_name("qml_lint_tool_gaps.txt").read_text(encoding="utf-8")
    return [re.compile(line) for line in gaps.splitlines() if line.strip() and not line.startswith("#")]


def main():
    qmllint, *arguments = sys.argv[1:]
    gaps = tool_gaps()
    with tempfile.NamedTemporaryFile(suffix=".json") as report:
        subprocess.run([qmllint, *arguments, "--json", report.name], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
        found = json.loads(Path(report.name).read_text(encoding="utf-8") or '{"files": []}')
    failures = 0
    for file in found["files"]:
        for warning in file["warnings"]:
            if warning["type"] == "info" or any(gap.search(warning["message"]) for gap in gaps):
                continue
            failures += 1
            print(f'{file["filename"]}:{warning.get("line", 0)}:{warning.get("column", 0)}: {warning["message"]}')
    print(f'{len(found["files"])} files linted, {failures} findings')
    return 1 if failures or not found["files"] else 0


if __name__ == "__main__":
    sys.exit(main())
