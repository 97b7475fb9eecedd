#!/usr/bin/python3
"""The archive page end to end, in a real browser.

Generates products of several days (one plain, one compressed with epochs
outside its orbit, one with a radial bias, one whose orbit is missing, one
whose epochs all fall in a gap of its orbit), runs scripts/quelmar-check-archive --plots on them,
then sets the bias estimates of two summaries by hand (a product late by a
known time, and the biased one) and takes them out of a third, and runs the
gathering step alone (--gather), which draws the trends and writes the page.

The page is first read as text (nothing fetched from a network), then opened
from the file system in headless Chromium through chromium-driver: a row per
product with its outcome, exit status, counts and estimates; failed and empty
rows marked; a click on a heading sorts the rows, a second click reverses
them; every trend image loads; every link names a file of the folder; no
error in the browser's console. A screenshot is saved.

  archive_page_test.py QUELMAR SAMPLEGEN SCREENSHOT.png

Exit status 0 when all checks pass, 1 when one fails, 77 (skipped) when no
browser can be started here.
"""

import html.parser
import json
import os
import shutil
import subprocess
import sys
import tempfile
import urllib.parse
import urllib.request

SKIPPED = 77
HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "quelmar-check-archive")
CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
CHROMIUM_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--window-size=1800,1200"]

# The estimates written by hand into two summaries: the product late by
# 250 µs (its radial bias not estimated: null figures), and the biased one.
LATE_US, LATE_SE_US = 250.0, 1.5
EMPTY_STATS = {"mean": None, "standard_deviation": None, "epochs": 0}


def estimates(radial, time_tag, epochs):
    """An "estimates" object of the summary: (value, standard error) pairs, None for null figures."""
    return {
        "radial_bias_mm": {"value": radial[0], "standard_error": radial[1], "epochs": epochs},
        "time_tag_bias_us": {"value": time_tag[0], "standard_error": time_tag[1], "epochs": epochs},
        "along_track_mm": EMPTY_STATS, "cross_track_mm": EMPTY_STATS, "along_track_residual_mm": EMPTY_STATS,
    }


