"""The archive check (scripts/quelmar-check-archive) on a mixed folder of generated products.

The folder holds products of the three layouts, a compressed one, pos_vek days
joined across midnight (the second day compress-compressed, both holding the
midnight record), an SP3 day, an EOF file and a product along it, a product
without orbit, a product that fails in the middle of a batch (its latitude
variable renamed), one that compares nothing and a Jason-named product.
The archive script before this program (scripts/check-archive.sh at f9b11bb,
kept in tests/archive/before) checks the same folder: every row, report, summary and
standard error must be the same, where that script could find the orbit from
the name.

Environment: QUELMAR_EXE (quelmar), QUELMAR_SAMPLEGEN.
Run: /usr/bin/python3 -m pytest tests/archive/test_check_archive.py
"""

import gzip
import json
import os
import shutil
import subprocess
import sys
import zipfile

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
PROGRAM = os.path.join(ROOT, "scripts", "quelmar-check-archive")
FIXTURES = os.path.join(ROOT, "tests", "fixtures")
OLD_SCRIPT = os.path.join(HERE, "before", "check-archive.sh")
from quelmar_tools import command_check, describe, join, plan, table

QUELMAR = os.environ.get("QUELMAR_EXE", "")
SAMPLEGEN = os.environ.get("QUELMAR_SAMPLEGEN", "")
needs_programs = pytest.mark.skipif(not (QUELMAR and SAMPLEGEN), reason="QUELMAR_EXE and QUELMAR_SAMPLEGEN not set")





def quelmar_env(tmp):
    """The environment of the new program: QUELMAR, the quelmar under test."""
    return dict(os.environ, QUELMAR=QUELMAR)


def run(args, env, cwd=None):
    return subprocess.run(args, env=env, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          universal_newlines=True)


def generate(date, orbit, product, *options, duration=7200):
    subprocess.run([SAMPLEGEN, "--date", date, "--orbit-duration", str(duration), "--orbit", orbit,
                    "--product", product] + list(options), check=True, stdout=subprocess.DEVNULL)


def posvek_to_sp3(posvek, sp3, satellite="L39"):
    """An SP3-c file (GPS time, km) of the records of a pos_vek file (GPS, Earth-fixed km)."""
    records = [line.split() for line in open(posvek) if len(line.split()) >= 7]
    y, mo, d = records[0][0].split("-")
    h, mi, s = records[0][1].split(":")
    lines = ["#cP%4d %2d %2d %2d %2d %11.8f %7d ORBIT IGS08 FIT  TST" % (
        int(y), int(mo), int(d), int(h), int(mi), float(s), len(records)),
        "## %4d %15.8f %14.8f %5d %15.13f" % (0, 0.0, 10.0, 0, 0.0),
        "+    1   %s  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0" % satellite]
    lines += ["+          0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0"] * 4
    lines += ["++         0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0"] * 5
    lines += ["%c L  cc GPS ccc cccc cccc cccc cccc ccccc ccccc ccccc ccccc",
              "%c cc cc ccc ccc cccc cccc cccc cccc ccccc ccccc ccccc ccccc",
              "%f  0.0000000  0.000000000  0.00000000000  0.000000000000000",
              "%f  0.0000000  0.000000000  0.00000000000  0.000000000000000",
              "%i    0    0    0    0      0      0      0      0         0",
              "%i    0    0    0    0      0      0      0      0         0"]
    lines += ["/* generated from a pos_vek file for the archive test"] * 4
    for r in records:
        y, mo, d = r[0].split("-")
        h, mi, s = r[1].split(":")
        lines.append("*  %4d %2d %2d %2d %2d %11.8f" % (int(y), int(mo), int(d), int(h), int(mi), float(s)))
        lines.append("P%s%14.6f%14.6f%14.6f%14.6f" % (satellite, float(r[4]), float(r[5]), float(r[6]), 999999.999999))
    lines.append("EOF")
    with open(sp3, "w") as stream:
        stream.write("\n".join(lines) + "\n")


