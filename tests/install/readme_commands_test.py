#!/usr/bin/python3
"""Every program the README's shell examples call can be run as written.

A program called by a path (build/quelmar, tools/quelmar-plot, ./build.sh,
$S after S=...) must be a file there; one called by name (quelmar,
quelmar-check-archive, ...) must be found in the folders that the README's
`export PATH=...` line puts first, its $PWD the project's folder and its
build/ the build tree under test. Commands of the system (echo, jq, ...) are
taken as they are.

  readme_commands_test.py SOURCE_DIR BUILD_DIR
"""

import os
import re
import shlex
import sys

# Commands of the shell and the system that the examples use as they are.
SYSTEM = {"echo", "printf", "jq", "xdg-open", "for", "do", "done", "export", "bash", "cmake", "ctest", "man",
          "cd", "cat", "sudo"}


def shell_blocks(text):
    """The lines of the ```sh blocks of a Markdown text."""
    return [line for block in re.findall(r"^```sh\n(.*?)^```", text, re.S | re.M) for line in block.splitlines()]


def commands(line):
    """The words of each simple command of a line (comments dropped, redirections kept as words)."""
    words = shlex.split(line, comments=True)
    command = []
    for word in words + [";"]:
        if word in (";", "|", "&&", "||", "do", "then") or word.endswith(";"):
            if word.endswith(";") and len(word) > 1:
                command.append(word[:-1])
            if command:
                yield command
            command = []
        else:
            command.append(word)


def main():
    source, build = (os.path.abspath(a) for a in sys.argv[1:3])
    lines = shell_blocks(open(os.path.join(source, "README.md"), encoding="utf-8").read())
    path_line = [l for l in lines if l.startswith("export PATH=")]
    if len(path_line) != 1:
        print("FAIL: the README has %d export PATH lines, not 1" % len(path_line))
        return 1
    folders = [f.replace("$PWD/build", build).replace("$PWD", source)
               for f in path_line[0].split("=", 1)[1].strip('"').split(":") if f != "$PATH"]
    variables, faults, called = {}, [], set()
    for line in lines:
        for words in commands(line):
            while words and re.fullmatch(r"[A-Za-z_]\w*=.*", words[0]):  # S=build/... before a command
                name, value = words.pop(0).split("=", 1)
                variables[name] = value
            if not words:
                continue
            program = words[0]
            if program.startswith("$"):
                program = variables.get(program[1:], program)
            program = re.sub(r"^build(?=/)", build, program)
            called.add(words[0])
            if program in SYSTEM or program.startswith("$"):
                continue
            if "/" in program:
                found = os.access(os.path.join(source, program), os.X_OK)
            else:
                found = any(os.access(os.path.join(f, program), os.X_OK) for f in folders)
            if not found:
                faults.append("%s (in: %s)" % (words[0], line))
    for fault in faults:
        print("FAIL: the README calls a program that cannot be run as written: " + fault)
    if not {"quelmar", "quelmar-check-archive"} <= called:
        print("FAIL: the README's examples were not read: the commands found are %s" % sorted(called))
        return 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
