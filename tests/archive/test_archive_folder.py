#!/usr/bin/python3
"""How the archive page reads an output folder that the end-to-end test does not make.

The folders here are written by hand: a run with no job log and no rows, a
job killed by a signal, a summary cut short, a product run twice, a product
whose file name has no day, the table's rows (the products' own and the
gathered table's "not run" ones), and the check's files about the whole check
(the folders, every product, their described first epochs, the orbit files
left out). Each is read through the page tool's
own `load_archive`, and written as a page, whose rows are then read back.
"""

import datetime
import html.parser
import json
import os
import tempfile
import unittest

from quelmar_tools import page

JOBLOG_HEADER = "Seq\tHost\tStarttime\tJobRuntime\tSend\tReceive\tExitval\tSignal\tCommand\n"


def summary(product, compared, first=762566419.0):
    """A run summary of `product` with `compared` epochs of 60 (the rest after the orbit)."""
    return {
        "quelmar_version": "0.1.0", "orbit_file": "/orbits/2024-03-01.pos", "product_file": "/products/" + product,
        "epochs": {"product": 60, "compared": compared,
                   "skipped": {"before_orbit": 0, "after_orbit": 60 - compared, "orbit_gap": 0,
                               "interpolation_failed": 0, "altitude_missing": 0}},
        "warnings": {"latitude": 0, "longitude": 0, "altitude": 0},
        "ssha_fills": 0,
        "altitude_difference_mm": {"mean": 0.1 if compared else None, "standard_deviation": None,
                                   "rms": 0.5 if compared else None},
        "compared_ttai": {"first": first if compared else None, "last": None},
    }


class Rows(html.parser.HTMLParser):
    """The table rows' data-product and data-outcome attributes, in page order."""

    def __init__(self):
        super().__init__()
        self.rows = []

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        if tag == "tr" and "data-product" in attributes:
            self.rows.append((attributes["data-product"], attributes["data-outcome"]))


class ArchiveFolderTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.out = self.folder.name

    def tearDown(self):
        self.folder.cleanup()

    def write(self, name, text):
        with open(os.path.join(self.out, name), "w") as stream:
            stream.write(text)

    def product(self, name, summary_text, errors=""):
        self.write(name + ".summary.json", summary_text)
        self.write(name + ".errors.txt", errors)
        self.write(name + ".report.txt", "")

    def outcomes(self):
        archive = page.load_archive(self.out)
        page.write_page(archive, datetime.datetime(2026, 1, 2, tzinfo=datetime.timezone.utc))
        rows = Rows()
        with open(os.path.join(self.out, "index.html"), encoding="utf-8") as stream:
            rows.feed(stream.read())
        by_name = {p.name: p for p in archive.products}
        self.assertEqual(rows.rows, [(p.name, p.outcome) for p in archive.products])
        return by_name

    def test_without_a_job_log_the_summaries_decide(self):
        # A Slurm job array leaves no job log: a readable summary is a check that ran.
        self.product("ALT_2024-03-01_A", json.dumps(summary("ALT_2024-03-01_A.nc", 60)))
        self.product("ALT_2024-03-01_B", json.dumps(summary("ALT_2024-03-01_B.nc", 0)))
        self.product("ALT_2024-03-02_A", "", "ERROR: Could not open file /orbits/2024-03-02.pos\n")
        self.product("ALT_2024-03-02_B", '{"quelmar_version": "0.1.0", "epochs": {"prod')
        products = self.outcomes()
        self.assertEqual({name: (p.outcome, p.exit_status) for name, p in products.items()}, {
            "ALT_2024-03-01_A": (page.CHECKED, None),
            "ALT_2024-03-01_B": (page.EMPTY, None),
            "ALT_2024-03-02_A": (page.FAILED, None),
            "ALT_2024-03-02_B": (page.FAILED, None),
        })
        self.assertEqual(products["ALT_2024-03-02_A"].first_error,
                         "ERROR: Could not open file /orbits/2024-03-02.pos")
        self.assertTrue(products["ALT_2024-03-02_B"].summary_fault.startswith("unreadable summary"))
        self.assertEqual(products["ALT_2024-03-01_A"].start_ttai, 762566419.0)
        # Nothing compared: the start is the day in the name, and marked so.
        self.assertEqual(products["ALT_2024-03-01_B"].start_ttai, 762566400.0)
        self.assertTrue(products["ALT_2024-03-01_B"].start_from_name)

    def test_the_job_log_gives_exit_statuses_signals_and_reruns(self):
        command = "bash /x/check-archive.sh --one /in\\ products/%s /orbit\\ files /out"
        self.write("joblog.tsv", JOBLOG_HEADER + "".join(
            "%d\t:\t%.3f\t%.3f\t0\t0\t%d\t%d\t%s\n" % (seq, start, runtime, status, signal, command % product)
            for seq, start, runtime, status, signal, product in [
                (1, 1700000000.0, 1.5, 1, 0, "ALT_2024-03-01_A.nc"),   # failed, then run again below
                (2, 1700000001.0, 2.0, 0, 9, "ALT_2024-03-01_B.nc.gz"),  # killed
                (3, 1700000002.0, 0.5, 3, 0, "no_day.nc"),               # left no file at all
                (4, 1700000003.0, 0.5, 3, 0, "ALT_2024-03-01_C.nc"),     # compared nothing
                (1, 1700000100.0, 1.0, 0, 0, "ALT_2024-03-01_A.nc"),
            ]))
        self.product("ALT_2024-03-01_A", json.dumps(summary("ALT_2024-03-01_A.nc", 60)))
        self.product("ALT_2024-03-01_B", json.dumps(summary("ALT_2024-03-01_B.nc", 60)))
        self.product("ALT_2024-03-01_C", json.dumps(summary("ALT_2024-03-01_C.nc", 0)))
        products = self.outcomes()
        self.assertEqual({name: (p.outcome, p.exit_status, p.signal) for name, p in products.items()}, {
            "ALT_2024-03-01_A": (page.CHECKED, 0, 0),
            "ALT_2024-03-01_B": (page.FAILED, 0, 9),
            "ALT_2024-03-01_C": (page.EMPTY, 3, 0),
            "no_day": (page.FAILED, 3, 0),
        })
        self.assertEqual(products["no_day"].product_path, "/in products/no_day.nc")
        self.assertIsNone(products["no_day"].start_ttai)
        archive = page.load_archive(self.out)
        self.assertEqual((archive.jobs_start, archive.jobs_end), (1700000000.0, 1700000101.0))

    def test_the_rows_give_status_result_and_note(self):
        def row(product, status, result, note, compared=""):
            return "\t".join([product, "2024-03-01.pos", status, result, "60", compared] + [""] * 14 + [note]) + "\n"
        mission = "MIS_2_20240301T000000_20240301T010000_X"
        self.product("ALT_2024-03-01_A", json.dumps(summary("ALT_2024-03-01_A.nc", 60)))
        self.write("ALT_2024-03-01_A.row.tsv", row("ALT_2024-03-01_A.nc", "0", "ok", "", "60"))
        self.product("ALT_2024-03-01_B", json.dumps(summary("ALT_2024-03-01_B.nc", 0)), "WARNING: nothing\n")
        self.write("ALT_2024-03-01_B.row.tsv", row("ALT_2024-03-01_B.nc.gz", "3", "nothing compared",
                                                   "WARNING: nothing", "0"))
        # Failed with a summary that the run wrote before it failed: the row decides.
        self.product("ALT_2024-03-02_A", json.dumps(summary("ALT_2024-03-02_A.nc", 60)), "x\nERROR: bad\n")
        self.write("ALT_2024-03-02_A.row.tsv", row("ALT_2024-03-02_A.nc", "3", "failed", "ERROR: bad"))
        # Killed on the way: no status in the row, the job log gives the signal.
        self.product(mission, "")
        self.write(mission + ".row.tsv", row(mission + ".nc", "", "not finished", ""))
        self.write("joblog.tsv", JOBLOG_HEADER + "1\t:\t1700000000.0\t1.0\t0\t0\t0\t9\tbash c --one /p/%s.nc /o /out\n"
                   % mission)
        # The table, older than the rows, and with a product that never ran.
        self.write("summary.tsv", "product\torbit\tstatus\tresult\n" + row("ALT_2024-03-01_A.nc", "1", "failed", "old")
                   + row("ALT_2024-03-03_A.nc", "", "not run", ""))
        products = self.outcomes()
        self.assertEqual({name: (p.outcome, p.exit_status, p.signal, p.result) for name, p in products.items()}, {
            "ALT_2024-03-01_A": (page.CHECKED, 0, 0, "ok"),
            "ALT_2024-03-01_B": (page.EMPTY, 3, 0, "nothing compared"),
            "ALT_2024-03-02_A": (page.FAILED, 3, 0, "failed"),
            "ALT_2024-03-03_A": (page.FAILED, None, None, "not run"),
            mission: (page.FAILED, 0, 9, "not finished"),
        })
        with open(os.path.join(self.out, "index.html"), encoding="utf-8") as stream:
            text = stream.read()
        for note in ("WARNING: nothing", "ERROR: bad", "not run", "not finished"):
            self.assertIn('<td class="error">%s</td>' % note, text)
        # Nothing compared: the start is the one in the name, and marked so.
        self.assertEqual(products[mission].start_ttai, 762566400.0)
        self.assertTrue(products[mission].start_from_name)

    def test_estimates_are_optional_and_may_be_null(self):
        with_estimates = summary("ALT_2024-03-01_A.nc", 60)
        with_estimates["estimates"] = {"radial_bias_mm": {"value": -9.5, "standard_error": None, "epochs": 60},
                                       "time_tag_bias_us": None}
        self.product("ALT_2024-03-01_A", json.dumps(with_estimates))
        self.product("ALT_2024-03-01_B", json.dumps(summary("ALT_2024-03-01_B.nc", 60)))
        products = self.outcomes()
        figures = {name: (p.number("estimates", "radial_bias_mm", "value"),
                          p.number("estimates", "radial_bias_mm", "standard_error"),
                          p.number("estimates", "time_tag_bias_us", "value")) for name, p in products.items()}
        self.assertEqual(figures, {"ALT_2024-03-01_A": (-9.5, None, None),
                                   "ALT_2024-03-01_B": (None, None, None)})

    def test_only_files_that_hold_something_are_linked(self):
        # A failed run leaves its report, summary and differences file empty.
        self.product("ALT_2024-03-01_A", "", "ERROR: Could not open file /orbits/2024-03-01.pos\n")
        self.write("ALT_2024-03-01_A.diffs.nc", "")
        self.product("ALT_2024-03-01_B", json.dumps(summary("ALT_2024-03-01_B.nc", 60)))
        self.write("ALT_2024-03-01_B.report.txt", "*** SUCCESS reading pos-vek file. 9 records\n")
        self.write("ALT_2024-03-01_B.diffs.nc", "CDF")
        archive = page.load_archive(self.out)
        self.assertEqual({p.name: list(p.files) for p in archive.products}, {
            "ALT_2024-03-01_A": ["errors"],
            "ALT_2024-03-01_B": ["report", "summary", "diffs"],
        })

    def test_what_the_check_leaves_about_the_whole_check(self):
        # check.json gives the folders checked, products.txt every product (one failed before any run,
        # in a folder below, another that never ran), plan.json the products' first epochs as
        # described, orbits-left-out.tsv the files of the orbit folder that are no orbit.
        self.product("ALT_2024-03-01_A", json.dumps(summary("ALT_2024-03-01_A.nc", 60)))
        self.product("JA3_GPN_2PfP001", json.dumps(summary("JA3_GPN_2PfP001.nc", 0)))
        self.product("NO_ORBIT", "", "ERROR: No orbit in /orbits covers /products/day 4/NO_ORBIT.nc\n")
        self.write("check.json", json.dumps({"product_dir": "/products", "orbit_dir": "/orbits"}))
        self.write("products.txt", "/products/ALT_2024-03-01_A.nc\n/products/JA3_GPN_2PfP001.nc\n"
                                   "/products/day 4/NO_ORBIT.nc\n/products/day 5/LATER.nc\n")
        self.write("plan.json", json.dumps([
            {"name": "ALT_2024-03-01_A", "first_tai": 762566419.0},
            {"name": "JA3_GPN_2PfP001", "first_tai": 762570000.5},
            {"name": "NO_ORBIT", "first_tai": 762825619.0},
            {"name": "LATER", "first_tai": None}]))
        self.write("orbits-left-out.tsv", "orbit_file\treason\nREADME\tno orbit of a format quelmar reads\n"
                                          "cut.EOF\tERROR: Invalid XML: no element found\n")
        products = self.outcomes()
        # The start: the first compared epoch, else the first described, which is no start from the name.
        self.assertEqual({name: (p.start_ttai, p.start_described, p.start_from_name)
                          for name, p in products.items()}, {
            "ALT_2024-03-01_A": (762566419.0, False, False),
            "JA3_GPN_2PfP001": (762570000.5, True, False),
            "NO_ORBIT": (762825619.0, True, False),
        })
        archive = page.load_archive(self.out)
        self.assertEqual(archive.folders("product_path"), ["/products", "/products/day 4", "/products/day 5"])
        with open(os.path.join(self.out, "index.html"), encoding="utf-8") as stream:
            text = stream.read()
        self.assertIn("<dt>product folders</dt><dd>/products<br>(and 2 folders below it)</dd>", text)
        self.assertIn("<dt>orbit folders</dt><dd>/orbits</dd>", text)
        self.assertIn('<dd id="left-out"><a href="orbits-left-out.tsv">2</a> (no orbit quelmar reads):<br>'
                      "README: no orbit of a format quelmar reads<br>cut.EOF: ERROR: Invalid XML: no element found"
                      "</dd>", text)
        # The products span stays that of the compared epochs.
        self.assertIn("<dd>2024-03-01 00:00:19 to 2024-03-01 00:00:19 TAI (first compared epochs)</dd>", text)

    def test_without_the_check_files_the_folders_come_from_the_products(self):
        self.product("ALT_2024-03-01_A", json.dumps(summary("ALT_2024-03-01_A.nc", 60)))
        self.outcomes()
        with open(os.path.join(self.out, "index.html"), encoding="utf-8") as stream:
            text = stream.read()
        self.assertIn("<dt>product folders</dt><dd>/products</dd><dt>orbit folders</dt><dd>/orbits</dd>", text)
        self.assertNotIn("left out", text)

    def test_names_and_text_are_escaped(self):
        name = 'ALT_2024-03-01_<b>"&'
        self.product(name, "", "ERROR: <script>alert(1)</script>\n")
        self.outcomes()
        with open(os.path.join(self.out, "index.html"), encoding="utf-8") as stream:
            text = stream.read()
        self.assertNotIn("<script>alert", text)
        self.assertIn('href="ALT_2024-03-01_%3Cb%3E%22%26.errors.txt"', text)