# The output folder once made: a failure shows its job log and standard errors.
OUT = None
# The folder below the products' folder that holds them.
LONG_FOLDER = "of_the_mission_at_processing_baseline_F08_reprocessed_in_2024_as_archives_name_their_folders"
# The window's width at which no cell's text may run out of its cell, px: a laptop's screen.
NARROW_WINDOW = (1400, 900)


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    if OUT:
        for name in sorted(os.listdir(OUT)):
            if name == "joblog.tsv" or name.endswith(".errors.txt"):
                with open(os.path.join(OUT, name), errors="replace") as stream:
                    text = stream.read()
                if text:
                    print("--- %s\n%s" % (name, text), file=sys.stderr)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def make_archive(work, quelmar, samplegen):
    """Generates the products and orbits, runs the archive check and the gathering; returns OUT_DIR
    and the expected outcome and exit status of each product."""
    products, orbits, out = (os.path.join(work, d) for d in ("in products", "orbit files", "checked archive"))
    # The products in a folder below, of a long name that no space breaks, as archives name them.
    below = os.path.join(products, LONG_FOLDER)
    os.makedirs(below)
    os.makedirs(orbits)

    def generate(date, orbit, product, *options):
        subprocess.run([samplegen, "--date", date, "--orbit-duration", "7200", "--orbit", orbit,
                        "--product", os.path.join(below, product)] + list(options),
                       check=True, stdout=subprocess.DEVNULL)

    scratch = os.path.join(work, "scratch.pos")
    generate("2024-03-01", os.path.join(orbits, "2024-03-01.pos"), "ALT_2024-03-01_A.nc",
             "--product-start", "600", "--product-duration", "60")
    generate("2024-03-01", scratch, "ALT_2024-03-01_B.nc", "--product-start", "3600", "--product-duration", "60",
             "--outside", "2")
    subprocess.run(["gzip", os.path.join(below, "ALT_2024-03-01_B.nc")], check=True)
    generate("2024-03-02", os.path.join(orbits, "2024-03-02.pos"), "ALT_2024-03-02_A.nc",
             "--product-start", "600", "--product-duration", "60", "--bias", "0.01")
    generate("2024-03-03", os.path.join(orbits, "2024-03-03.pos"), "ALT_2024-03-03_A.nc",
             "--product-start", "1000", "--product-duration", "120")
    generate("2024-03-04", scratch, "ALT_2024-03-04_A.nc", "--product-duration", "60")  # its orbit is missing
    # Every epoch falls in a gap of its orbit: nothing compared.
    generate("2024-03-05", os.path.join(orbits, "2024-03-05.pos"), "ALT_2024-03-05_A.nc",
             "--product-start", "1000", "--product-duration", "60", "--gap-start", "900", "--gap-duration", "300")

    global OUT
    OUT = out
    env = dict(os.environ, QUELMAR=quelmar)
    run = subprocess.run([sys.executable, SCRIPT, "--plots", products, orbits, out, "--jobs", "2"], env=env,
                         capture_output=True, text=True)
    check(run.returncode == 1, "quelmar-check-archive exit status %d, expected 1\n%s" % (run.returncode, run.stderr))

    # The estimates that this build's quelmar may not write yet, set by hand.
    def edit_summary(name, change):
        path = os.path.join(out, name + ".summary.json")
        with open(path) as stream:
            summary = json.load(stream)
        change(summary)
        with open(path, "w") as stream:
            json.dump(summary, stream, indent=2)

    def biased(summary):
        d = summary["altitude_difference_mm"]
        n = summary["epochs"]["compared"]
        summary["estimates"] = estimates((d["mean"], d["standard_deviation"] / n ** 0.5), (None, None), n)
    edit_summary("ALT_2024-03-02_A", biased)
    edit_summary("ALT_2024-03-03_A", lambda s: s.update(
        estimates=estimates((None, None), (LATE_US, LATE_SE_US), s["epochs"]["compared"])))
    edit_summary("ALT_2024-03-01_A", lambda s: s.pop("estimates", None))
    # A differences file, as the check writes when asked to.
    with open(os.path.join(out, "ALT_2024-03-01_A.diffs.nc"), "wb") as diffs:
        diffs.write(b"CDF\x01")

    os.remove(os.path.join(out, "index.html"))
    run = subprocess.run([sys.executable, SCRIPT, "--gather", out], env=env, capture_output=True, text=True)
    check(run.returncode == 1, "--gather exit status %d, expected 1 (a product failed)\n%s" % (
        run.returncode, run.stderr))
    check(run.stderr == "", "--gather wrote to standard error:\n" + run.stderr)
    expected = {
        "ALT_2024-03-01_A": ("checked", "0"),
        "ALT_2024-03-01_B": ("checked", "0"),
        "ALT_2024-03-02_A": ("checked", "0"),
        "ALT_2024-03-03_A": ("checked", "0"),
        "ALT_2024-03-04_A": ("failed", "1"),
        "ALT_2024-03-05_A": ("nothing compared", "3"),
    }
    return out, expected


class Resources(html.parser.HTMLParser):
    """Every address the page would load (src, href, srcset, style url(...)) and every script tag."""

    def __init__(self):
        super().__init__()
        self.addresses = []
        self.scripts_with_src = 0

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        for name in ("src", "href", "srcset", "data", "action"):
            if attributes.get(name):
                self.addresses.append(attributes[name])
        if tag == "script" and "src" in attributes:
            self.scripts_with_src += 1


def check_page_text(out):
    """The page needs no network: no script or style from elsewhere, every address a file beside it."""
    with open(os.path.join(out, "index.html"), encoding="utf-8") as stream:
        text = stream.read()
    parser = Resources()
    parser.feed(text)
    check(parser.scripts_with_src == 0, "the page loads a script from a file")
    check("url(" not in text and "@import" not in text, "the page's style loads something")
    for address in parser.addresses:
        check(urllib.parse.urlsplit(address).scheme == "" and "/" not in address,
              "the page refers to %s, not a file beside it" % address)
        check(os.path.isfile(os.path.join(out, urllib.parse.unquote(address))),
              "the page links to %s, which is not in the folder" % address)


