"""quelmar-check-archive: checks every product of an archive against its orbit.

    quelmar-check-archive [--plots] PRODUCT_DIR ORBIT_DIR OUT_DIR [--jobs N]
    quelmar-check-archive --plan PRODUCT_DIR ORBIT_DIR [OUT_DIR]
    quelmar-check-archive [--plots] --slurm PRODUCT_DIR ORBIT_DIR OUT_DIR [--wait] [SBATCH_OPTION...]
    quelmar-check-archive [--plots] --one PRODUCT ORBIT_DIR OUT_DIR
    quelmar-check-archive --gather OUT_DIR [LIST]
    quelmar-check-archive [--plots] --compare REFERENCE_ORBIT_DIR OTHER_ORBIT_DIR OUT_DIR [--jobs N]
                          [-frame NAME] [-helmert N] [-step S]

Four steps:
  describe  every product (*.nc, *.nc.gz, ... files, other files of netCDF
            content, and *.SEN3, *.SEN6 folders
            under PRODUCT_DIR) and every file under ORBIT_DIR, through
            `quelmar --describe` (a few processes for the whole archive): what
            each file holds comes from its content, never from its name;
  plan      each product gets the orbit that covers its span [first, last]
            with ORBIT_MARGIN_S on both sides: precise before restituted
            before the rest, then the longer margin; pos_vek files that
            follow each other are joined into one file (the days the product
            spans whole, and of the day before or after only the records
            within ORBIT_MARGIN_S of their boundary), as quelmar reads one
            orbit file; an orbit that covers the product only in part is
            taken when no orbit covers it, and the plan says so; an orbit of
            another satellite than the product's (--describe's "satellite" and
            "satellite_names") is never taken, and a product left without an
            orbit for that says so;
  batch     the runs, written as `quelmar --batch` lists (one line per
            product: its output prefix OUT_DIR/NAME and its arguments), run
            by a pool of batch processes on every core, or as a Slurm job
            array; each run's end is read from the batch's progress lines
            and gives the product's row at once;
  gather    the table summary.tsv, the trend plots and the page index.html.

For the product NAME (NAME.nc, NAME.nc.gz or the folder NAME) it writes to
OUT_DIR NAME.report.txt, NAME.summary.json, NAME.errors.txt, NAME.status
(the run's exit status), NAME.row.tsv (its row of the table) and, with
--plots, NAME.plot.png; for the whole check products.txt, plan.tsv (each
product's orbit, and why), list-*.tsv (the batch lists), joblog.tsv (run
times, local runs), slurm-*.out (Slurm), summary.tsv, trend-*.png and
index.html.

--compare compares two orbit folders instead: every orbit file of
OTHER_ORBIT_DIR with every one of REFERENCE_ORBIT_DIR that covers the same
satellite over an overlapping span (through `quelmar --describe`), each pair
run as `quelmar --compare REFERENCE OTHER` in the batch pool, into OUT_DIR's
table pairs.tsv, the trend plots trend-compare-*.png and the page index.html
(with --plots, each pair's NAME.diffs.nc and NAME.plot.png too).
-frame NAME, -helmert N and -step S are passed to each pair's run, as
quelmar --compare takes them (earth-fixed or inertial; 3 or 7; seconds above
0), checked before anything runs and recorded in comparison.json and on the
page. Its exit statuses are those below, a pair for a product, and 3 when no pair
covers a common satellite over a common span.

Exit status: 0 every product checked (ok or nothing compared); 1 any failed
(a run's status 4, differences beyond any orbit's error, included) or was not
run, or the page could not be written; 2 a usage error, a program
it needs that cannot run, or a job array Slurm refuses; 3 nothing to check
(no product under PRODUCT_DIR), nothing run.
Files under ORBIT_DIR that are no orbit quelmar reads are named on standard
error, each with why, and listed in OUT_DIR/orbits-left-out.tsv.
"""

import argparse
import difflib
import itertools
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import time
from dataclasses import dataclass
from typing import Dict, List, Optional, Tuple

from . import launch
from .batch import Joiner, Progress, run_batches, run_batches_from_list, write_lists, write_unplanned
from .compare_folders import compare_folders, gather_pairs
from .compare_options import USAGE as COMPARE_USAGE, arguments, help_text as compare_help, passed_option, take
from .compare_page import is_comparison_folder
from .describe import (describe, discover_files, discover_products, orbits_left_out, orbits_of, require_quelmar,
    tell_left_out)