def make_mixed_folder(root):
    products, orbits = os.path.join(root, "in products"), os.path.join(root, "orbit files")
    os.makedirs(products)
    os.makedirs(orbits)
    P = lambda name: os.path.join(products, name)
    O = lambda name: os.path.join(orbits, name)
    scratch = os.path.join(root, "scratch.pos")
    generate("2024-03-01", O("2024-03-01.pos"), P("ALT_2024-03-01_A.nc"), "--product-start", "600",
             "--product-duration", "60")
    generate("2024-03-01", scratch, P("ALT_2024-03-01_B.nc"), "--product-start", "3600", "--product-duration", "60",
             "--outside", "2", "--layout", "sentinel3")
    subprocess.run(["gzip", P("ALT_2024-03-01_B.nc")], check=True)
    # Fails in its run, in the middle of the batch: an altitude in the middle does not fit 32 bits.
    generate("2024-03-01", scratch, os.path.join(root, "e.nc"), "--product-start", "1200", "--product-duration", "60")
    cdl = subprocess.run(["ncdump", os.path.join(root, "e.nc")], stdout=subprocess.PIPE, check=True,
                         universal_newlines=True).stdout
    cdl = cdl.replace("int altitude(time)", "int64 altitude(time)").replace(
        "altitude:_FillValue = 2147483647 ;", "altitude:_FillValue = 2147483647LL ;")
    head, values = cdl.split("   altitude = ", 1)
    values = values.split(",", 31)
    values[30] = " 3372639247"
    with open(os.path.join(root, "e.cdl"), "w") as stream:
        stream.write(head + "   altitude = " + ",".join(values))
    subprocess.run(["ncgen", "-4", "-o", P("ALT_2024-03-01_E.nc"), os.path.join(root, "e.cdl")], check=True)
    # Its latitude is not where the layout has it: quelmar cannot describe it (nor run it).
    shutil.copy(os.path.join(root, "e.nc"), P("ALT_2024-03-01_F.nc"))
    import netCDF4
    with netCDF4.Dataset(P("ALT_2024-03-01_F.nc"), "a") as ds:
        ds["data_01"].renameVariable("latitude", "not_latitude")
    generate("2024-03-02", O("2024-03-02.pos"), P("ALT_2024-03-02_A.nc"), "--product-start", "600",
             "--product-duration", "60", "--bias", "0.01", "--layout", "jason")
    subprocess.run(["gzip", O("2024-03-02.pos")], check=True)
    # The same Jason product under a Jason name, which holds no date the old script read.
    shutil.copy(P("ALT_2024-03-02_A.nc"), P("JA3_GPN_2PfP001_001_20240302_001000_20240302_001100.nc"))
    generate("2024-03-04", scratch, P("ALT_2024-03-04_A.nc"), "--product-duration", "60")  # no orbit
    # An SP3 day.
    generate("2024-03-10", os.path.join(root, "sp3.pos"), P("ALT_2024-03-10_S.nc"), "--product-start", "3000",
             "--product-duration", "120")
    posvek_to_sp3(os.path.join(root, "sp3.pos"), O("2024-03-10.sp3"))
    # An EOF file (10 min of a restituted orbit), and a product along it; the file is in the orbit
    # folder as the data portals deliver it, a .TGZ with its header file.
    shutil.copy(os.path.join(FIXTURES, "eof", "s1a_resorb_10min.EOF"), os.path.join(root, "S1A_RESORB.EOF"))
    subprocess.run([SAMPLEGEN, "--eof", os.path.join(root, "S1A_RESORB.EOF"), "--product", P("S1A_ALONG_EOF.nc"),
                    "--product-start", "60", "--product-duration", "300"], check=True, stdout=subprocess.DEVNULL)
    open(os.path.join(root, "S1A_RESORB.HDR"), "w").write("<?xml version=\"1.0\"?>\n<Earth_Explorer_Header/>\n")
    subprocess.run(["tar", "czf", O("S1A_RESORB.TGZ"), "-C", root, "S1A_RESORB.HDR", "S1A_RESORB.EOF"], check=True)
    # A CPF prediction (two hours of Jason-3, the only orbit of that day), and a product along it.
    shutil.copy(os.path.join(FIXTURES, "cpf", "jason3_2h.cne"), O("jason3_2h.cne"))
    subprocess.run([SAMPLEGEN, "--cpf", O("jason3_2h.cne"), "--product", P("J3_ALONG_CPF.nc"),
                    "--product-start", "1200", "--product-duration", "300"], check=True, stdout=subprocess.DEVNULL)
    # pos_vek days joined across midnight: 26 h split into two day files that share the midnight record.
    long_pos = os.path.join(root, "long.pos")
    for name, start, duration in (("MIS_2_20240305T235500_20240306T000500_0001.nc", 86100, 600),
                                  ("MIS_2_20240305T235000_20240305T235959_0001.nc", 85800, 200),
                                  ("MIS_2_20240306T000005_20240306T000500_0001.nc", 86405, 295)):
        generate("2024-03-05", long_pos, P(name), "--product-start", str(start), "--product-duration",
                 str(duration), duration=93600)
    lines = open(long_pos).read().splitlines(keepends=True)
    day1 = [l for l in lines if l.startswith("2024-03-05") or l.split()[1] == "00:00:00.000000"][:8641]
    open(O("2024-03-05.pos"), "w").writelines(day1)
    open(O("2024-03-06.pos"), "w").writelines(l for l in lines if l.startswith("2024-03-06"))
    subprocess.run(["compress", "-f", O("2024-03-06.pos")], check=True)
    open(os.path.join(orbits, "README"), "w").write("not an orbit\n")
    return products, orbits


@pytest.fixture(scope="module")
def checked(tmp_path_factory):
    """The mixed folder, checked by the old script and by the new program."""
    root = str(tmp_path_factory.mktemp("archive"))
    products, orbits = make_mixed_folder(root)
    old_script = OLD_SCRIPT
    env = dict(os.environ, QUELMAR=QUELMAR)
    old = run(["bash", old_script, products, orbits, os.path.join(root, "old"), "--jobs", "2"], env)
    new = run([sys.executable, PROGRAM, products, orbits, os.path.join(root, "new"), "--jobs", "2"],
              quelmar_env(root))
    return root, old, new


def rows(path):
    with open(path) as stream:
        lines = stream.read().splitlines()
    return {line.split("\t")[0]: line.split("\t") for line in lines[1:]}


# Products whose orbit the old script took from the name, as the new one takes it from the content.
SAME = ["ALT_2024-03-01_A.nc", "ALT_2024-03-01_B.nc.gz", "ALT_2024-03-01_E.nc", "ALT_2024-03-02_A.nc",
        "ALT_2024-03-10_S.nc", "MIS_2_20240305T235500_20240306T000500_0001.nc",
        "MIS_2_20240305T235000_20240305T235959_0001.nc", "MIS_2_20240306T000005_20240306T000500_0001.nc"]


