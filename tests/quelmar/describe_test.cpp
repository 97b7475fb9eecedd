// quelmar --describe end to end: one call over files of every kind (products
// of each layout, plain, compressed and in product folders; orbits of each
// format, plain and compressed; files that are neither) gives one line each;
// and the TAI figures it gives are the epochs a run reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "gzip_bytes.hpp"
#include "product_inputs.hpp"
#include "run_tool.hpp"

namespace quelmar_test {
namespace {

namespace fs = std::filesystem;

// Copies the fixture `fixture` to `name` in `dir`, compressed with `packer`
// ("": as it is; "gzip", "compress", "xz", "zip": by that program).
void place(const TempDir& dir, const std::string& fixture, const std::string& name, const std::string& packer = "") {
  // An uncompressed fixture is copied byte for byte. std::filesystem::copy_file throws when the
  // target exists, so each name can be placed only once in a given directory.
  if (packer.empty()) {
    fs::copy_file(fixture_path(fixture), dir.path() / name);
    return;
  }
  const std::string source = fixture_path(fixture).string();
  // zip and tar are told the output name and create the file themselves; the other packers write
  // to standard output with -c, which the shell redirects to `name`, so the fixture itself is not
  // replaced. -j for zip and -C for tar keep directories out of the archive:
  // eof/s1a_poeorb_orbit_change.EOF becomes the member s1a_poeorb_orbit_change.EOF. Besides the
  // packers listed above, "tgz" gives a gzip-compressed tar. The command runs in `dir`, so `name`
  // is relative to it while the source is a fixture path.
  const std::string command =
      packer == "zip"   ? "zip -q -j " + name + " " + source
      : packer == "tgz" ? "tar czf " + name + " -C " + fixture_path(fixture).parent_path().string() + " " +
                              fixture_path(fixture).filename().string()
                        : packer + " -c " + source + " > " + name;
  // ASSERT_EQ returns from this function alone, which is why it must return void. The calling test
  // is marked as failed but goes on to its next statement.
  ASSERT_EQ(run_program("/bin/sh", {"-c", command}, dir.path()).status, 0) << command;
}

// The "first_tai" and "last_tai" figures of a description line, as written.
std::vector<std::string> tai_figures(const std::string& line) {
  // The match holds iterators into `line`, not copies, so `line` must stay unchanged until the two
  // groups have been turned into strings in the return statement.
  std::smatch m;
  // The second group runs up to a closing brace, so "last_tai" has to be the last member of the
  // object. A line ending in "first_tai":273445200.000000,"last_tai":273446340.000000} gives the
  // texts 273445200.000000 and 273446340.000000; an orbit without records would give null twice.
  // EXPECT is used because ASSERT cannot return from a function that has a result.
  EXPECT_TRUE(std::regex_search(line, m, std::regex(R"("first_tai":([^,]*),"last_tai":([^}]*)\})"))) << line;
  // Callers index [0] and [1] without looking at the size, so a failed match still gives two
  // elements. The empty texts then fail a text comparison, and make std::stod throw where a caller
  // wants numbers.
  if (m.empty()) return {"", ""};
  return {m[1], m[2]};
}

// Sets up all the files first, then describes them in a single run and compares the whole of
// standard output with the lines of the table. A new case therefore needs a file placed here and
// an entry in `cases`, unless the case is about a name that does not exist.
TEST(Describe, EveryKindOfFileInOneCall) {
  TempDir dir;
  // Products: the grouped base product, plain, gzip-compressed under a
  // netCDF name, with a mission, and as the only .nc file of a folder; the
  // real Sentinel-3 cut as a product folder's measurement file; the real
  // Jason-1 cut (netCDF-3).
  cdl_to_netcdf4(base_product(), dir.path() / "grouped.nc");
  // Compressed in memory, because the source was generated above and is no fixture that place()
  // could find. The expected line equals that of grouped.nc but for the path, so the .nc name must
  // not hide the compression.
  dir.write("grouped_gzip.nc", gzip(read_file(dir.path() / "grouped.nc")));
  // The edit puts the flattening attribute back and adds a mission name after it. Only "mission"
  // and "satellite" change from the grouped.nc line, from null to Sentinel-6A.
  cdl_to_netcdf4(edited(base_product(), {{":ellipsoid_flattening = 0.0033528106647474805 ;",
                                          ":ellipsoid_flattening = 0.0033528106647474805 ;\n  :mission_name = \"Sentinel-6A\" ;"}}),
                 dir.path() / "mission.nc");
  // A product that states no ellipsoid is described, as a run would need -ellipsoid for it.
  cdl_to_netcdf4(edited(base_product(), {{"  :ellipsoid_semi_major_axis = 6378137. ;\n", ""}}),
                 dir.path() / "no_ellipsoid.nc");
  // The directory has to exist before the copy, as copy_file creates no parents. The measurement
  // file here has a name of its own, so it can be found only as the folder's one .nc file; the
  // expected "path" is still the folder as given on the command line.
  fs::create_directories(dir.path() / "S6A.SEN6");
  fs::copy_file(dir.path() / "grouped.nc", dir.path() / "S6A.SEN6" / "S6A_P4_2__LR_STD.nc");
  fs::create_directories(dir.path() / "S3A.SEN3");
  // Here the file carries the fixed name standard_measurement.nc, the other way a product folder
  // is resolved. The expected line also keeps the mission as the file spells it, "Sentinel 3A",
  // beside the satellite name "Sentinel-3A".
  fs::copy_file(fixture_path("product/s3a_sr_2_wat_cut.nc"), dir.path() / "S3A.SEN3" / "standard_measurement.nc");
  place(dir, "product/ja1_gdr_e_cut.nc", "ja1.nc");
  // Orbits of each format, compressed or not.
  place(dir, "broken/orbit.pos", "orbit.pos");
  // The same fixture as orbit.pos, so the two expected lines differ in "path" alone. The same
  // holds for ja2.sp3 and ja2.sp3.Z below.
  place(dir, "broken/orbit.pos", "orbit_gzip.pos", "gzip");
  place(dir, "sp3/ja2_tai_20min.sp3", "ja2.sp3");
  place(dir, "sp3/ja2_tai_20min.sp3", "ja2.sp3.Z", "compress");
  // Three satellites, of which G05 has no known name. It is expected as null in "satellite_names"
  // and not left out, so that the array stays in step, index by index, with "satellites".
  place(dir, "sp3/gps_three_sats.sp3", "three.sp3");
  place(dir, "eof/s1a_resorb_10min.EOF", "resorb.EOF");
  place(dir, "eof/s1a_poeorb_orbit_change.EOF", "poeorb.EOF.gz", "gzip");
  // The same orbit as poeorb.EOF.gz, this time as an archive member. The lines for both, and for
  // observation.TGZ and prefixed.EOF, are alike apart from the path.
  place(dir, "eof/s1a_poeorb_orbit_change.EOF", "poeorb.zip", "zip");
  place(dir, "doris/envisat_vor_12.txt", "envisat.dor.xz", "xz");
  place(dir, "doris/ja2_por_12.txt", "bulletin.dor");
  // The upper-case suffix is deliberate input: the orbit inside the tar must be found under this
  // spelling too.
  place(dir, "eof/s1a_poeorb_observation_file.EOF", "observation.TGZ", "tgz");
  place(dir, "eof/s1a_poeorb_prefixed.EOF", "prefixed.EOF");
  // Neither: no file (its name to be escaped), an empty file, a folder without a measurement file, a
  // damaged netCDF-3 file, a pos_vek file out of order, bytes of nothing.
  dir.write("empty", "");
  // Spaces, a tab and both kinds of line end, but no record. The result must be that of the empty
  // file: an orbit with "records":0 and null for both times.
  dir.write("blank.pos", "\n  \r\n\t\n");
  // Left empty on purpose, so that neither rule for finding a measurement file applies and the
  // error names both.
  fs::create_directories(dir.path() / "folder");
  place(dir, "broken/damaged_netcdf3.nc", "damaged.nc");
  place(dir, "broken/orbit_out_of_order.pos", "disorder.pos");
  place(dir, "broken/orbit_garbage.bin", "garbage.bin");
  // A zip archive of two orbit files, of which none is read for the other.
  place(dir, "eof/s1a_poeorb_prefixed.EOF", "a.EOF");
  // Both members hold the same bytes, yet the archive must be refused: the choice fails on the
  // number of matching members, not on their content.
  place(dir, "eof/s1a_poeorb_prefixed.EOF", "b.EOF");
  // zip runs inside `dir` so that the members are stored as a.EOF and b.EOF, in the order in which
  // the expected error lists them. Without the archive that case would test a missing file
  // instead, hence the ASSERT.
  ASSERT_EQ(run_program("/bin/sh", {"-c", "zip -q two.zip a.EOF b.EOF"}, dir.path()).status, 0);

  // `path` is the argument as passed, and `line` the JSON expected for it without its line end.
  // The lines are raw strings, so a backslash in them is one the tool prints: \n inside a
  // "comment" is JSON's two-character escape, not a line break, and each description stays on one
  // line. The paths are ordinary literals, so "no \"such\" file\\" names a file with bare quotes
  // and one backslash at its end.
  const struct {
    const char* path;
    const char* line;
  } cases[] = {
      {"grouped.nc",
       R"({"path":"grouped.nc","kind":"product","layout":"grouped","rates":[1],"rate":1,"mission":null,"satellite":null,"ellipsoid_source":"attribute","epochs":6,"first_tai":516715231.500000,"last_tai":516715320.500000})"},
      {"grouped_gzip.nc",
       R"({"path":"grouped_gzip.nc","kind":"product","layout":"grouped","rates":[1],"rate":1,"mission":null,"satellite":null,"ellipsoid_source":"attribute","epochs":6,"first_tai":516715231.500000,"last_tai":516715320.500000})"},
      {"mission.nc",
       R"({"path":"mission.nc","kind":"product","layout":"grouped","rates":[1],"rate":1,"mission":"Sentinel-6A","satellite":"Sentinel-6A","ellipsoid_source":"attribute","epochs":6,"first_tai":516715231.500000,"last_tai":516715320.500000})"},
      {"no_ellipsoid.nc",
       R"({"path":"no_ellipsoid.nc","kind":"product","layout":"grouped","rates":[1],"rate":1,"mission":null,"satellite":null,"ellipsoid_source":null,"epochs":6,"first_tai":516715231.500000,"last_tai":516715320.500000})"},
      {"S6A.SEN6",
       R"({"path":"S6A.SEN6","kind":"product","layout":"grouped","rates":[1],"rate":1,"mission":null,"satellite":null,"ellipsoid_source":"attribute","epochs":6,"first_tai":516715231.500000,"last_tai":516715320.500000})"},
      {"S3A.SEN3",
       R"({"path":"S3A.SEN3","kind":"product","layout":"sentinel3","rates":[1,20],"rate":1,"mission":"Sentinel 3A","satellite":"Sentinel-3A","ellipsoid_source":"attribute","epochs":130,"first_tai":736375141.000000,"last_tai":736375463.000000})"},
      {"ja1.nc",
       R"({"path":"ja1.nc","kind":"product","layout":"jason","rates":[1,20],"rate":1,"mission":"Jason-1","satellite":"Jason-1","ellipsoid_source":"attribute","epochs":130,"first_tai":64392618.533898,"last_tai":64392867.617358})"},
      {"orbit.pos",
       R"({"path":"orbit.pos","kind":"orbit","format":"posvek","satellites":[],"satellite_names":[],"orbit_class":"precise","provenance":{},"records":16,"first_tai":516715219.000000,"last_tai":516715369.000000})"},
      {"orbit_gzip.pos",
       R"({"path":"orbit_gzip.pos","kind":"orbit","format":"posvek","satellites":[],"satellite_names":[],"orbit_class":"precise","provenance":{},"records":16,"first_tai":516715219.000000,"last_tai":516715369.000000})"},
      {"ja2.sp3",
       R"({"path":"ja2.sp3","kind":"orbit","format":"sp3","satellites":["L27"],"satellite_names":["Jason-2"],"orbit_class":"precise","provenance":{"data_used":"DORIS","coordinate_system":"ITR05","orbit_type":"FIT","agency":"LCA","comment":"CNES/CLS - TOULOUSE, FRANCE\nContact : Laurent SOUDARIN"},"records":20,"first_tai":273445200.000000,"last_tai":273446340.000000})"},
      {"ja2.sp3.Z",
       R"({"path":"ja2.sp3.Z","kind":"orbit","format":"sp3","satellites":["L27"],"satellite_names":["Jason-2"],"orbit_class":"precise","provenance":{"data_used":"DORIS","coordinate_system":"ITR05","orbit_type":"FIT","agency":"LCA","comment":"CNES/CLS - TOULOUSE, FRANCE\nContact : Laurent SOUDARIN"},"records":20,"first_tai":273445200.000000,"last_tai":273446340.000000})"},
      {"three.sp3",
       R"({"path":"three.sp3","kind":"orbit","format":"sp3","satellites":["L27","L39","G05"],"satellite_names":["Jason-2","Jason-3",null],"orbit_class":"precise","provenance":{"data_used":"ORBIT","coordinate_system":"IGS14","orbit_type":"FIT","agency":"TST","comment":"hand-written test file\nhand-written test file\nhand-written test file\nhand-written test file"},"records":4,"first_tai":516672019.000000,"last_tai":516672139.000000})"},
      {"resorb.EOF",
       R"({"path":"resorb.EOF","kind":"orbit","format":"eof","satellites":["Sentinel-1A"],"satellite_names":["Sentinel-1A"],"orbit_class":"restituted","provenance":{"file_name":"S1A_OPER_AUX_RESORB_OPOD_20230823T162050_V20230823T123139_20230823T154909","file_description":"NRT POD Restituted Orbit File","mission":"Sentinel-1A","file_class":"OPER","file_type":"AUX_RESORB","validity_start":"UTC=2023-08-23T12:31:39","validity_stop":"UTC=2023-08-23T15:49:09","file_version":"0001","system":"OPOD","creator":"OPOD","creator_version":"3.4.0","creation_date":"UTC=2023-08-23T16:20:50"},"records":60,"first_tai":746109136.035127,"last_tai":746109726.035127})"},
      {"poeorb.EOF.gz",
       R"({"path":"poeorb.EOF.gz","kind":"orbit","format":"eof","satellites":["Sentinel-1A"],"satellite_names":["Sentinel-1A"],"orbit_class":"precise","provenance":{"file_name":"S1A_OPER_AUX_POEORB_OPOD_20220917T081749_V20220827T225942_20220829T005942","file_description":"Precise Orbit Ephemerides (POE) Orbit File","mission":"Sentinel-1A","file_class":"OPER","file_type":"AUX_POEORB","validity_start":"UTC=2022-08-27T22:59:42","validity_stop":"UTC=2022-08-29T00:59:42","file_version":"0001","system":"OPOD","creator":"OPOD","creator_version":"1.11.7","creation_date":"UTC=2022-09-17T08:17:49"},"records":6,"first_tai":714975489.000000,"last_tai":714975539.000000})"},
      {"poeorb.zip",
       R"({"path":"poeorb.zip","kind":"orbit","format":"eof","satellites":["Sentinel-1A"],"satellite_names":["Sentinel-1A"],"orbit_class":"precise","provenance":{"file_name":"S1A_OPER_AUX_POEORB_OPOD_20220917T081749_V20220827T225942_20220829T005942","file_description":"Precise Orbit Ephemerides (POE) Orbit File","mission":"Sentinel-1A","file_class":"OPER","file_type":"AUX_POEORB","validity_start":"UTC=2022-08-27T22:59:42","validity_stop":"UTC=2022-08-29T00:59:42","file_version":"0001","system":"OPOD","creator":"OPOD","creator_version":"1.11.7","creation_date":"UTC=2022-09-17T08:17:49"},"records":6,"first_tai":714975489.000000,"last_tai":714975539.000000})"},
      {"observation.TGZ",
       R"({"path":"observation.TGZ","kind":"orbit","format":"eof","satellites":["Sentinel-1A"],"satellite_names":["Sentinel-1A"],"orbit_class":"precise","provenance":{"file_name":"S1A_OPER_AUX_POEORB_OPOD_20220917T081749_V20220827T225942_20220829T005942","file_description":"Precise Orbit Ephemerides (POE) Orbit File","mission":"Sentinel-1A","file_class":"OPER","file_type":"AUX_POEORB","validity_start":"UTC=2022-08-27T22:59:42","validity_stop":"UTC=2022-08-29T00:59:42","file_version":"0001","system":"OPOD","creator":"OPOD","creator_version":"1.11.7","creation_date":"UTC=2022-09-17T08:17:49"},"records":6,"first_tai":714975489.000000,"last_tai":714975539.000000})"},
      {"prefixed.EOF",
       R"({"path":"prefixed.EOF","kind":"orbit","format":"eof","satellites":["Sentinel-1A"],"satellite_names":["Sentinel-1A"],"orbit_class":"precise","provenance":{"file_name":"S1A_OPER_AUX_POEORB_OPOD_20220917T081749_V20220827T225942_20220829T005942","file_description":"Precise Orbit Ephemerides (POE) Orbit File","mission":"Sentinel-1A","file_class":"OPER","file_type":"AUX_POEORB","validity_start":"UTC=2022-08-27T22:59:42","validity_stop":"UTC=2022-08-29T00:59:42","file_version":"0001","system":"OPOD","creator":"OPOD","creator_version":"1.11.7","creation_date":"UTC=2022-09-17T08:17:49"},"records":6,"first_tai":714975489.000000,"last_tai":714975539.000000})"},
      {"envisat.dor.xz",
       R"({"path":"envisat.dor.xz","kind":"orbit","format":"doris","satellites":["Envisat"],"satellite_names":["Envisat"],"orbit_class":"precise","provenance":{"PRODUCT":"DOR_VOR_AXVF-P20020906_120800_20020722_215528_20020724_002328","PROC_STAGE":"V","ACQUISITION_STATION":"ORBITE MISSION","PROC_CENTER":"O_M","PROC_TIME":"06-SEP-2002 12:08:00.000000","SOFTWARE_VER":"orbito/2.5","SPH_DESCRIPTOR":"ORBITE POE_REST SAT ENV1"},"records":12,"first_tai":80690160.000000,"last_tai":80690820.000000})"},
      // A CNES bulletin's time scale, which --describe cannot be given.
      {"bulletin.dor",
       R"({"path":"bulletin.dor","kind":"error","error":"ERROR: File bulletin.dor is a CNES orbit bulletin (JA2_POR_AX), which does not state the time scale of its epochs: give it with -doris-time utc or -doris-time tai; ERROR: Could not read file bulletin.dor"})"},
      {"missing",
       R"({"path":"missing","kind":"error","error":"ERROR: No such file or directory; ERROR: quelmar could not process missing"})"},
      // What -posvek reads as an orbit of no records.
      {"empty", R"({"path":"empty","kind":"orbit","format":"posvek","satellites":[],"satellite_names":[],"orbit_class":"precise","provenance":{},"records":0,"first_tai":null,"last_tai":null})"},
      {"blank.pos", R"({"path":"blank.pos","kind":"orbit","format":"posvek","satellites":[],"satellite_names":[],"orbit_class":"precise","provenance":{},"records":0,"first_tai":null,"last_tai":null})"},
      {"folder",
       R"({"path":"folder","kind":"error","error":"ERROR: Product folder folder holds no standard_measurement.nc and no .nc files: name the measurement file itself; ERROR: quelmar could not process folder"})"},
      {"damaged.nc",
       R"({"path":"damaged.nc","kind":"error","error":"ERROR: NetCDF: Attempting netcdf-4 operation on netcdf-3 file; ERROR: quelmar could not process damaged.nc"})"},
      {"disorder.pos",
       R"({"path":"disorder.pos","kind":"error","error":"ERROR: Epochs must increase strictly at line 9 of file disorder.pos; ERROR: Could not read file disorder.pos"})"},
      {"no \"such\" file\\",
       R"({"path":"no \"such\" file\\","kind":"error","error":"ERROR: No such file or directory; ERROR: quelmar could not process no \"such\" file\\"})"},
      {"two.zip",
       R"({"path":"two.zip","kind":"error","error":"ERROR: Zip archive two.zip holds 2 members ending in .EOF (a.EOF, b.EOF): give the file itself"})"},
      {"garbage.bin",
       R"({"path":"garbage.bin","kind":"error","error":"ERROR: NetCDF: Unknown file format; ERROR: quelmar could not process garbage.bin"})"},
  };
  // Arguments and expected text grow in the same loop, which ties the order of the output to that
  // of the command line. Reordering the table is harmless; reordering the output is a failure.
  std::vector<std::string> args = {"--describe"};
  std::string expected;
  for (const auto& c : cases) {
    args.push_back(c.path);
    expected += std::string(c.line) + "\n";
  }
  const ToolRun run = run_quelmar(args, dir.path());
  EXPECT_EQ(run.out, expected);
  // Files that cannot be read are reported in their own line on standard output, so standard error
  // stays empty and the status is 0 in spite of the error entries.
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);