def start_browser(profile):
    """A headless Chromium driven through chromium-driver, or None (with the reason) when none starts."""
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError as error:
        return None, "python3-selenium is missing (%s)" % error
    for program in (CHROMIUM, CHROMEDRIVER):
        if not os.access(program, os.X_OK):
            return None, "%s is missing" % program
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in CHROMIUM_FLAGS + ["--user-data-dir=" + profile]:
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    try:
        return webdriver.Chrome(service=Service(CHROMEDRIVER), options=options), ""
    except Exception as error:  # any failure to start is a reason to skip, not a fault of the page
        return None, "Chromium did not start: %s" % str(error).strip().splitlines()[0]


def table_rows(driver):
    """The rendered table: per row its product, class, and the text of every cell by heading."""
    return driver.execute_script("""
        var table = document.getElementById("products");
        var heads = Array.prototype.map.call(table.tHead.rows[0].cells, function (c) { return c.textContent.trim(); });
        return Array.prototype.map.call(table.tBodies[0].rows, function (row) {
          var cells = {};
          Array.prototype.forEach.call(row.cells, function (c, i) { cells[heads[i]] = c.textContent.trim(); });
          return {product: row.getAttribute("data-product"), css: row.className, cells: cells,
                  links: Array.prototype.map.call(row.querySelectorAll("a"), function (a) { return a.textContent; })};
        });""")


def heading(driver, text):
    from selenium.webdriver.common.by import By
    for cell in driver.find_elements(By.CSS_SELECTOR, "#products thead th"):
        if cell.text.strip() == text:
            return cell
    fail("no column heading %r" % text)


def sort_order(values, descending):
    """The order the page must give: numbers by value, the empty ones last."""
    numbers = sorted((v for v in values if v != ""), key=float, reverse=descending)
    return numbers + [v for v in values if v == ""]