@needs_programs
def test_same_rows_reports_and_summaries_as_the_old_script(checked):
    root, old, new = checked
    assert old.returncode == 1, old.stderr
    assert new.returncode == 1, new.stdout + new.stderr
    old_rows, new_rows = rows(os.path.join(root, "old", "summary.tsv")), rows(os.path.join(root, "new", "summary.tsv"))
    assert open(os.path.join(root, "new", "summary.tsv")).readline() == table.HEADER + "\n"
    for product in SAME:
        assert new_rows[product] == old_rows[product], product
        name = table.product_name(product)
        for suffix in (".report.txt", ".errors.txt", ".row.tsv"):
            assert open(os.path.join(root, "new", name + suffix), "rb").read() == \
                open(os.path.join(root, "old", name + suffix), "rb").read(), name + suffix
        old_summary, new_summary = (read_json(os.path.join(root, side, name + ".summary.json"))
                                    for side in ("old", "new"))
        if "+" in new_rows[product][1] and new_summary:  # a joined orbit is a file of the run's own
            old_summary.pop("orbit_file")
            new_summary.pop("orbit_file")
        assert new_summary == old_summary, name
    # The results the checks came to (the ok ones in the table above).
    results = {p: (r[2], r[3]) for p, r in new_rows.items()}
    assert results["ALT_2024-03-01_E.nc"] == ("2", "failed")
    assert new_rows["ALT_2024-03-01_E.nc"][-1] == "ERROR: NetCDF: Numeric conversion not representable"
    # Not described: status 2 and quelmar's message, as its run gives (where the stand-in describes it,
    # the run fails as the old script's did).
    unreadable = new_rows["ALT_2024-03-01_F.nc"]
    assert unreadable[2:4] == ["2", "failed"] and unreadable[-1].startswith("ERROR: ")
    assert results["MIS_2_20240305T235500_20240306T000500_0001.nc"] == ("0", "ok")
    assert new_rows["MIS_2_20240305T235500_20240306T000500_0001.nc"][1] == "2024-03-05.pos+2024-03-06.pos.Z"
    assert new_rows["ALT_2024-03-10_S.nc"][1:4] == ["2024-03-10.sp3", "0", "ok"]
    assert new_rows["S1A_ALONG_EOF.nc"][1:4] == ["S1A_RESORB.TGZ", "0", "ok"]  # the old script found no date
    assert new_rows["J3_ALONG_CPF.nc"][1:4] == ["jason3_2h.cne", "0", "ok"]
    # Content, not names: the Jason-named product is checked as its twin; the old script found no date.
    jason = new_rows["JA3_GPN_2PfP001_001_20240302_001000_20240302_001100.nc"]
    assert jason[1:] == new_rows["ALT_2024-03-02_A.nc"][1:]
    assert old_rows["JA3_GPN_2PfP001_001_20240302_001000_20240302_001100.nc"][3] == "failed"
    # Without an orbit: failed before running, with a message naming the product and the orbit folder.
    no_orbit = new_rows["ALT_2024-03-04_A.nc"]
    assert no_orbit[2:4] == ["1", "failed"] and no_orbit[-1].startswith("ERROR: No orbit in ")
    assert os.path.join(root, "orbit files") in no_orbit[-1]
    assert set(new_rows) == set(old_rows)
    assert not os.path.exists(os.path.join(root, "new", "joined-orbits"))


def read_json(path):
    text = open(path).read()
    return json.loads(text) if text.strip() else {}


@needs_programs
def test_closing_note_page_and_plan(checked):
    root, _, new = checked
    out = os.path.join(root, "new")
    lines = new.stdout.splitlines()
    assert lines[0] == "13 products: 10 checked, 0 nothing compared, 3 failed"
    assert lines[1].startswith("  ALT_2024-03-01_E.nc: ERROR: ")
    assert lines[2].startswith("  ALT_2024-03-01_F.nc: ERROR: ")
    assert lines[3].startswith("  ALT_2024-03-04_A.nc: ERROR: No orbit in ")
    assert "page: %s/index.html" % out in lines
    assert any(line.startswith("time: describe ") and "batch" in line and "gather" in line for line in lines)
    # The plan: product, orbit and why, as the page shows it.
    plan = rows(os.path.join(out, "plan.tsv"))
    assert plan["J3_ALONG_CPF.nc"][1:] == [
        "jason3_2h.cne", "predicted CPF; covers the product with 1200 s before and 5461 s after"]
    assert plan["MIS_2_20240305T235500_20240306T000500_0001.nc"][1:] == [
        "2024-03-05.pos+2024-03-06.pos.Z",
        "precise pos_vek, 2 files joined; covers the product with 86100 s before and 6901 s after"]
    page = open(os.path.join(out, "index.html")).read()
    assert "precise pos_vek, 2 files joined; covers the product with 86100 s before" in page
    # Links only to files that hold something: a product failed before its run has only its errors.
    row = page[page.index('data-product="ALT_2024-03-04_A"'):]
    row = row[:row.index("</tr>")]
    assert "ALT_2024-03-04_A.errors.txt" in row and "report.txt" not in row and "summary.json" not in row


@needs_programs
def test_plan_alone_runs_nothing(checked, tmp_path):
    root, _, _ = checked
    result = subprocess.run([sys.executable, PROGRAM, "--plan", os.path.join(root, "in products"),
                             os.path.join(root, "orbit files"), str(tmp_path / "never")], env=quelmar_env(root),
                            cwd=str(tmp_path), stdout=subprocess.PIPE, universal_newlines=True)
    assert result.returncode == 1  # a product has no orbit
    assert os.listdir(str(tmp_path)) == []  # nothing written, not even a joined orbit
    plan = {line.split("\t")[0]: line.split("\t")[1:] for line in result.stdout.splitlines()}
    assert plan["product"] == ["orbit", "reason"]
    assert plan["ALT_2024-03-01_A.nc"][0] == "2024-03-01.pos"
    assert plan["ALT_2024-03-01_B.nc.gz"] == [
        "2024-03-01.pos", "precise pos_vek; only part covered: covers 7200 s of the product's 7204 s"]
    assert plan["ALT_2024-03-04_A.nc"][0] == "-"


def orbit(path, fmt, cls, first, last, sats=()):
    return describe.Orbit(path, fmt, list(sats), cls, 100, first, last)


PRODUCT = {"kind": "product", "mission": "S6A", "first_tai": 10000.0, "last_tai": 13600.0}


