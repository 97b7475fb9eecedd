/*
 * Checks one orbit message item by item as a front end hands it over, and fills the orbit table at
 * the end. The version must come before the first segment; each segment then goes through
 * begin_segment, metadata_field, end_metadata, state and end_segment, with in_metadata marking
 * which half it is in. Records of all objects collect in records_, each segment holding an index
 * range into it. finish() picks the object and copies its useable records out, so the caller's
 * table stays empty of records until then. The first fault ends the reading.
 */
#include "orbit/oem_segments.hpp"

#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

#include "orbit/eof_record.hpp"
#include "orbit/orbit_fault.hpp"
#include "orbit/orbit_format.hpp"
#include "time/epoch_fault.hpp"

namespace {

// The metadata keywords the reader takes, in the order of Segment::value.
enum Keyword : int {
  kObjectName,
  kObjectId,
  kCenterName,
  kRefFrame,
  kTimeSystem,
  kStartTime,
  kStopTime,
  kUseableStartTime,
  kUseableStopTime,
};
static_assert(kUseableStopTime + 1 == OemAssembler::kKeywords, "a keyword of Keyword without its place in Segment");
constexpr std::array<const char*, OemAssembler::kKeywords> kKeywordNames = {
    "OBJECT_NAME", "OBJECT_ID",          "CENTER_NAME",       "REF_FRAME", "TIME_SYSTEM",
    "START_TIME",  "STOP_TIME",          "USEABLE_START_TIME", "USEABLE_STOP_TIME"};
// Those every segment's metadata must hold (the useable times are optional).
constexpr int kMandatoryKeywords = kUseableStartTime;
// The keywords given in the provenance, as they are.
constexpr std::array<Keyword, 5> kProvenanceKeywords = {kObjectName, kObjectId, kCenterName, kRefFrame, kTimeSystem};
// The header keywords given in the provenance.
constexpr std::array<const char*, 3> kHeaderKeywords = {"CREATION_DATE", "ORIGINATOR", "MESSAGE_ID"};
// The versions of the message read: the first, second and third editions of its standard.
constexpr std::array<std::string_view, 3> kVersions = {"1.0", "2.0", "3.0"};
// The only centre read: the positions are geocentric.
constexpr std::string_view kEarth = "EARTH";

// Converts ASCII letters alone, independent of the locale; other bytes pass unchanged. It lets the
// centre, frame and time system be matched in any case although the tables hold upper case.
std::string upper(std::string_view text) {
  std::string s(text);
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

std::string lower(std::string_view text) {
  std::string s(text);
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

}  // namespace

OemAssembler::OemAssembler(const char* path, const char* object, OrbitTable* orbit, OemHeader* header)
    : path_(path), object_(object), orbit_(orbit), header_(header) {}

// Returns false in every case, so that a caller can report and give up in one statement, as
// "return fail(...)".
bool OemAssembler::fail(long long line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  write_orbit_fault(path_, line, -1, format, args);
  va_end(args);
  return false;
}

bool OemAssembler::version(std::string_view value, long long line) {
  value = trim_xml_space(value);
  for (const std::string_view v : kVersions) {
    if (value == v) {
      have_version_ = true;
      return true;
    }
  }
  return fail(line, "CCSDS_OEM_VERS \"%s\" is not read (1.0, 2.0 or 3.0 are)", shown_oem_text(value).c_str());
}

// An unlisted keyword is no fault, and a listed one that recurs is added again, since nothing here
// looks for duplicates.
bool OemAssembler::header_field(std::string_view keyword, std::string_view value, long long) {
  for (const char* k : kHeaderKeywords) {
    if (keyword == k) header_provenance_.emplace_back(lower(keyword), trim_xml_space(value));
  }
  return true;
}

void OemAssembler::comment(std::string_view text) {
  // Once a segment has begun, a comment belongs to the latest one and reaches the header only if
  // that segment's object is chosen in finish().
  auto& where = segments_.empty() ? header_provenance_ : segment().provenance;
  where.emplace_back("comment", trim_xml_space(text));
}

bool OemAssembler::begin_segment(long long line) {
  if (!have_version_) return fail(line, "Segment before CCSDS_OEM_VERS");
  // Growing the vector may move the segments, so a reference obtained from segment() must not be
  // held across this call.
  segments_.emplace_back();
  segment().line = line;
  // An empty range at the current end of records_. state() moves `end` on, and end_segment() takes
  // first == end as a segment without state vectors.
  segment().first = segment().end = records_.size();
  return true;
}

bool OemAssembler::metadata_field(std::string_view keyword, std::string_view value, long long line) {
  Segment& s = segment();
  if (!s.in_metadata) return fail(line, "Metadata keyword %s after the end of the metadata", shown_oem_text(keyword).c_str());
  for (int k = 0; k < OemAssembler::kKeywords; ++k) {
    if (keyword != kKeywordNames[k]) continue;
    // A line of 0 stands for "not given", so front ends must count lines from 1. The test is on
    // the line and not the value, so a keyword given with an empty value still counts as given.
    if (s.value_line[k] != 0) return fail(line, "Second %s in the metadata", kKeywordNames[k]);
    s.value[k] = trim_xml_space(value);
    s.value_line[k] = line;
    return true;
  }
  return true;  // REF_FRAME_EPOCH, INTERPOLATION, INTERPOLATION_DEGREE and the like
}

// Needs s.system, so end_metadata() calls it after the time system has been looked up. A failed
// conversion is reported at the keyword's own line, not at the end of the metadata.
bool OemAssembler::convert_time(int k, double* gps) {
  Segment& s = segment();
  CalendarEpoch epoch{};
  if (!parse_oem_epoch(s.value[k], &epoch))
    return fail(s.value_line[k], "Invalid %s \"%s\"", kKeywordNames[k], shown_oem_text(s.value[k]).c_str());
  // Loaded once and kept for later segments. state() relies on this: START_TIME is mandatory and
  // converted here first, so a UTC segment has its table before its first state vector.
  if (s.system->scale == TimeSystem::kUtc && leaps_ == nullptr) leaps_ = &current_leap_seconds();
  const EpochConversion c = oem_gps_epoch(epoch, *s.system, leaps_, gps);
  if (c != EpochConversion::kOk)
    return fail(s.value_line[k], "%s: %s", kKeywordNames[k], epoch_conversion_fault(c, leaps_).c_str());
  return true;
}

// The whole metadata is judged here and not as each keyword arrives, because keywords may come in
// any order while the times depend on TIME_SYSTEM. On success the segment has its frame, system,
// time limits and object index, which state() and finish() use.
bool OemAssembler::end_metadata(long long line) {
  Segment& s = segment();
  if (!s.in_metadata) return fail(line, "Second metadata in one segment");
  for (int k = 0; k < kMandatoryKeywords; ++k) {
    if (s.value_line[k] == 0) return fail(line, "Metadata without %s", kKeywordNames[k]);
  }
  if (upper(s.value[kCenterName]) != kEarth)
    return fail(s.value_line[kCenterName], "CENTER_NAME \"%s\" is not supported (only EARTH is)",
                shown_oem_text(s.value[kCenterName]).c_str());
  if (!oem_reference_frame(upper(s.value[kRefFrame]), &s.frame))
    return fail(s.value_line[kRefFrame], "REF_FRAME \"%s\" is not supported (quelmar reads %s)",
                shown_oem_text(s.value[kRefFrame]).c_str(), oem_reference_frame_names().c_str());
  s.system = oem_time_system(upper(s.value[kTimeSystem]));
  if (s.system == nullptr)
    return fail(s.value_line[kTimeSystem], "TIME_SYSTEM \"%s\" is not supported (quelmar reads %s)",
                shown_oem_text(s.value[kTimeSystem]).c_str(), oem_time_system_names().c_str());
  if (!convert_time(kStartTime, &s.start) || !convert_time(kStopTime, &s.stop)) return false;
  if (s.value_line[kUseableStartTime] != 0 && !convert_time(kUseableStartTime, &s.useable_start)) return false;
  if (s.value_line[kUseableStopTime] != 0 && !convert_time(kUseableStopTime, &s.useable_stop)) return false;
  if (s.stop < s.start) return fail(s.value_line[kStopTime], "STOP_TIME before START_TIME");
  // A limit not given is infinite, so this comparison can fail only when both were given.
  if (s.useable_stop < s.useable_start) return fail(s.value_line[kUseableStopTime], "USEABLE_STOP_TIME before USEABLE_START_TIME");
  // The object: one entry per OBJECT_NAME and OBJECT_ID pair.
  const std::pair<std::string, std::string> object{s.value[kObjectName], s.value[kObjectId]};
  // Looks for the pair among the objects met so far. Segments of one object share an index even
  // when those of another lie between them; the same name with a different ID is another object.
  s.object = 0;
  while (s.object < objects_.size() && objects_[s.object] != object) ++s.object;
  if (s.object == objects_.size()) {
    // objects_, object_has_epoch_ and object_last_epoch_ are indexed alike and must grow together.
    objects_.push_back(object);
    object_has_epoch_.push_back(false);
    object_last_epoch_.push_back(0.0);
    header_->objects.push_back(object.first);
  }
  for (const Keyword k : kProvenanceKeywords) s.provenance.emplace_back(lower(kKeywordNames[k]), s.value[k]);
  // Set last, after every check has passed: from here metadata_field() refuses keywords and
  // state() accepts records.
  s.in_metadata = false;
  return true;
}

// Converts and checks everything before it changes anything: the object's last epoch, records_ and
// the segment's range are updated together at the end, so a refused state vector leaves no trace
// in them.
bool OemAssembler::state(std::string_view epoch_text, const std::string_view position[3],
                         const std::string_view unit[3], long long line) {
  static constexpr const char* kAxes[3] = {"X", "Y", "Z"};
  Segment& s = segment();
  if (s.in_metadata) return fail(line, "State vector before the end of its segment's metadata");
  CalendarEpoch epoch{};
  if (!parse_oem_epoch(epoch_text, &epoch)) return fail(line, "Invalid epoch \"%s\"", shown_oem_text(trim_xml_space(epoch_text)).c_str());
  double t = 0.0;
  const EpochConversion c = oem_gps_epoch(epoch, *s.system, leaps_, &t);
  if (c != EpochConversion::kOk) return fail(line, "%s", epoch_conversion_fault(c, leaps_).c_str());
  double xyz[3];
  for (int a = 0; a < 3; ++a) {
    double factor = 1.0;
    const std::string_view u = unit[a].empty() ? std::string_view("km") : unit[a];
    if (!oem_position_unit(u, &factor))
      return fail(line, "Unit \"%s\" of %s is not supported (km or m are)", shown_oem_text(u).c_str(), kAxes[a]);
    double value = 0.0;
    if (!parse_eof_number(position[a], &value))
      return fail(line, "Invalid %s \"%s\"", kAxes[a], shown_oem_text(trim_xml_space(position[a])).c_str());
    xyz[a] = value * factor;
    // A number that fits a double may still overflow in metres: 1e306 km times 1000 is beyond the
    // largest double, about 1.8e308.
    if (!std::isfinite(xyz[a])) return fail(line, "%s \"%s\" out of range", kAxes[a], shown_oem_text(position[a]).c_str());
  }
  if (t < s.start || t > s.stop) return fail(line, "Epoch outside START_TIME ... STOP_TIME of its segment");
  // Within a segment the epochs increase strictly; from one segment of an
  // object to the next they may repeat the boundary's, never go back.
  const bool first_of_segment = s.end == s.first;
  // The last epoch is kept per object, so segments of different objects may overlap in time. If an
  // object's segment ends at t = 600, its next one may start at 600 but not at 599, and the record
  // after that must be later than 600.
  if (object_has_epoch_[s.object]) {
    const double last = object_last_epoch_[s.object];
    if (first_of_segment && t < last)
      return fail(line, "Epoch before the last one of the previous segment of object %s",
                  shown_oem_text(objects_[s.object].first).c_str());
    if (!first_of_segment && !(t > last)) return fail(line, "Epoch not after the previous state vector's");
  }
  // Segment ranges index records_ with 32-bit signed integers, so the count must not pass their
  // maximum.
  if (records_.t.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    return fail(line, "More state vectors than the orbit table holds");
  object_has_epoch_[s.object] = true;
  object_last_epoch_[s.object] = t;
  records_.append(t, xyz[0], xyz[1], xyz[2]);
  s.end = records_.size();
  return true;
}

bool OemAssembler::end_segment(long long line) {
  // Lets a front end call this at every segment start, the first included, where there is nothing
  // to close yet.
  if (segments_.empty()) return true;
  if (segment().in_metadata) return fail(line, "Segment without the end of its metadata");
  if (segment().end == segment().first) return fail(line, "Segment of line %lld without state vectors", segment().line);
  return true;
}

std::string OemAssembler::object_list() const {
  std::vector<std::string> names;
  for (const auto& [name, id] : objects_) names.push_back(name + " (" + id + ")");
  return listed(names, " and ");
}

// Without a requested object the message must hold a single one, which then has index 0. Otherwise
// the first object whose name or ID equals the request exactly, case included, is taken.
bool OemAssembler::choose_object(std::size_t* chosen) {
  if (object_ == nullptr) {
    if (objects_.size() > 1) {
      std::fprintf(stderr, "ERROR: File %s holds the orbits of %zu objects, %s: choose one with -sat OBJECT_NAME or -sat OBJECT_ID\n",
                   path_, objects_.size(), object_list().c_str());
      return false;
    }
    *chosen = 0;
    return true;
  }
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    if (objects_[i].first == object_ || objects_[i].second == object_) {
      *chosen = i;
      return true;
    }
  }
  std::fprintf(stderr, "ERROR: Object %s is not in file %s, which holds %s\n", object_, path_, object_list().c_str());
  return false;
}

// Walks the segments in file order, skips those of other objects and copies the chosen object's
// records into the caller's table. Provenance starts from the header's pairs and gains each kept
// segment's own.
bool OemAssembler::finish() {
  // Set before an object is chosen, so that the header's object list can be used even when the
  // choice fails.
  header_->read = !segments_.empty();
  if (segments_.empty()) {
    std::fprintf(stderr, "ERROR: File %s holds no segment: no state vectors\n", path_);
    return false;
  }
  std::size_t chosen = 0;
  if (!choose_object(&chosen)) return false;
  header_->provenance = header_provenance_;
  bool have_frame = false;
  for (const Segment& s : segments_) {
    if (s.object != chosen) continue;
    // Compares the converted frame, not the name: ITRF2014 and ITRF2020 are both Earth-fixed and
    // may be mixed, while ITRF2014 and EME2000 may not.
    if (have_frame && s.frame != header_->frame)
      return fail(s.value_line[kRefFrame], "REF_FRAME %s of this segment is not of the frame of the previous ones: "
                  "quelmar reads the segments of an object in one frame", shown_oem_text(s.value[kRefFrame]).c_str());
    header_->frame = s.frame;
    have_frame = true;
    for (const auto& pair : s.provenance) {
      bool given = false;
      // Comments are kept even when repeated. Other pairs are dropped only if keyword and value
      // both match: two segments in ITRF2014 and ITRF2020 leave two ref_frame entries.
      if (pair.first != "comment") {
        for (const auto& p : header_->provenance) given = given || p == pair;
      }
      if (!given) header_->provenance.push_back(pair);
    }
    orbit_->begin_segment();
    for (std::int32_t i = s.first; i < s.end; ++i) {
      const double t = records_.t[i];
      // Both limits are inclusive. Records outside them were still checked in state() and count
      // towards the order of the epochs.
      if (t < s.useable_start || t > s.useable_stop) continue;
      orbit_->append(t, records_.x[i], records_.y[i], records_.z[i]);
    }
    // A segment of which nothing is useable starts nothing.
    if (!orbit_->segment_starts.empty() && orbit_->segment_starts.back() == orbit_->size())
      orbit_->segment_starts.pop_back();
  }
  return true;
}