  // The value of -threads must not be taken for a file to describe: with no path after --describe
  // the call is a usage error and prints no description.
  const ToolRun none = run_quelmar({"-threads", "2", "--describe"}, dir.path());
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "ERROR: --describe needs at least one FILE\n");
  EXPECT_EQ(none.status, 1);

  // On Linux every write to /dev/full fails as if the disk were full. One short description may
  // sit in a buffer until it is flushed, so the failure may show only at that point, and must
  // still end in status 1.
  const ToolRun full = run_quelmar({"--describe", "orbit.pos"}, dir.path(), "/dev/full");
  EXPECT_EQ(full.err, "ERROR: Could not write the descriptions to standard output\n");
  EXPECT_EQ(full.status, 1);
}

// A product's first and last epoch are those a run reads: a run against an
// orbit that ends before them warns of every epoch with its TAI time, "%f",
// the first and the last among them.
TEST(Describe, ProductEpochsAreTheOnesARunReads) {
  TempDir dir;
  cdl_to_netcdf4(base_product(), dir.path() / "grouped.nc");
  // The fixture paths are string literals joined by the compiler, which works only while
  // QUELMAR_FIXTURES expands to a literal. grouped.nc is relative to the working directory of both
  // runs.
  for (const char* product : {"grouped.nc", QUELMAR_FIXTURES "/product/s3a_sr_2_wat_cut.nc",
                              QUELMAR_FIXTURES "/product/ja1_gdr_e_cut.nc"}) {
    const ToolRun described = run_quelmar({"--describe", product}, dir.path());
    // The figures stay as text, so the comparison below is exact to the sixth decimal, with no
    // rounding through a double.
    const std::vector<std::string> figures = tai_figures(described.out);
    // A TOPEX/Poseidon orbit of 1997, before every product: -any-satellite lets
    // the Sentinel-3A and Jason-1 products be compared with it.
    const ToolRun run = run_quelmar({"-sp3", fixture_path("sp3/topex_tai_20min.sp3").string(), "-netcdf", product,
                                     "-threads", "1", "-any-satellite"},
                                    dir.path());
    // Warnings are kept in the order in which they were printed. Taking the first and last of them
    // as the first and last epoch relies on that order, and the run above is held to one thread.
    std::vector<std::string> warned;
    // The regex needs a name of its own: std::sregex_iterator keeps a pointer to it, so it must
    // outlive the loop. The closing newline makes the group take the whole figure.
    const std::regex after("after last time on orbit file: ttai = ([-0-9.]+)\n");
    for (std::sregex_iterator it(run.out.begin(), run.out.end(), after), end; it != end; ++it) {
      warned.push_back((*it)[1]);
    }
    // front() and back() are undefined on an empty vector, and with a single warning they would be
    // the same epoch. A failure here ends the test, so the remaining products are not tried.
    ASSERT_GE(warned.size(), 2u) << product << "\n" << run.out.substr(0, 300) << run.err;
    EXPECT_EQ(figures[0], warned.front()) << product;
    EXPECT_EQ(figures[1], warned.back()) << product;
  }
}