@pytest.mark.parametrize("orbits, chosen, partly", [
    # precise over restituted, though the restituted has the longer margin
    ([orbit("/o/res.EOF", "eof", "restituted", 0, 50000), orbit("/o/poe.EOF", "eof", "precise", 9000, 15000)],
     "poe.EOF", False),
    # of two precise ones, the longer margin
    ([orbit("/o/a.sp3", "sp3", "precise", 9300, 14300), orbit("/o/b.sp3", "sp3", "precise", 8000, 16000)],
     "b.sp3", False),
    # covering the margin first, whatever the class
    ([orbit("/o/p.sp3", "sp3", "precise", 9900, 14000), orbit("/o/r.EOF", "eof", "restituted", 9000, 15000)],
     "r.EOF", False),
    # a precise orbit over a prediction
    ([orbit("/o/j3.cne", "cpf", "predicted", 0, 50000), orbit("/o/j3.sp3", "sp3", "precise", 9000, 15000)],
     "j3.sp3", False),
    # covering the span before covering a part
    ([orbit("/o/part.sp3", "sp3", "precise", 11000, 90000), orbit("/o/u.sp3", "sp3", "unknown", 9999, 13601)],
     "u.sp3", False),
    # a DORIS orbit as any other: the precise one
    ([orbit("/o/DOR_POR_AX", "doris", "restituted", 9000, 15000), orbit("/o/DOR_VOR_AX", "doris", "precise", 9000, 15000)],
     "DOR_VOR_AX", False),
    # a part when nothing covers it, and the note says so
    ([orbit("/o/part.sp3", "sp3", "precise", 11000, 90000)], "part.sp3", True),
    # pos_vek files that follow each other are joined; the day after within the margin
    ([orbit("/o/d1.pos", "posvek", "precise", 0, 12000), orbit("/o/d2.pos", "posvek", "precise", 12000, 20000),
      orbit("/o/d3.pos", "posvek", "precise", 20000, 30000)], "d1.pos+d2.pos", False),
])
def test_orbit_choice(orbits, chosen, partly):
    planned = plan.plan_product("/p/P.nc", PRODUCT, orbits, "/o")
    assert (planned.orbit_names, "only part covered" in planned.reason) == (chosen, partly), planned.reason


def test_reasons_give_every_duration_in_seconds():
    # Seconds throughout, so that reasons compare; days beside a duration from two days on.
    planned = plan.plan_product("/p/P.nc", PRODUCT, [orbit("/o/w.sp3", "sp3", "precise", 10000 - 3 * 86400,
                                                              13600 + 700)], "/o")
    assert planned.reason == "precise SP3; covers the product with 259200 s (3.0 d) before and 700 s after"
    planned = plan.plan_product("/p/P.nc", dict(PRODUCT, last_tai=10000.0 + 5 * 86400),
                                   [orbit("/o/w.sp3", "sp3", "precise", 0, 10000 + 4 * 86400)], "/o")
    assert planned.reason == ("precise SP3; only part covered: covers 345600 s (4.0 d) of the product's "
                              "432000 s (5.0 d)")


def test_orbit_choice_none_and_satellite():
    planned = plan.plan_product("/p/P.nc", PRODUCT, [orbit("/o/x.sp3", "sp3", "precise", 20000, 30000)], "/o")
    assert planned.args == [] and planned.error == \
        "ERROR: No orbit in /o covers /p/P.nc (TAI 10000.000000 = 2000-01-01T02:46:08Z to TAI 13600.000000 = " \
        "2000-01-01T03:46:08Z); its orbits span TAI 20000.000000 = 2000-01-01T05:32:48Z to TAI 30000.000000 = " \
        "2000-01-01T08:19:28Z"
    # Across a leap second, and within it (2016-12-31T23:59:60 UTC)
    assert [plan.tai_text(t) for t in (536544035.5, 536544036.0, 536544037.0)] == [
        "TAI 536544035.500000 = 2016-12-31T23:59:59Z", "TAI 536544036.000000",
        "TAI 536544037.000000 = 2017-01-01T00:00:00Z"]
    assert plan.plan_product("/p/P.nc", PRODUCT, [], "/o").error.endswith("); it holds no orbit")
    planned = plan.plan_product("/p/P.nc", PRODUCT, [orbit("/o/m.sp3", "sp3", "precise", 0, 90000, ("L39", "S6A"))],
                                   "/o")
    assert planned.args == ["-sp3", "/o/m.sp3", "-sat", "S6A", "-netcdf", "/p/P.nc", "-threads", "1"]


def test_a_product_of_20_hz_alone_is_run_at_that_rate():
    planned = plan.plan_product("/p/CS.nc", dict(PRODUCT, rates=[20], rate=20),
                                   [orbit("/o/x.sp3", "sp3", "precise", 0, 90000)], "/o")
    assert planned.args == ["-sp3", "/o/x.sp3", "-netcdf", "/p/CS.nc", "-threads", "1", "-rate", "20"]
    planned = plan.plan_product("/p/J.nc", dict(PRODUCT, rates=[1, 20], rate=1),
                                   [orbit("/o/x.sp3", "sp3", "precise", 0, 90000)], "/o")
    assert planned.args == ["-sp3", "/o/x.sp3", "-netcdf", "/p/J.nc", "-threads", "1"]


@needs_programs
def test_products_are_found_by_their_content_whatever_their_names(tmp_path):
    # A Jason-2 IGDR file has no ending; a netCDF-4 product may be gzipped under another name.
    # Orbits, hidden files and text files beside them are no products.
    generate("2024-03-01", str(tmp_path / "o.pos"), str(tmp_path / "A.nc"), "--product-duration", "60")
    generate("2024-03-01", str(tmp_path / "o.pos"), str(tmp_path / "JA2_IPR_2PcP016_210"), "--layout", "jason",
             "--product-duration", "60")
    with open(str(tmp_path / "A.nc"), "rb") as plain, gzip.open(str(tmp_path / "S6A_gzipped"), "wb") as packed:
        packed.write(plain.read())
    shutil.copy(str(tmp_path / "A.nc"), str(tmp_path / ".hidden"))
    (tmp_path / "notes.txt").write_text("CDF")
    (tmp_path / "empty").write_bytes(b"")
    found = [os.path.basename(p) for p in describe.discover_products(str(tmp_path))]
    assert found == ["A.nc", "JA2_IPR_2PcP016_210", "S6A_gzipped"]


def test_join_keeps_the_margin_and_drops_the_repeated_record(tmp_path):
    def day(name, start, count):
        path = tmp_path / name
        path.write_text("".join("2024-03-05 00:00:00.000000 %d 0.000000 1.0 2.0 3.0\n" % (start + 10 * i)
                                for i in range(count)))
        return str(path)
    first, second = day("a.pos", 1000, 101), day("b.pos", 2000, 101)  # share the record at 2000
    join.join_posvek(str(tmp_path / "j.pos"), [(first, 1500.0, None), (second, None, 2100.0)])
    epochs = [int(line.split()[2]) for line in open(tmp_path / "j.pos")]
    assert epochs == list(range(1500, 2101, 10))


