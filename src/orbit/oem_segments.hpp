// The part of the CCSDS Orbit Ephemeris Message (OEM) reader that both forms
// of the message share: a KVN or XML front end hands it the header, each
// segment's metadata, comments and state vectors as it meets them, each with
// its line, and it checks them, converts them and fills the orbit table.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "earth/reference_frame.hpp"
#include "orbit/oem_record.hpp"
#include "orbit/orbit_table.hpp"

// What an OEM says of itself besides the records.
struct OemHeader {
  // The message was read to its end: `objects` is complete.
  bool read = false;
  // The objects its segments are of: OBJECT_NAME, once each, in file order.
  std::vector<std::string> objects;
  // The frame of the positions kept (all of one frame).
  ReferenceFrame frame = ReferenceFrame::kEarthFixed;
  // ORIGINATOR, CREATION_DATE, MESSAGE_ID, then of the kept segments
  // OBJECT_NAME, OBJECT_ID, CENTER_NAME, REF_FRAME and TIME_SYSTEM (a pair
  // already given not repeated), and every COMMENT of the header and of
  // those segments, as (lower-case keyword, value) in file order.
  std::vector<std::pair<std::string, std::string>> provenance;
};

// Assembles one message. Each call but the last takes the line its item
// begins on; every one returns true to go on, or false after writing one
// "ERROR: <fault> at line N of file F" (or, for faults of the message as a
// whole, "ERROR: File F ...") to standard error, when the reading stops.
class OemAssembler {
 public:
  // path: the file, for messages; object: -sat's OBJECT_NAME or OBJECT_ID,
  // or null; orbit: out, filled by finish(); header: out, filled as the
  // message is read.
  OemAssembler(const char* path, const char* object, OrbitTable* orbit, OemHeader* header);

  // CCSDS_OEM_VERS: "1.0", "2.0" or "3.0".
  bool version(std::string_view value, long long line);
  // A header keyword (CREATION_DATE, ORIGINATOR, MESSAGE_ID kept; any other
  // read past).
  bool header_field(std::string_view keyword, std::string_view value, long long line);
  // A COMMENT's text, anywhere (the header, metadata, data).
  void comment(std::string_view text);
  // META_START (KVN), <segment> (XML).
  bool begin_segment(long long line);
  // A metadata keyword: OBJECT_NAME, OBJECT_ID, CENTER_NAME (EARTH),
  // REF_FRAME (oem_reference_frame), TIME_SYSTEM (oem_time_system),
  // START_TIME, STOP_TIME, USEABLE_START_TIME, USEABLE_STOP_TIME; the others
  // (REF_FRAME_EPOCH, INTERPOLATION, INTERPOLATION_DEGREE, ...) read past.
  // A keyword may not recur.
  bool metadata_field(std::string_view keyword, std::string_view value, long long line);
  // META_STOP, </metadata>: the mandatory keywords must all have come.
  bool end_metadata(long long line);
  // One state vector of the current segment: its epoch text and the texts
  // of X, Y, Z, each with its unit ("km", "m"; empty: km, the message's
  // unit).
  bool state(std::string_view epoch, const std::string_view position[3], const std::string_view unit[3],
             long long line);
  // The end of a segment (the next META_START, </segment>): it must hold a
  // state vector.
  bool end_segment(long long line);
  // After the last segment: the object chosen and its segments' records
  // kept within USEABLE_START_TIME ... USEABLE_STOP_TIME in the table, each
  // segment a segment of the table.
  bool finish();

  // Writes "ERROR: <what> at line N of file F"; returns false.
  bool fail(long long line, const char* format, ...) __attribute__((format(printf, 3, 4)));

  // The metadata keywords the reader takes.
  static constexpr int kKeywords = 9;

 private:
  // One segment as read so far.
  struct Segment {
    long long line = 0;  // of its start (META_START, <segment>)
    bool in_metadata = true;
    std::array<std::string, kKeywords> value{};     // each keyword's value, by its index
    std::array<long long, kKeywords> value_line{};  // and its line; 0: not given
    std::vector<std::pair<std::string, std::string>> provenance;
    std::size_t object = 0;  // index into objects_
    ReferenceFrame frame = ReferenceFrame::kEarthFixed;
    const OemTimeSystem* system = nullptr;
    double start = 0.0, stop = 0.0;  // START_TIME, STOP_TIME, GPS s
    double useable_start = -std::numeric_limits<double>::infinity();  // GPS s; unbounded when not given
    double useable_stop = std::numeric_limits<double>::infinity();
    std::int32_t first = 0, end = 0;  // its records in records_
  };
  Segment& segment() { return segments_.back(); }
  // The time of metadata keyword `keyword` (its index) in the segment's time system.
  bool convert_time(int keyword, double* gps);
  bool choose_object(std::size_t* chosen);
  std::string object_list() const;

  const char* path_;
  const char* object_;
  OrbitTable* orbit_;
  OemHeader* header_;
  bool have_version_ = false;
  std::vector<std::pair<std::string, std::string>> header_provenance_;
  std::vector<Segment> segments_;
  std::vector<std::pair<std::string, std::string>> objects_;  // OBJECT_NAME, OBJECT_ID
  std::vector<double> object_last_epoch_;                      // each object's latest epoch so far
  std::vector<bool> object_has_epoch_;
  // The records of every segment, in file order: t (GPS s), x, y, z (m).
  OrbitTable records_;
  const LeapSecondTable* leaps_ = nullptr;  // loaded at the first UTC time
};