from .faults import NothingToCheck, UsageError
from .gather import closing_note, gather, load_state
from .plan import Planned, Planner, print_plan, write_plan
from .table import CHECK_FILE, NOTHING_COMPARED, read_text, write_atomic
PROG = "quelmar-check-archive"

# The check's own exit status when PRODUCT_DIR holds no product: nothing is
# run, and a script must not take an empty archive for a good one.
NOTHING_TO_CHECK = 3
# The products described with the orbits, before the runs start, per job: the
# rest are described while these run.
FIRST_PRODUCTS_PER_JOB = 4
USAGE = """usage: {p} [--plots] PRODUCT_DIR ORBIT_DIR OUT_DIR [--jobs N]
       {p} --plan PRODUCT_DIR ORBIT_DIR [OUT_DIR]
       {p} [--plots] --slurm PRODUCT_DIR ORBIT_DIR OUT_DIR [--wait] [SBATCH_OPTION...]
       {p} [--plots] --one PRODUCT ORBIT_DIR OUT_DIR
       {p} --gather OUT_DIR [LIST]
       {p} [--plots] --compare REFERENCE_ORBIT_DIR OTHER_ORBIT_DIR OUT_DIR [--jobs N]
           {s}[-frame NAME] [-helmert N] [-step S]
""".format(p=PROG, s=" " * len(PROG))


def prepare(product_dir: str, orbit_dir: str, out_dir: Optional[str], make_out: bool = True):
    """The folders as absolute paths, OUT_DIR made unless make_out is false (see make_folder); UsageError
    when PRODUCT_DIR or ORBIT_DIR is no folder or OUT_DIR cannot be made."""
    for folder in (product_dir, orbit_dir):
        if not os.path.isdir(folder):
            raise UsageError("No folder %s" % folder)
    if out_dir is not None:
        out_dir = os.path.abspath(out_dir)
        if make_out:
            make_folder(out_dir)
    return os.path.abspath(product_dir), os.path.abspath(orbit_dir), out_dir


def make_folder(out_dir: str) -> None:
    try:
        os.makedirs(out_dir, exist_ok=True)
    except OSError:
        raise UsageError("Cannot make the folder %s" % out_dir)


def require_products(products: List[str], product_dir: str, orbit_dir: str) -> None:
    """NothingToCheck when `products` (those under PRODUCT_DIR) is empty, saying whether the products are
    under ORBIT_DIR instead (the folders given the other way round)."""
    if products:
        return
    message = "No product under %s (files *.nc, *.nc.gz, folders *.SEN3, *.SEN6): nothing to check" % product_dir
    elsewhere = discover_products(orbit_dir)
    if elsewhere:
        message += "; %s holds %d: the products' folder comes first, then the orbits'" % (orbit_dir, len(elsewhere))
    raise NothingToCheck(message)


def write_check(out: str, product_dir: str, orbit_dir: str) -> None:
    """OUT_DIR/check.json: the folders checked, for the page."""
    write_atomic(os.path.join(out, CHECK_FILE), json.dumps({"product_dir": product_dir, "orbit_dir": orbit_dir})
                 + "\n")


def describe_and_plan(program: str, products: List[str], orbit_dir: str, out: Optional[str], jobs: int,
                      times: Dict[str, float], list_left_out: bool = True) -> List[Planned]:
    """The plan of `products`, after naming the orbit files left out (and, with list_left_out and an OUT_DIR,
    listing them there)."""
    start = time.monotonic()
    orbit_files = discover_files(orbit_dir, set(products), out)
    described = describe(program, products + orbit_files, jobs)
    times["describe"] = time.monotonic() - start
    tell_left_out(orbits_left_out(described, orbit_files), orbit_dir, out if list_left_out else None)
    start = time.monotonic()
    plan = Planner(orbits_of(described, orbit_files), orbit_dir, out).add(products, described)
    times["plan"] = time.monotonic() - start
    return plan