@pytest.mark.parametrize("packer", ["plain", "gzip", "compress", "bzip2", "xz", "zip"])
def test_joined_days_read_through_every_compression_quelmar_reads(tmp_path, packer):
    text = b"2024-03-05 00:00:00.000000 1000 0.000000 1.0 2.0 3.0\n"
    path = tmp_path / "day"
    if packer == "zip":
        with zipfile.ZipFile(path, "w") as archive:
            archive.writestr("day.pos", text)
    else:
        plain = tmp_path / "day.pos"
        plain.write_bytes(text)
        command = "cat day.pos" if packer == "plain" else packer + " -c day.pos"
        subprocess.run(["sh", "-c", command + " > day"], cwd=tmp_path, check=True)
    assert join.posvek_bytes(str(path)) == text


@needs_programs
@pytest.mark.parametrize("program, message", [
    ("no-such-quelmar",
     "ERROR: Cannot find no-such-quelmar on the PATH: install it, or set QUELMAR to the program's path"),
    ("/no/such/quelmar", "ERROR: Cannot run /no/such/quelmar (from QUELMAR): no such executable file"),
    ("false", "ERROR: false does not run (exit status 1)"),
])
def test_quelmar_must_run_before_anything_is_done(tmp_path, program, message):
    (tmp_path / "p").mkdir()
    result = run([sys.executable, PROGRAM, str(tmp_path / "p"), str(tmp_path / "p"), str(tmp_path / "never")],
                 dict(os.environ, QUELMAR=program))
    assert (result.returncode, result.stdout, result.stderr) == (2, "", message + "\n")
    assert not (tmp_path / "never").exists()


def test_options_of_the_old_script(tmp_path):
    (tmp_path / "p").mkdir()
    folders = [str(tmp_path / "p")] * 2 + [str(tmp_path / "out")]
    result = run([sys.executable, PROGRAM] + folders + ["--sshloginfile", "nodes.txt"],
                 dict(os.environ, QUELMAR="true"))
    assert result.returncode == 2
    assert result.stderr == ("ERROR: --sshloginfile is no option of a local check: the products run on this "
                             "machine's cores (--jobs N); for several machines use --slurm\n")
    result = run([sys.executable, PROGRAM, "--task", "list", "orbits", "out", "2"], dict(os.environ))
    assert result.returncode == 2 and "use --slurm" in result.stderr


@needs_programs
def test_gather_lists_products_not_run(checked, tmp_path):
    root, _, _ = checked
    out = tmp_path / "gathered"
    out.mkdir()
    shutil.copy(os.path.join(root, "new", "ALT_2024-03-01_A.row.tsv"), str(out))
    (tmp_path / "list.txt").write_text("/x/ALT_2024-03-01_A.nc\n/x/Z_2024-03-09.nc.gz\n")
    result = run([sys.executable, PROGRAM, "--gather", str(out), str(tmp_path / "list.txt")], dict(os.environ))
    assert result.returncode == 1
    assert open(out / "summary.tsv").read().splitlines()[-1] == "Z_2024-03-09.nc.gz\t\t\tnot run" + "\t" * 17


@needs_programs
@pytest.mark.parametrize("product, status", [("MIS_2_20240305T235500_20240306T000500_0001.nc", 0),
                                             ("ALT_2024-03-04_A.nc", 1), ("ALT_2024-03-01_E.nc", 2)])
def test_one_product(checked, tmp_path, product, status):
    root, _, _ = checked
    out = tmp_path / "one"
    result = run([sys.executable, PROGRAM, "--one", os.path.join(root, "in products", product),
                  os.path.join(root, "orbit files"), str(out)], quelmar_env(root))
    assert result.returncode == status, result.stderr
    name = table.product_name(product)
    assert open(out / (name + ".row.tsv")).read() == open(os.path.join(root, "new", name + ".row.tsv")).read()
    assert sorted(os.listdir(str(out))) == sorted(name + suffix for suffix in (
        ".errors.txt", ".report.txt", ".row.tsv", ".summary.json") + ((".status",) if status != 1 else ()))


def test_day_files_sharing_the_midnight_record():
    # The product starts at the midnight record both days hold: the day before is joined for its
    # last ORBIT_MARGIN_S alone, as an adjacent day, and the product's own day whole.
    days = [orbit("/o/d1.pos", "posvek", "precise", 0, 86400), orbit("/o/d2.pos", "posvek", "precise", 86400, 172800)]
    planned = plan.plan_product("/p/P.nc", dict(PRODUCT, first_tai=86400.0, last_tai=89999.0), days, "/o")
    low = 86400.0 - plan.ORBIT_MARGIN_S - table.POSVEK_TO_TAI_S
    assert planned.join == [("/o/d1.pos", low, None), ("/o/d2.pos", None, None)]


@needs_programs
def test_products_checked_against_an_oem(tmp_path):
    # The orbit as an ITRF OEM of two segments (tests/support/oem_writer.py, from the SP3 copy of the
    # generated day), beside the product: the check finds it by its content and runs -oem on it.
    products, orbits, out = tmp_path / "products", tmp_path / "orbits", tmp_path / "out"
    products.mkdir()
    orbits.mkdir()
    generate("2024-03-01", str(tmp_path / "day.pos"), str(products / "ALT_2024-03-01_A.nc"),
             "--product-start", "600", "--product-duration", "60")
    posvek_to_sp3(str(tmp_path / "day.pos"), str(tmp_path / "day.sp3"))
    written = run([sys.executable, os.path.join(ROOT, "tests", "support", "oem_writer.py"), str(tmp_path / "day.sp3"),
                   str(orbits / "day.oem"), "--form", "xml"], os.environ.copy())
    assert written.returncode == 0, written.stderr
    result = run([sys.executable, PROGRAM, str(products), str(orbits), str(out)], quelmar_env(str(tmp_path)))
    assert (result.returncode, result.stdout.splitlines()[0]) == (0, "1 product: 1 checked, 0 nothing compared, 0 failed")
    plan_rows = (out / "plan.tsv").read_text().splitlines()
    assert plan_rows[1].split("\t")[1] == "day.oem", plan_rows


