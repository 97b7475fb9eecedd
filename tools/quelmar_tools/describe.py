"""Finding an archive's products and orbits, and what `quelmar --describe` says each file holds."""

import concurrent.futures
import dataclasses
import gzip
import json
import os
import shutil
import subprocess
import sys
import zlib
from typing import Dict, List, Optional, Tuple

from . import formats
from .faults import UsageError
from .table import first_line, tsv_escape, write_atomic
from .table import LEFT_OUT_FILE, LEFT_OUT_SHOWN

LEFT_OUT_HEADER = "orbit_file\treason"

# Files under PRODUCT_DIR that are products: files with these endings, and
# folders with these (product folders, whose measurement file quelmar finds).
PRODUCT_FILE_ENDINGS = (".nc", ".nc.gz")
# The first bytes of a netCDF file of another name (Jason-2 IGDR files have
# no ending): netCDF-3 (classic, 64-bit offset, CDF-5) and HDF5 (netCDF-4),
# whose signature may also follow a user block of 512, 1024 or 2048 bytes.
NETCDF3_SIGNATURES = (b"CDF\x01", b"CDF\x02", b"CDF\x05")
HDF5_SIGNATURE = b"\x89HDF\r\n\x1a\n"
HDF5_SIGNATURE_OFFSETS = (0, 512, 1024, 2048)
PRODUCT_FOLDER_ENDINGS = (".SEN3", ".SEN6")

# Files given to one `quelmar --describe` process at most, so that command
# lines stay far below the system's limit.
DESCRIBE_CHUNK = 2000


@dataclasses.dataclass
class Orbit:
    path: str
    format: str
    satellites: List[str]
    orbit_class: str
    records: int
    first: float    # TAI s since 2000-01-01
    last: float
    # The satellite each of `satellites` is, as quelmar's table of known satellites names it
    # (--describe's "satellite_names"; None where quelmar does not know it).
    satellite_names: List[Optional[str]] = dataclasses.field(default_factory=list)


def netcdf_content(path: str) -> bool:
    """Whether the file `path` begins as a netCDF file does (plain, or the start of a gzip stream
    of one); False for a file that cannot be read."""
    try:
        with open(path, "rb") as stream:
            head = stream.read(HDF5_SIGNATURE_OFFSETS[-1] + len(HDF5_SIGNATURE))
        if head.startswith(b"\x1f\x8b"):
            with gzip.open(path, "rb") as stream:
                head = stream.read(HDF5_SIGNATURE_OFFSETS[-1] + len(HDF5_SIGNATURE))
    except (OSError, EOFError, zlib.error):
        return False
    return head.startswith(NETCDF3_SIGNATURES) or any(
        head[at:at + len(HDF5_SIGNATURE)] == HDF5_SIGNATURE for at in HDF5_SIGNATURE_OFFSETS)


def discover_products(folder: str, out: Optional[str] = None) -> List[str]:
    """Every product under `folder`: files *.nc, *.nc.gz, other files whose content is netCDF
    (netcdf_content), and folders *.SEN3, *.SEN6 (not entered); the output folder `out`, should
    it lie below, is left out (its -diffs files are no products)."""
    found = []
    for top, dirs, files in os.walk(folder):
        dirs.sort()
        for d in list(dirs):
            if out and os.path.join(top, d) == out:
                dirs.remove(d)
            elif d.endswith(PRODUCT_FOLDER_ENDINGS):
                found.append(os.path.join(top, d))
                dirs.remove(d)
            elif d.startswith("."):
                dirs.remove(d)
        found += [os.path.join(top, f) for f in files
                  if f.endswith(PRODUCT_FILE_ENDINGS)
                  or (not f.startswith(".") and netcdf_content(os.path.join(top, f)))]
    return sorted(found)


def discover_files(folder: str, leave_out, out: Optional[str] = None) -> List[str]:
    """Every regular file under `folder` (hidden ones, product folders and the output folder `out`
    left out, and the paths in `leave_out`)."""
    found = []
    for top, dirs, files in os.walk(folder):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and not d.endswith(PRODUCT_FOLDER_ENDINGS)
                         and not (out and os.path.join(top, d) == out))
        for f in files:
            path = os.path.join(top, f)
            if not f.startswith(".") and path not in leave_out and os.path.isfile(path):
                found.append(path)
    return sorted(found)


def quelmar_program() -> str:
    return os.environ.get("QUELMAR") or "quelmar"


