"""pos_vek files that follow each other, joined into the one orbit file a run reads."""

import bz2
import gzip
import lzma
import re
import subprocess
import zipfile

from .table import first_line

# The first bytes of a file compressed by compress (.Z).
COMPRESS_MAGIC = b"\x1f\x9d"

def posvek_bytes(path: str) -> bytes:
    """The uncompressed content of the pos_vek file `path`, whatever quelmar reads it through:
    plain, gzip, Unix compress, bzip2, xz, or the first member of a zip archive (told by its
    magic bytes, as quelmar tells it). Raises OSError."""
    with open(path, "rb") as stream:
        head = stream.read(6)
    try:
        if head.startswith(b"\x1f\x8b"):
            with gzip.open(path, "rb") as stream:
                return stream.read()
        if head.startswith(b"BZh"):
            with bz2.open(path, "rb") as stream:
                return stream.read()
        if head.startswith(b"\xfd7zXZ\x00"):
            with lzma.open(path, "rb") as stream:
                return stream.read()
        if head.startswith(b"PK\x03\x04"):
            with zipfile.ZipFile(path) as archive:
                return archive.read(archive.namelist()[0])
    except (EOFError, ValueError, IndexError, lzma.LZMAError, zipfile.BadZipFile) as error:
        raise OSError("%s: %s" % (path, error)) from error
    if head.startswith(COMPRESS_MAGIC):
        result = subprocess.run(["gzip", "-dc", "--", path], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if result.returncode != 0:
            raise OSError("%s: %s" % (path, first_line(result.stderr.decode("utf-8", "replace"))))
        return result.stdout
    with open(path, "rb") as stream:
        return stream.read()


def join_posvek(output: str, parts) -> None:
    """Joins pos_vek files in the order given into one plain file: of each (file, low, high) the
    records within [low, high] (pos_vek s; None for no bound). Lines that are no record pass
    unchanged, so that quelmar reports them; records at the start of a file that do not come
    after the last one kept are the overlap of two days and are left out. Raises OSError."""
    record = re.compile(rb"^[0-9]*\.?[0-9]+$")
    have_last, last = False, 0.0
    with open(output, "wb") as out:
        for path, low, high in parts:
            data = posvek_bytes(path)
            in_overlap = have_last
            lines = data.splitlines(keepends=True)
            for i, line in enumerate(lines):
                fields = line.split()
                if len(fields) >= 7 and fields[2].isdigit() and record.match(fields[3]):
                    t = float(fields[2]) + float(fields[3])
                    if (low is not None and t < low) or (high is not None and t > high):
                        continue
                    if in_overlap and t <= last:
                        continue
                    in_overlap, last, have_last = False, t, True
                    if low is None and high is None:
                        # A file kept whole: past its overlap every line passes; only its last record
                        # counts for the next file.
                        out.write(b"".join(lines[i:]))
                        if not lines[-1].endswith(b"\n"):
                            out.write(b"\n")
                        for tail in reversed(lines[i + 1:]):
                            f = tail.split()
                            if len(f) >= 7 and f[2].isdigit() and record.match(f[3]):
                                last = float(f[2]) + float(f[3])
                                break
                        break
                out.write(line if line.endswith(b"\n") else line + b"\n")