@needs_programs
def test_output_folder_inside_the_archive_is_left_out(tmp_path):
    # Products and orbits in one folder, the check's output below it, checked twice: the second
    # check finds the same product, not the files the first wrote.
    archive = tmp_path / "archive"
    archive.mkdir()
    generate("2024-03-01", str(archive / "2024-03-01.pos"), str(archive / "ALT_2024-03-01_A.nc"),
             "--product-start", "600", "--product-duration", "60")
    (archive / "checked" / "old").mkdir(parents=True)
    shutil.copy(str(archive / "ALT_2024-03-01_A.nc"), str(archive / "checked" / "ALT_2024-03-01_A.diffs.nc"))
    for _ in range(2):
        result = run([sys.executable, PROGRAM, str(archive), str(archive), str(archive / "checked")],
                     quelmar_env(str(tmp_path)))
        assert (result.returncode, result.stdout.splitlines()[0]) == (
            0, "1 product: 1 checked, 0 nothing compared, 0 failed")


# A Sentinel-6A product, as --describe gives it, and orbits of its own and of other satellites.
S6A_PRODUCT = dict(PRODUCT, mission="Sentinel 6A", satellite="Sentinel-6A")


def named_orbit(path, fmt, cls, sats, names):
    return describe.Orbit(path, fmt, list(sats), cls, 100, 0, 90000, list(names))


@pytest.mark.parametrize("product, orbits, chosen, sat", [
    # another satellite's precise orbit is passed over for the product's restituted one
    (S6A_PRODUCT, [named_orbit("/o/j3.sp3", "sp3", "precise", ["L39"], ["Jason-3"]),
                   named_orbit("/o/s6a.EOF", "eof", "restituted", ["Sentinel-6A"], ["Sentinel-6A"])], "s6a.EOF", None),
    # an orbit of a satellite quelmar does not know, and a pos_vek file (none), may be the product's
    (S6A_PRODUCT, [named_orbit("/o/x.sp3", "sp3", "precise", ["L98"], [None])], "x.sp3", None),
    (S6A_PRODUCT, [named_orbit("/o/d.pos", "posvek", "precise", [], [])], "d.pos", None),
    # a product whose satellite quelmar does not know takes any orbit
    (PRODUCT, [named_orbit("/o/j3.sp3", "sp3", "precise", ["L39"], ["Jason-3"])], "j3.sp3", None),
    # of an SP3 file of several satellites, the product's, by its SP3 id
    (S6A_PRODUCT, [named_orbit("/o/m.sp3", "sp3", "precise", ["L39", "L98"], ["Jason-3", "Sentinel-6A"])],
     "m.sp3", "L98"),
    # of an OEM of several objects, the product's, by its OBJECT_NAME, even before a precise orbit of another
    (S6A_PRODUCT, [named_orbit("/o/j3.sp3", "sp3", "precise", ["L39"], ["Jason-3"]),
                   named_orbit("/o/m.oem", "oem", "unknown", ["JASON-3", "SENTINEL-6A"], ["Jason-3", "Sentinel-6A"])],
     "m.oem", "SENTINEL-6A"),
])
def test_orbit_of_the_products_satellite(product, orbits, chosen, sat):
    planned = plan.plan_product("/p/P.nc", product, orbits, "/o")
    assert planned.orbit_names == chosen, planned.error
    assert (planned.args[planned.args.index("-sat") + 1] if "-sat" in planned.args else None) == sat
    left_out = "; 1 orbit of other satellites left out"
    assert planned.reason.endswith(left_out) == (chosen in ("s6a.EOF", "m.oem")), planned.reason


def test_no_orbit_of_the_products_satellite():
    planned = plan.plan_product("/p/P.nc", S6A_PRODUCT, [
        named_orbit("/o/j3.sp3", "sp3", "precise", ["L39"], ["Jason-3"]),
        named_orbit("/o/s1a.EOF", "eof", "precise", ["Sentinel-1A"], ["Sentinel-1A"])], "/o")
    assert (planned.args, planned.status) == ([], table.STATUS_NOT_PLANNED)
    assert planned.error == ("ERROR: No orbit of Sentinel-6A in /o covers /p/P.nc (TAI 10000.000000 to 13600.000000); "
                             "orbits of other satellites do: j3.sp3 (Jason-3); s1a.EOF (Sentinel-1A)")
    assert planned.reason == ("no orbit of Sentinel-6A overlaps the product, only orbits of other satellites: "
                              "j3.sp3 (Jason-3); s1a.EOF (Sentinel-1A)")


# 2024-03-10 00:00:00 GPS, in TAI seconds since 2000-01-01: 8835 days and TAI - GPS.
START_2024_03_10 = 8835 * 86400.0 + 19.0