def local_check(args: List[str], plots: bool, plan_only: bool) -> int:
    product_dir, orbit_dir, out = args[:3]
    jobs = os.cpu_count() or 1
    rest = args[3:]
    # Read by hand, left to right, rather than by argparse: the first fault met is the one named (argparse
    # names a bad --jobs value before an unknown word met earlier), "-j2" is no option, and "--jobs=" takes
    # the number that follows.
    while rest:
        if rest[0] in ("--jobs", "-j") or rest[0].startswith("--jobs="):
            option, _, value = rest[0].partition("=")
            if not value:
                if len(rest) < 2:
                    raise UsageError("%s needs a number of batch processes" % option)
                value = rest[1]
                rest = rest[1:]
            if not re.fullmatch(r"[0-9]+", value) or int(value) < 1:
                raise UsageError("%s takes a number of batch processes, 1 or more, not '%s'" % (option, value))
            jobs = int(value)
            rest = rest[1:]
        else:
            raise UsageError("%s is no option of a local check: the products run on this machine's cores "
                             "(--jobs N); for several machines use --slurm" % rest[0])
    program = require_quelmar()
    product_dir, orbit_dir, out = prepare(product_dir, orbit_dir, None if plan_only else out, make_out=False)
    times: Dict[str, float] = {}
    if plan_only:
        products = discover_products(product_dir)
        require_products(products, product_dir, orbit_dir)
        plan = describe_and_plan(program, products, orbit_dir, None, jobs, times)
        print_plan(plan)
        return 1 if any(not p.args for p in plan) else 0
    begin = time.monotonic()
    # The orbits and the first few products first, so that runs start while the rest are described.
    products = discover_products(product_dir, out)
    require_products(products, product_dir, orbit_dir)
    make_folder(out)
    write_check(out, product_dir, orbit_dir)
    orbit_files = discover_files(orbit_dir, set(products), out)
    head, tail = products[:jobs * FIRST_PRODUCTS_PER_JOB], products[jobs * FIRST_PRODUCTS_PER_JOB:]
    described = describe(program, orbit_files + head, jobs)
    times["describe"] = time.monotonic() - begin
    tell_left_out(orbits_left_out(described, orbit_files), orbit_dir, out)
    start = time.monotonic()
    planner = Planner(orbits_of(described, orbit_files), orbit_dir, out)
    plan = planner.add(head, described)
    times["plan"] = time.monotonic() - start

    def more() -> List[Planned]:
        start = time.monotonic()
        described = describe(program, tail, jobs)
        times["describe"] += time.monotonic() - start
        start = time.monotonic()
        rest = planner.add(tail, described)
        plan.extend(rest)
        write_plan(out, plan)
        times["plan"] += time.monotonic() - start
        return rest

    start = time.monotonic()
    progress = Progress(len(products), sys.stderr)
    try:
        first_row = run_batches(program, out, list(plan), jobs, plots, progress, joblog=True, more=more,
                                total=len(products))
    finally:
        progress.close()
    times["batch"] = time.monotonic() - start
    if first_row is not None:
        times["first row after"] = first_row - begin
    start = time.monotonic()
    if sys.stderr.isatty():
        sys.stderr.write("gathering the table, the trend plots and the page ...\033[K\r")
        sys.stderr.flush()
    status, lines = gather(out, None)
    if sys.stderr.isatty():
        sys.stderr.write("\033[K")
    times["gather"] = time.monotonic() - start
    times["whole"] = time.monotonic() - begin
    closing_note(out, lines, times, sys.stdout)
    return status


def one_check(product: str, orbit_dir: str, out: str, plots: bool) -> int:
    program = require_quelmar()
    if not os.path.exists(product):
        raise UsageError("No product %s" % product)
    _, orbit_dir, out = prepare(os.path.dirname(product) or ".", orbit_dir, out)
    # OUT_DIR holds the product's files alone.
    plan = describe_and_plan(program, [os.path.abspath(product)], orbit_dir, out, 1, {}, list_left_out=False)
    p = plan[0]
    run_batches(program, out, [p], 1, plots, None, joblog=False)
    if not p.args:
        return p.status
    os.remove(os.path.join(out, "list-0.tsv"))
    shutil.rmtree(os.path.join(out, "joined-orbits"), ignore_errors=True)
    status_text = read_text(os.path.join(out, p.name + ".status")).strip()
    status = int(status_text) if status_text.isdigit() else 1
    return 0 if status == NOTHING_COMPARED else status


def slurm_array_limit() -> int:
    """The most tasks one job array may have."""
    try:
        text = subprocess.run(["scontrol", "show", "config"], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL).stdout.decode("utf-8", "replace")
    except OSError:
        text = ""
    match = re.search(r"^MaxArraySize\s*=\s*([0-9]+)", text, re.M)
    size = int(match.group(1)) if match and int(match.group(1)) > 1 else 1001
    return size - 1


