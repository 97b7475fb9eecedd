// The frames an orbit file's positions may be given in, as far as quelmar
// tells them apart: the Earth-fixed frame every comparison is made in, and
// the inertial frames it turns Earth-fixed with the Earth's orientation.
#pragma once

enum class ReferenceFrame {
  kEarthFixed,  // a terrestrial frame (ITRF and its realisations): read as it is
  kGcrf,        // the Geocentric Celestial Reference Frame (an OEM's GCRF, or ICRF about the Earth)
  kEme2000,     // the mean equator and equinox of J2000.0: GCRF less the frame bias
};

// What messages call `frame`: "Earth-fixed", "GCRF", "EME2000".
inline const char* reference_frame_name(ReferenceFrame frame) {
  switch (frame) {
    case ReferenceFrame::kGcrf:
      return "GCRF";
    case ReferenceFrame::kEme2000:
      return "EME2000";
    case ReferenceFrame::kEarthFixed:
      break;
  }
  return "Earth-fixed";
}