@needs_programs
def test_other_satellites_and_differences_beyond_any_orbit_error(tmp_path):
    # A Jason-3 SP3 orbit; a Sentinel-6A product of its times gets no orbit, a Jason-3 one is
    # checked, and one 2 km off it ends with status 4: both failed, on the table and the page.
    import netCDF4
    products, orbits = tmp_path / "products", tmp_path / "orbits"
    products.mkdir()
    orbits.mkdir()
    day = str(tmp_path / "day.pos")
    for name, mission, options in (("S6A_P.nc", "Sentinel-6A", []), ("JA3_P.nc", "Jason-3", []),
                                   ("JA3_FAR.nc", "Jason-3", ["--bias", "2000"])):
        generate("2024-03-10", day, str(products / name), "--product-start", "600", "--product-duration", "60",
                 *options, duration=3600)
        with netCDF4.Dataset(str(products / name), "a") as ds:
            ds.setncattr("mission_name", mission)
    posvek_to_sp3(day, str(orbits / "ja3.sp3"), satellite="L39")
    out = tmp_path / "out"
    result = run([sys.executable, PROGRAM, str(products), str(orbits), str(out), "--jobs", "1"],
                 quelmar_env(tmp_path))
    assert result.returncode == 1, result.stdout + result.stderr
    table = rows(str(out / "summary.tsv"))
    assert table["S6A_P.nc"][1:4] == ["", "1", "failed"]
    assert table["S6A_P.nc"][-1] == (
        "ERROR: No orbit of Sentinel-6A in %s covers %s (TAI %.6f to %.6f); orbits of other satellites do: "
        "ja3.sp3 (Jason-3)" % (orbits, products / "S6A_P.nc", START_2024_03_10 + 600, START_2024_03_10 + 659))
    assert table["JA3_P.nc"][1:4] == ["ja3.sp3", "0", "ok"]
    assert table["JA3_FAR.nc"][1:4] == ["ja3.sp3", "4", "failed"]
    assert table["JA3_FAR.nc"][-1].startswith("WARNING: The RMS of the altitude differences, 2000.000 m, is beyond "
                                              "any orbit's error (1000 m)")
    assert result.stdout.splitlines()[0] == "3 products: 1 checked, 0 nothing compared, 2 failed"
    page = open(str(out / "index.html")).read()
    for name, css in (("S6A_P", "failed"), ("JA3_P", "checked"), ("JA3_FAR", "failed")):
        row = page[:page.index('data-product="%s"' % name)]
        assert row[row.rindex("<tr"):].startswith('<tr class="%s"' % css), name


SHARED_ORBITS = os.path.normpath(os.path.join(ROOT, "..", "shared", "data", "orbits"))
# Real orbit files quelmar cannot read (a CryoSat-2 test file whose TAI - UTC is wrong), kept beside
# the project; used where present.
# A CNES orbit bulletin, whose time scale only a run's -doris-time gives, is left out with the reader's
# message, which names the option (after the file's path).
SHARED_UNREADABLE_BY_MESSAGE = {
    "JA2_POR_AXPCNE20080625_170200_20080622_215527_20080624_002327":
        "is a CNES orbit bulletin (JA2_POR_AX), which does not state the time scale of its epochs: give it with "
        "-doris-time utc or -doris-time tai",
}
SHARED_UNREADABLE = {
    "CS_OPER_AUX_ORBDOP_20100706T215527_20100708T002327_0001.EEF": "ERROR: TAI and UTC are 33.000000 s apart",
}


