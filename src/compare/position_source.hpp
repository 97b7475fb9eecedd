// A source of positions for a comparison of orbits: an orbit file of any
// format the tool reads, or a product, whose own latitude, longitude and
// altitude on its own ellipsoid are the positions; both as one table of
// Earth-fixed positions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "earth/reference_frame.hpp"
#include "orbit/orbit_format.hpp"
#include "orbit/orbit_table.hpp"
#include "orbit/satellites.hpp"
#include "product/product_reader.hpp"

// What a source is and says of itself, for the report, the summary and the
// -diffs file.
struct SourceIdentity {
  std::string path;            // as given
  bool is_product = false;     // a product (else an orbit file)
  std::string format;          // the orbit format's json_name ("sp3"), or "product"
  std::string orbit_class;     // orbit_class_name of an orbit file's class; empty for a product
  std::vector<std::string> satellites;  // the satellites an orbit file names (OrbitFacts::satellites)
  SatelliteIdentity satellite;          // the satellite the source is of (kNone: it names none)
  std::vector<std::pair<std::string, std::string>> provenance;  // OrbitFacts::provenance
  // The frame an orbit file's positions were read in (OrbitFacts::frame):
  // the table holds them so until the run turns them Earth-fixed.
  ReferenceFrame frame = ReferenceFrame::kEarthFixed;
  // A product's: what was read, how, and what of it was left out.
  std::string measurement_file;  // the file read (a product folder's measurement file)
  std::string layout;            // the layout's name
  int rate_hz = 0;               // 1 or 20
  std::string time_scale;        // of its epochs, "TAI" or "UTC"
  std::string mission;           // its mission attribute, empty when none
  Ellipsoid ellipsoid;           // the ellipsoid its positions are on (its name: a named one, else null)
  std::string ellipsoid_source;  // ellipsoid_source_name
  std::uint64_t product_epochs = 0;      // its epochs at the rate
  std::uint64_t altitude_missing = 0;    // epochs left out: the altitude is the fill value
  std::uint64_t epoch_missing = 0;       // epochs left out: the epoch is not finite or a fill value
  std::uint64_t not_increasing = 0;      // epochs left out: not after the epoch kept before them
};

// One source: its identity and its positions.
struct PositionSource {
  SourceIdentity identity;
  OrbitTable table;  // epochs in GPS s (OrbitTable), Earth-fixed positions in m
};

// Reads the orbit file `path` of `format` by the format's reader (the one
// call of a reader of this mode), as `request` asks, into `source`; its
// identity from the reader's facts, its satellite the requested one, else
// the first the file names. A reader's failure writes its messages and
// "ERROR: Could not read file <path>" to standard error and ends the
// process with kExitFailure, as a check's orbit does.
void load_orbit_source(const OrbitFormat& format, const char* path, const OrbitRequest& request,
                       PositionSource* source);

// Reads the product `path` (a file or a product folder) at the rate, layout
// and ellipsoid of `choice` into `source`: each epoch's latitude, longitude
// and altitude unpacked and taken to an Earth-fixed position on the
// product's ellipsoid (gd2xyz), at its epoch (TAI, to GPS s). Epochs whose
// altitude is the fill value, whose epoch is an empty cell (not finite, or
// beyond 1e12 s from 2000: a fill value), and epochs not after the one kept
// before them (the interpolation needs increasing epochs), are left out and
// counted. The product is read and converted slice by slice on up to
// `threads` threads (>= 1; product_slices.hpp), in slices of `slice_epochs`
// epochs (0: the tool's own length), the table the same to the bit whatever
// the threads and slices. A product that cannot be read ends the process
// with kExitNetcdf, as in a check.
void load_product_source(const char* path, const ProductChoice& choice, std::size_t threads, std::size_t slice_epochs,
                         PositionSource* source);