def require_quelmar() -> str:
    """The program's path; UsageError unless it runs. Its list of orbit formats (`--formats`) is learnt on
    the way (formats.KNOWN)."""
    program = quelmar_program()
    found = shutil.which(program)
    if not found:
        if "/" in program:
            raise UsageError("Cannot run %s (from QUELMAR): no such executable file" % program)
        raise UsageError("Cannot find %s on the PATH: install it, or set QUELMAR to the program's path" % program)
    try:
        result = subprocess.run([found, "--formats"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
    except OSError as error:
        raise UsageError("%s does not run: %s" % (program, error.strerror))
    if result.returncode != 0:
        line = first_line(result.stderr.decode("utf-8", "replace").strip("\n"))
        raise UsageError("%s does not run (exit status %d)%s" % (program, result.returncode,
                                                                 ": " + line if line else ""))
    formats.learn(result.stdout.decode("utf-8", "replace"))
    return found


def describe(program: str, paths: List[str], jobs: int) -> Dict[str, dict]:
    """Every path's description by `quelmar --describe`, in chunks run `jobs` at a time."""
    chunks = [paths[i:i + DESCRIBE_CHUNK] for i in range(0, len(paths), DESCRIBE_CHUNK)]
    if len(chunks) < jobs and len(paths) >= 64:
        size = -(-len(paths) // jobs)
        chunks = [paths[i:i + size] for i in range(0, len(paths), size)]

    def run(chunk):
        result = subprocess.run([program, "--describe"] + chunk, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        lines = result.stdout.decode("utf-8", "surrogateescape").splitlines()
        if result.returncode != 0 or len(lines) != len(chunk):
            message = first_line(result.stderr.decode("utf-8", "replace").strip("\n"))
            raise UsageError("%s --describe failed (exit status %d, %d lines for %d files)%s" % (
                program, result.returncode, len(lines), len(chunk), ": " + message if message else ""))
        out = {}
        for path, line in zip(chunk, lines):
            try:
                out[path] = json.loads(line)
            except ValueError:
                out[path] = None
            if not isinstance(out[path], dict) or out[path].get("path") != path:
                raise UsageError("%s --describe wrote a line that does not describe %s: %s" % (program, path, line))
        return out

    described: Dict[str, dict] = {}
    with concurrent.futures.ThreadPoolExecutor(max(1, min(jobs, len(chunks)))) as pool:
        for part in pool.map(run, chunks):
            described.update(part)
    return described


def orbits_of(described: Dict[str, dict], paths: List[str]) -> List[Orbit]:
    orbits = []
    for path in paths:
        d = described.get(path, {})
        if d.get("kind") != "orbit" or d.get("format") not in formats.KNOWN:
            continue
        if not isinstance(d.get("first_tai"), (int, float)) or not isinstance(d.get("last_tai"), (int, float)):
            continue
        names = [n if isinstance(n, str) else None for n in d.get("satellite_names") or []]
        orbits.append(Orbit(path, d["format"], list(d.get("satellites") or []), d.get("orbit_class") or "unknown",
                            int(d.get("records") or 0), float(d["first_tai"]), float(d["last_tai"]), names))
    return orbits


def orbits_left_out(described: Dict[str, dict], paths: List[str]) -> List[Tuple[str, str]]:
    """The files of `paths` that orbits_of leaves out, each with why, in their order."""
    taken = {o.path for o in orbits_of(described, paths)}
    left_out = []
    for path in paths:
        if path in taken:
            continue
        d = described.get(path) or {}
        kind = d.get("kind")
        error = str(d.get("error") or "")
        if kind == "error" and "Unknown file format" in error.split(";", 1)[0]:
            reason = "no orbit of a format quelmar reads (%s), nor a product" % ", ".join(formats.names())
        elif kind == "error":
            reason = error.split("; ERROR: ", 1)[0] or "quelmar cannot read it"
        elif kind == "product":
            reason = "a product, not an orbit"
        elif kind == "eop":
            reason = "an Earth orientation file (for -eop), not an orbit"
        elif kind == "orbit" and d.get("format") in formats.KNOWN:
            reason = "an orbit without records"
        else:
            reason = "quelmar describes it as %s %s" % (kind, d.get("format") or "")
        left_out.append((path, reason.strip()))
    return left_out


def tell_left_out(left_out: List[Tuple[str, str]], orbit_dir: str, out: Optional[str]) -> None:
    """Names the orbit files left out on standard error (the first LEFT_OUT_SHOWN), and writes them all to
    OUT_DIR/orbits-left-out.tsv when there is an OUT_DIR (an empty list without any)."""
    if out is not None:
        write_atomic(os.path.join(out, LEFT_OUT_FILE), LEFT_OUT_HEADER + "\n" + "".join(
            "%s\t%s\n" % (tsv_escape(os.path.relpath(path, orbit_dir)), tsv_escape(reason))
            for path, reason in left_out))
    if not left_out:
        return
    shown = left_out if out is None else left_out[:LEFT_OUT_SHOWN]
    lines = ["WARNING: %d file%s under %s left out, no orbit quelmar reads:" % (
        len(left_out), "" if len(left_out) == 1 else "s", orbit_dir)]
    lines += ["  %s: %s" % (os.path.relpath(path, orbit_dir), reason) for path, reason in shown]
    if len(shown) < len(left_out):
        lines.append("  ... and %d more (%s)" % (len(left_out) - len(shown), os.path.join(out, LEFT_OUT_FILE)))
    sys.stderr.write("\n".join(lines) + "\n")