@needs_programs
def test_orbit_files_it_cannot_read_are_named(tmp_path):
    # Beside the product's orbit: a README, an EOF file cut short, a product, an Earth orientation
    # file, and the real files above.
    products, orbits, out = tmp_path / "products", tmp_path / "orbits", tmp_path / "out"
    products.mkdir()
    orbits.mkdir()
    generate("2024-03-01", str(orbits / "2024-03-01.pos"), str(products / "ALT_2024-03-01_A.nc"),
             "--product-start", "600", "--product-duration", "60")
    (orbits / "README").write_text("orbits of the test\n")
    eof = open(os.path.join(FIXTURES, "eof", "s1a_resorb_10min.EOF"), "rb").read()
    (orbits / "cut.EOF").write_bytes(eof[:len(eof) // 2])
    shutil.copy(str(products / "ALT_2024-03-01_A.nc"), str(orbits / "stray.nc"))
    shutil.copy(os.path.join(FIXTURES, "earth", "c04_20_2008.txt"), str(orbits / "eopc04.1962-now"))
    expected = {"README": "no orbit of a format quelmar reads (pos_vek, SP3, EOF, DORIS, OEM, CPF), nor a product",
                "cut.EOF": "ERROR: Invalid XML: ", "stray.nc": "a product, not an orbit",
                "eopc04.1962-now": "an Earth orientation file (for -eop), not an orbit"}
    for name, reason in SHARED_UNREADABLE.items():
        if os.path.exists(os.path.join(SHARED_ORBITS, name)):
            shutil.copy(os.path.join(SHARED_ORBITS, name), str(orbits / name))
            expected[name] = reason
    for name, reason in SHARED_UNREADABLE_BY_MESSAGE.items():
        if os.path.exists(os.path.join(SHARED_ORBITS, name)):
            shutil.copy(os.path.join(SHARED_ORBITS, name), str(orbits / name))
            expected[name] = "ERROR: File %s %s" % (orbits / name, reason)
    result = run([sys.executable, PROGRAM, str(products), str(orbits), str(out)], quelmar_env(str(tmp_path)))
    assert result.returncode == 0, result.stderr
    lines = result.stderr.splitlines()
    assert lines[0] == "WARNING: %d files under %s left out, no orbit quelmar reads:" % (len(expected), orbits)
    told = dict(line[2:].split(": ", 1) for line in lines[1:])
    listed = dict(line.split("\t") for line in open(out / "orbits-left-out.tsv").read().splitlines()[1:])
    assert sorted(told) == sorted(listed) == sorted(expected)
    for name, reason in expected.items():
        assert told[name].startswith(reason) and listed[name] == told[name], name
    assert rows(str(out / "summary.tsv"))["ALT_2024-03-01_A.nc"][3] == "ok"
    # The plan alone says the same, and lists nothing.
    plan = run([sys.executable, PROGRAM, "--plan", str(products), str(orbits)], quelmar_env(str(tmp_path)))
    assert (plan.returncode, plan.stderr) == (0, result.stderr)


@needs_programs
@pytest.mark.parametrize("plan_only", [False, True])
def test_an_archive_with_nothing_to_check_is_no_success(tmp_path, plan_only):
    products, orbits, empty = tmp_path / "products", tmp_path / "orbits", tmp_path / "empty"
    for folder in (products, orbits, empty):
        folder.mkdir()
    generate("2024-03-01", str(orbits / "2024-03-01.pos"), str(products / "ALT_2024-03-01_A.nc"),
             "--product-start", "600", "--product-duration", "60")
    mode = ["--plan"] if plan_only else []
    out = [] if plan_only else [str(tmp_path / "out")]
    no_product = "ERROR: No product under %s (files *.nc, *.nc.gz, folders *.SEN3, *.SEN6): nothing to check"
    for folders, message in (
            ([empty, orbits], no_product % empty),
            # The folders the other way round.
            ([orbits, products], (no_product % orbits) + "; %s holds 1: the products' folder comes first, then "
                                                          "the orbits'" % products)):
        result = run([sys.executable, PROGRAM] + mode + [str(f) for f in folders] + out, quelmar_env(str(tmp_path)))
        assert (result.returncode, result.stdout, result.stderr) == (command_check.NOTHING_TO_CHECK, "", message + "\n")
        assert not (tmp_path / "out").exists()


@pytest.mark.parametrize("args, message", [
    (["p", "o", "out", "--jobs", "0"], "ERROR: --jobs takes a number of batch processes, 1 or more, not '0'"),
    (["p", "o", "out", "--jobs=two"], "ERROR: --jobs takes a number of batch processes, 1 or more, not 'two'"),
    (["p", "o", "out", "-j"], "ERROR: -j needs a number of batch processes"),
    (["--plot", "p", "o", "out"], "ERROR: Unknown option --plot (did you mean --plots?)"),
    (["--slrum", "p", "o", "out"], "ERROR: Unknown option --slrum (did you mean --slurm?)"),
    (["--verbose", "p", "o", "out"], "ERROR: Unknown option --verbose"),
    (["--jobs", "2", "p", "o"], "ERROR: A check takes PRODUCT_DIR ORBIT_DIR OUT_DIR (2 given)"),
    (["--one", "p.nc", "o"], "ERROR: --one takes PRODUCT ORBIT_DIR OUT_DIR"),
    (["--plan", "p"], "ERROR: --plan takes PRODUCT_DIR ORBIT_DIR [OUT_DIR]"),
])
def test_command_line_faults_are_named(tmp_path, args, message):
    (tmp_path / "p").mkdir()
    (tmp_path / "o").mkdir()
    result = run([sys.executable, PROGRAM] + args, dict(os.environ, QUELMAR="true"), cwd=str(tmp_path))
    assert (result.returncode, result.stdout, result.stderr.splitlines()[0]) == (2, "", message)
    assert sorted(os.listdir(str(tmp_path))) == ["o", "p"]


@needs_programs
def test_damaged_headers_fail_their_own_rows(tmp_path):
    # Products whose header reading the libraries never end, or end by crashing
    # (tests/fixtures/broken/README.md), beside a sound one: each damaged one fails its own row with
    # quelmar's message, and the check goes on; its header bound is lowered to 1.5 s.
    products, orbits = tmp_path / "products", tmp_path / "orbits"
    products.mkdir()
    orbits.mkdir()
    generate("2024-03-01", str(orbits / "2024-03-01.pos"), str(products / "ALT_2024-03-01_A.nc"),
             "--product-start", "600", "--product-duration", "60")
    # Under ThreadSanitizer the crash may show as a reading that does not end
    # (tests/support/damaged_headers.hpp).
    damaged = {"ALT_2024-03-01_L.nc": ("header_heap_size_zeroed.nc", ("did not end within 1.5 s",)),
               "ALT_2024-03-01_C.nc": ("header_heap_size_flipped.nc",
                                       ("crashed the netCDF library", "did not end within 1.5 s"))}
    for name, (fixture, _) in damaged.items():
        shutil.copy(os.path.join(FIXTURES, "broken", fixture), str(products / name))
    env = dict(quelmar_env(str(tmp_path)), QUELMAR_HEADER_BOUND_MS="1500")
    result = run([sys.executable, PROGRAM, str(products), str(orbits), str(tmp_path / "out")], env)
    assert result.returncode == 1, result.stdout + result.stderr
    assert result.stdout.splitlines()[0] == "3 products: 1 checked, 0 nothing compared, 2 failed"
    found = rows(str(tmp_path / "out" / "summary.tsv"))
    assert found["ALT_2024-03-01_A.nc"][2:4] == ["0", "ok"]
    for name, (_, causes) in damaged.items():
        path = str(products / name)
        assert found[name][2:4] == ["2", "failed"], name
        assert found[name][-1] in ["ERROR: Reading the header of %s %s: the file is damaged; "
                                   "ERROR: quelmar could not process %s" % (path, cause, path) for cause in causes], name


def test_doris_orbit_runs_with_its_option():
    planned = plan.plan_product("/p/P.nc", PRODUCT, [orbit("/o/DOR_VOR_AX", "doris", "precise", 9000, 15000)], "/o")
    assert planned.args[:2] == ["-doris", "/o/DOR_VOR_AX"]
    assert planned.reason.startswith("precise DORIS; covers the product"), planned.reason


@needs_programs
def test_products_are_paired_with_a_doris_orbit(tmp_path):
    # A product along the cut of the real Envisat orbit, found among the orbits by content alone.
    products, orbits = tmp_path / "products", tmp_path / "orbits"
    products.mkdir()
    orbits.mkdir()
    shutil.copy(os.path.join(FIXTURES, "doris", "envisat_vor_12.txt"), str(orbits / "envisat.txt"))
    subprocess.run([SAMPLEGEN, "--doris", str(orbits / "envisat.txt"), "--product", str(products / "ENV.nc"),
                    "--product-start", "60", "--product-duration", "300"], check=True, stdout=subprocess.DEVNULL)
    result = run([sys.executable, PROGRAM, "--plan", str(products), str(orbits)], quelmar_env(str(tmp_path)))
    assert result.returncode == 0, result.stderr
    plan_rows = {line.split("\t")[0]: line.split("\t")[1:] for line in result.stdout.splitlines()}
    assert plan_rows["ENV.nc"][0] == "envisat.txt"
    assert plan_rows["ENV.nc"][1].startswith("precise DORIS; covers the product"), plan_rows["ENV.nc"]