// An orbit's first and last record are those a run reads: of a product with
// epochs 1 ms before and after each, a run finds one before the orbit and
// one after it, and the two within it compared or at least not outside.
TEST(Describe, OrbitRecordsAreTheOnesARunReads) {
  TempDir dir;
  dir.write("orbit.pos", straight_orbit(first_records(20)));
  // Each element is made a std::string, because a braced list in a range-for needs one common
  // type. The suffixes matter: the option for the run is chosen from them below.
  for (const std::string& orbit : {std::string("orbit.pos"), fixture_path("sp3/ja2_tai_20min.sp3").string(),
                                  fixture_path("eof/s1a_resorb_10min.EOF").string(),
                                  fixture_path("doris/envisat_vor_12.txt").string()}) {
    const std::vector<std::string> figures = tai_figures(run_quelmar({"--describe", orbit}, dir.path()).out);
    // std::stod throws on "null", so every orbit in this list must hold records.
    const double first = std::stod(figures[0]);
    const double last = std::stod(figures[1]);
    std::vector<Epoch> epochs;
    // The times must come out ascending, which holds as long as the orbit spans more than 2 ms.
    // For the Envisat file, 80690160 to 80690820, they are 80690159.999, 80690160.001,
    // 80690819.999 and 80690820.001. Near 7e8 neighbouring doubles are about 1.2e-7 apart, so the
    // 1 ms step survives the arithmetic.
    for (const double ttai : {first - 1e-3, first + 1e-3, last - 1e-3, last + 1e-3}) {
      char text[64];
      // Six decimals, as --describe prints them; the default stream precision of six significant
      // digits would lose the millisecond.
      std::snprintf(text, sizeof text, "%.6f", ttai);
      epochs.push_back({text, 0, 0, 0, 0});
    }
    // Written anew on each pass under the same name, so it has to come before the run that reads
    // it.
    cdl_to_netcdf4(product_with(epochs), dir.path() / "p.nc");
    // --describe finds the format by itself, but a run has to be told. Any suffix not listed falls
    // through to -eof, so an orbit of another format needs a branch here.
    const std::string option = orbit.ends_with(".pos")   ? "-posvek"
                               : orbit.ends_with(".sp3") ? "-sp3"
                               : orbit.ends_with(".txt") ? "-doris"
                                                         : "-eof";
    const ToolRun run = run_quelmar({option, orbit, "-netcdf", "p.nc", "-threads", "1", "-summary", "s.json"},
                                    dir.path());
    const std::string summary = read_file(dir.path() / "s.json");
    // The comma is part of the search so that a count of 10 or 12 does not pass for 1. Exactly one
    // epoch on each side also means that neither of the two inner epochs was counted as outside
    // the orbit.
    EXPECT_NE(summary.find("\"before_orbit\": 1,"), std::string::npos) << orbit << "\n" << summary;
    EXPECT_NE(summary.find("\"after_orbit\": 1,"), std::string::npos) << orbit << "\n" << summary;
  }
}

}  // namespace
}  // namespace quelmar_test