def check_in_browser(driver, out, expected, screenshot):
    page = "file://" + urllib.request.pathname2url(os.path.join(out, "index.html"))
    driver.get(page)

    rows = table_rows(driver)
    check(sorted(r["product"] for r in rows) == sorted(expected),
          "rows %s, expected %s" % ([r["product"] for r in rows], sorted(expected)))
    marks = {"checked": "checked", "failed": "failed", "nothing compared": "empty"}
    for row in rows:
        outcome, status = expected[row["product"]]
        cells = row["cells"]
        check(cells["outcome"] == outcome, "%s: outcome %r, expected %r; the row: %s" % (
            row["product"], cells["outcome"], outcome, cells))
        check(cells["exit"] == status, "%s: exit status %r, expected %s" % (row["product"], cells["exit"], status))
        check(row["css"] == marks[outcome], "%s: row marked %r" % (row["product"], row["css"]))
        if outcome == "checked":
            check(cells["RMS (mm)"] != "" and cells["compared"] != "", "%s: no RMS or count" % row["product"])
            check({"report", "summary", "plot"} <= set(row["links"]) and "errors" not in row["links"],
                  "%s: links %s" % (row["product"], row["links"]))
        if outcome == "failed":
            # Its report is empty: no link to it.
            check(row["links"] == ["errors"], "%s: links %s" % (row["product"], row["links"]))
    by_name = {row["product"]: row["cells"] for row in rows}
    check(by_name["ALT_2024-03-04_A"]["note"].startswith("ERROR: No orbit in "),
          "the failed row's note: %r" % by_name["ALT_2024-03-04_A"]["note"])
    check(by_name["ALT_2024-03-05_A"]["note"] != "", "the empty row has no note")
    check(by_name["ALT_2024-03-04_A"]["RMS (mm)"] == "", "the failed row has an RMS")
    check(by_name["ALT_2024-03-01_A"]["orbit plan"].startswith("precise pos_vek; covers the product with "),
          "the plan's reason: %r" % by_name["ALT_2024-03-01_A"]["orbit plan"])
    check(by_name["ALT_2024-03-05_A"]["compared"] == "0" and by_name["ALT_2024-03-05_A"]["skipped: orbit gap"] == "60",
          "the empty row's counts: %s" % by_name["ALT_2024-03-05_A"])
    check(by_name["ALT_2024-03-01_B"]["skipped: before orbit"] == "2" and by_name["ALT_2024-03-01_B"]["skipped: after orbit"] == "2",
          "the skips of the product outside its orbit: %s" % by_name["ALT_2024-03-01_B"])
    # The estimates: set by hand, null, or missing altogether.
    late = by_name["ALT_2024-03-03_A"]
    check((late["time-tag bias (µs)"], late["± (µs)"], late["radial bias (mm)"]) == ("250.0", "1.5", ""),
          "the late product's estimates: %s" % late)
    biased = by_name["ALT_2024-03-02_A"]
    check(-10.1 < float(biased["radial bias (mm)"]) < -9.9 and biased["time-tag bias (µs)"] == "",
          "the biased product's estimates: %s" % biased)
    plain = by_name["ALT_2024-03-01_A"]
    check(plain["radial bias (mm)"] == plain["time-tag bias (µs)"] == "", "estimates from nowhere: %s" % plain)
    check("diffs" in [r for r in rows if r["product"] == "ALT_2024-03-01_A"][0]["links"], "no diffs link")
    counts = driver.execute_script('return document.getElementById("counts").textContent;')
    for text in ("6 products", "checked: 4", "nothing compared: 1", "failed: 1"):
        check(text in counts, "the counts say %r, not %r" % (counts, text))

    # Sorting: by RMS up, then down (empty cells last both ways), then by name.
    rms = [row["cells"]["RMS (mm)"] for row in rows]
    for descending in (False, True):
        heading(driver, "RMS (mm)").click()
        shown = [row["cells"]["RMS (mm)"] for row in table_rows(driver)]
        check(shown == sort_order(rms, descending),
              "sorted by RMS (%s): %s" % ("descending" if descending else "ascending", shown))
    heading(driver, "product").click()
    names = [row["product"] for row in table_rows(driver)]
    check(names == sorted(expected), "sorted by product: %s" % names)

    images = driver.execute_script("""
        return Array.prototype.map.call(document.querySelectorAll("#trends img"), function (img) {
          return [img.getAttribute("src"), img.complete, img.naturalWidth]; });""")
    check(len(images) == 3, "%d trend images, expected 3" % len(images))
    for source, complete, width in images:
        check(complete and width > 0, "the image %s did not load" % source)

    # At a laptop's width, long paths (the failed row's note, the folders) break within their cells.
    driver.set_window_size(*NARROW_WINDOW)
    overflowing = driver.execute_script("""
        return Array.prototype.filter.call(document.querySelectorAll("td, th, dd"), function (cell) {
          return cell.scrollWidth > cell.clientWidth + 1;
        }).map(function (cell) { return cell.textContent.slice(0, 80); });""")
    check(not overflowing, "text runs out of its cell at %d px: %s" % (NARROW_WINDOW[0], overflowing))
    folders = driver.execute_script("""
        var terms = document.querySelectorAll("dl.facts dt");
        for (var i = 0; i < terms.length; i++) {
          if (terms[i].textContent === "product folders") { return terms[i].nextElementSibling.textContent; }
        }
        return null;""")
    check(folders == os.path.join(os.path.dirname(out), "in products") + "(and 1 folder below it)",
          "the product folders say %r" % folders)

    errors = [entry for entry in driver.get_log("browser") if entry.get("level") == "SEVERE"]
    check(not errors, "the browser's console: %s" % errors)

    height = driver.execute_script("return document.documentElement.scrollHeight;")
    driver.set_window_size(1800, max(800, min(int(height) + 140, 4000)))
    driver.execute_script("window.scrollTo(0, 0);")
    check(driver.save_screenshot(screenshot), "no screenshot saved to %s" % screenshot)


def main():
    if len(sys.argv) != 4:
        print("usage: archive_page_test.py QUELMAR SAMPLEGEN SCREENSHOT.png", file=sys.stderr)
        return 2
    quelmar, samplegen, screenshot = (os.path.abspath(a) for a in sys.argv[1:])
    work = tempfile.mkdtemp(prefix="archive-page-")
    try:
        out, expected = make_archive(work, quelmar, samplegen)
        check_page_text(out)
        driver, reason = start_browser(os.path.join(work, "chromium profile"))
        if driver is None:
            print("SKIP: the page was written and read as text, but no browser could be started to open it: "
                  + reason)
            return SKIPPED
        try:
            check_in_browser(driver, out, expected, screenshot)
        finally:
            driver.quit()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("archive page: all checks passed; screenshot in %s" % screenshot)
    return 0


if __name__ == "__main__":
    sys.exit(main())