def sbatch(arguments: List[str]) -> Tuple[int, str]:
    result = subprocess.run(["sbatch", "--parsable"] + arguments, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
    return result.returncode, result.stdout.decode("utf-8", "replace").strip().split(";")[0]


def slurm_check(args: List[str], plots: bool) -> int:
    if not shutil.which("sbatch"):
        raise UsageError("%s needs sbatch (Debian package slurm-client), which is not on the PATH" % PROG)
    program = require_quelmar()
    product_dir, orbit_dir, out = prepare(*args[:3], make_out=False)
    wait = [a for a in args[3:] if a == "--wait"]
    options = [a for a in args[3:] if a != "--wait"]
    products = discover_products(product_dir, out)
    require_products(products, product_dir, orbit_dir)
    make_folder(out)
    write_check(out, product_dir, orbit_dir)
    plan = describe_and_plan(program, products, orbit_dir, out, os.cpu_count() or 1, {})
    write_plan(out, plan)
    for p in plan:
        if not p.args:
            write_unplanned(out, p)
    Joiner().all(out, plan)
    runs = [p for p in plan if p.args]
    tasks = max(1, min(len(runs), slurm_array_limit()))
    write_lists(out, runs, tasks)
    me = [sys.executable or "/usr/bin/python3", launch.PROGRAM]
    task = me + (["--plots"] if plots else []) + ["--task", out]
    status, array = sbatch(["--array=0-%d" % (tasks - 1), "--cpus-per-task=1", "--job-name=quelmar-check",
                            "--output=%s/slurm-%%A_%%a.out" % out] + options +
                           ["--wrap", " ".join(shlex.quote(a) for a in task)])
    if status != 0:
        raise UsageError("sbatch could not submit the job array (its message is above)")
    print("Submitted job array %s: %d products in %d tasks" % (array, len(plan), tasks))
    sys.stdout.flush()
    status, gathering = sbatch(["--dependency=afterany:%s" % array, "--job-name=quelmar-gather",
                                "--output=%s/slurm-gather-%%j.out" % out] + options + wait +
                               ["--wrap", " ".join(shlex.quote(a) for a in me + ["--gather", out,
                                                                                os.path.join(out, "products.txt")])])
    print("Submitted gathering job %s: the table will be %s/summary.tsv" % (gathering, out))
    return status


def task_check(out: str, plots: bool) -> int:
    """One task of the Slurm array: its batch list OUT_DIR/list-ID.tsv, each run's row as it ends."""
    task_id = os.environ.get("SLURM_ARRAY_TASK_ID", "")
    if not task_id.isdigit():
        raise UsageError("--task runs in a Slurm array task (no SLURM_ARRAY_TASK_ID)")
    program = require_quelmar()
    state = {item.get("name"): item for item in load_state(out)}
    runs = []
    for line in read_text(os.path.join(out, "list-%s.tsv" % task_id)).split("\n"):
        if not line:
            continue
        fields = line.split("\t")
        name = os.path.basename(fields[0])
        item = state.get(name, {})
        p = Planned(str(item.get("path", "")), name, orbit_names=item.get("orbit", ""), note=item.get("note", ""),
                    args=fields[1:])
        runs.append(p)
    run_batches_from_list(program, out, os.path.join(out, "list-%s.tsv" % task_id), runs, plots)
    bad = 0
    for p in runs:
        status_text = read_text(os.path.join(out, p.name + ".status")).strip()
        if status_text not in ("0", str(NOTHING_COMPARED)):
            bad = 1
    return bad


def compare_mode(operands: List[str], plots: bool) -> int:
    """[--plots] --compare REFERENCE_ORBIT_DIR OTHER_ORBIT_DIR OUT_DIR [--jobs N] [-frame NAME] [-helmert N]
    [-step S]: the comparison of two orbit folders (with --plots, each pair's -diffs file and picture),
    quelmar's own options of a comparison passed to each pair's run. Every option is checked before
    anything is described or written."""
    jobs = os.cpu_count() or 1
    given: Dict[str, str] = {}
    rest = operands[CHECK_FOLDERS:]
    # Left to right, as a local check reads its options: the first fault met is the one named.
    while rest:
        name, equals, value = rest[0].partition("=")
        if name in ("--jobs", "-j") and (equals or len(rest) > 1):
            value, rest = (value, rest[1:]) if equals else (rest[1], rest[2:])
            if not re.fullmatch(r"[0-9]+", value) or int(value) < 1:
                raise UsageError("--jobs takes a number of batch processes, 1 or more, not '%s'" % value)
            jobs = int(value)
        elif passed_option(rest[0]):
            rest = take(rest[0], rest[1:], given)
        else:
            raise UsageError("--compare takes %s" % MODE_OF_NAME["compare"].operands)
    return compare_folders(operands[0], operands[1], operands[2], jobs, plots, arguments(given))


# The options that may come before a mode or the folders, in any order and
# repeated: they set flags of every mode.
FLAG_OPTIONS = ("--plots", "--plan")
# The options given first, for the guess of a misspelt one.
LEADING_OPTIONS = FLAG_OPTIONS + ("--slurm", "--one", "--compare", "--gather", "--task", "--jobs", "--help")
# A prefix character no argument holds: a mode's parser takes every argument
# as an operand, so that a folder may be called -x.
NO_OPTION_PREFIX = "\0"


class CommandLineParser(argparse.ArgumentParser):
    """An argparse parser whose faults raise UsageError instead of ending the process."""

    def error(self, message):
        raise UsageError(message)


@dataclass(frozen=True)
class Mode:
    """A mode of the program: its subcommand's name, the option that selects it ("" when none does),
    the operands it takes in its message of a wrong count, and how many it takes."""
    name: str
    option: str
    operands: str
    counts: range


# The folders a local check takes: PRODUCT_DIR ORBIT_DIR OUT_DIR.
CHECK_FOLDERS = 3
MODES = [Mode("one", "--one", "PRODUCT ORBIT_DIR OUT_DIR", range(3, 4)),
         Mode("compare", "--compare", "REFERENCE_ORBIT_DIR OTHER_ORBIT_DIR OUT_DIR [--jobs N] " + COMPARE_USAGE,
              range(CHECK_FOLDERS, sys.maxsize)),
         Mode("task", "--task", "OUT_DIR", range(1, 2)),
         Mode("gather", "--gather", "OUT_DIR [LIST]", range(1, 3)),
         Mode("slurm", "--slurm", "PRODUCT_DIR ORBIT_DIR OUT_DIR [--wait] [SBATCH_OPTION...]", range(3, sys.maxsize)),
         Mode("plan", "", "PRODUCT_DIR ORBIT_DIR [OUT_DIR]", range(2, 4)),
         Mode("check", "", "PRODUCT_DIR ORBIT_DIR OUT_DIR", range(CHECK_FOLDERS, sys.maxsize))]
MODE_OF_OPTION = {m.option: m for m in MODES if m.option}
MODE_OF_NAME = {m.name: m for m in MODES}


def command_parser() -> CommandLineParser:
    """The parser of a command line whose first argument is a mode's name, the rest its operands.
    The operands are taken as they are (argparse would drop a "--" among them), and each mode counts
    them itself, as its message of a wrong count names what it takes."""
    parser = CommandLineParser(prog=PROG, add_help=False, allow_abbrev=False)
    modes = parser.add_subparsers(dest="mode", required=True, parser_class=CommandLineParser)
    for mode in MODES:
        sub = modes.add_parser(mode.name, prog="%s %s" % (PROG, mode.option or mode.name), add_help=False,
                               prefix_chars=NO_OPTION_PREFIX)
        sub.add_argument("operands", nargs=argparse.REMAINDER)
    return parser


def leading_flags(argv: List[str]) -> Tuple[bool, bool, List[str]]:
    """--plots and --plan taken from the front of the command line, and the rest, with a --jobs N
    given before the folders moved after them (where a local check takes it)."""
    args = list(argv)
    plots = plan_only = False
    while args and args[0] in FLAG_OPTIONS:
        if args.pop(0) == "--plots":
            plots = True
        else:
            plan_only = True
    if args and (args[0] in ("--jobs", "-j") or args[0].startswith("--jobs=")):
        count = 1 if "=" in args[0] else 2
        args = args[count:] + args[:count]
    return plots, plan_only, args


def mode_of(args: List[str], plan_only: bool) -> Tuple[Mode, List[str]]:
    """The mode a command line (after its flags) selects, by its first argument, and its operands."""
    if args and args[0] in MODE_OF_OPTION:
        words = [MODE_OF_OPTION[args[0]].name] + args[1:]
    else:
        words = ["plan" if plan_only else "check"] + args
    parsed = command_parser().parse_args(words)
    return MODE_OF_NAME[parsed.mode], parsed.operands


def folders_given(operands: List[str]) -> int:
    """The leading operands that are no option: the folders of a check."""
    return len(list(itertools.takewhile(lambda a: not a.startswith("-"), operands)))


def usage_fault(mode: Mode, operands: List[str]) -> str:
    """What is wrong with a command line that matches no form of the usage: a mode's operands of a
    wrong count, an unknown option, or too few folders (the leading words that are no option)."""
    if mode.option:
        return "%s takes %s" % (mode.option, mode.operands)
    if operands and operands[0].startswith("-"):
        close = difflib.get_close_matches(operands[0].split("=", 1)[0], LEADING_OPTIONS, n=1, cutoff=0.75)
        return "Unknown option %s%s" % (operands[0], " (did you mean %s?)" % close[0] if close else "")
    if mode.name == "plan":
        return "--plan takes %s" % mode.operands
    return "A check takes %s (%d given)" % (mode.operands, folders_given(operands))


def run_mode(mode: Mode, operands: List[str], plots: bool) -> Optional[int]:
    """Runs a mode on its operands; returns its exit status, or None when they match no form of the usage."""
    count_fits = len(operands) in mode.counts
    if mode.name == "one" and count_fits:
        return one_check(operands[0], operands[1], operands[2], plots)
    if mode.name == "compare" and count_fits:
        return compare_mode(operands, plots)
    if mode.name == "task":
        if not count_fits:
            raise UsageError("--task OUT_DIR is what a task of the Slurm array runs (the batch list of the "
                             "task's SLURM_ARRAY_TASK_ID in OUT_DIR); use --slurm to check an archive on Slurm")
        return task_check(os.path.abspath(operands[0]), plots)
    if mode.name == "gather" and count_fits:
        if not os.path.isdir(operands[0]):
            raise UsageError("No folder %s" % operands[0])
        if is_comparison_folder(operands[0]):  # a comparison of orbit folders: its table, trends and page
            if len(operands) == 2:
                raise UsageError("--gather OUT_DIR of a comparison of orbit folders takes no LIST")
            return gather_pairs(operands[0])
        status, _ = gather(operands[0], operands[1] if len(operands) == 2 else None)
        return status
    if mode.name == "slurm" and count_fits:
        return slurm_check(operands, plots)
    if mode.name == "plan" and count_fits and not operands[0].startswith("-"):
        return local_check(operands[:2] + [""], plots, plan_only=True)
    # Else the three folders of a check (with --plan too), then its options.
    if mode.option or folders_given(operands) < CHECK_FOLDERS:
        return None
    return local_check(operands, plots, plan_only=mode.name == "plan")


def main(argv: List[str]) -> int:
    """The program on its command line: the exit status (the module's docstring)."""
    plots, plan_only, args = leading_flags(argv)
    try:
        if args and args[0] in ("-h", "--help"):
            sys.stdout.write(USAGE)
            sys.stdout.write("Checks every product under PRODUCT_DIR against the orbit under ORBIT_DIR that covers"
                             " it, with quelmar; see man quelmar-check-archive.\n")
            sys.stdout.write("--compare compares every orbit of OTHER_ORBIT_DIR with each of REFERENCE_ORBIT_DIR "
                             "that covers its satellite and span, with quelmar --compare, passing it any of %s.\n"
                             % compare_help())
            return 0
        mode, operands = mode_of(args, plan_only)
        status = run_mode(mode, operands, plots)
        if status is not None:
            return status
        if argv:  # without any argument, the usage alone
            sys.stderr.write("ERROR: %s\n" % usage_fault(mode, operands))
        sys.stderr.write(USAGE)
        return 2
    except UsageError as error:
        sys.stderr.write("ERROR: %s\n" % error)
        return 2
    except NothingToCheck as error:
        sys.stderr.write("ERROR: %s\n" % error)
        return NOTHING_TO_CHECK
    except KeyboardInterrupt:
        sys.stderr.write("\n%s: interrupted\n" % PROG)
        return 130


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
