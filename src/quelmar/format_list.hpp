// "quelmar --formats": the table of orbit formats for the programs around
// quelmar (the archive check), so that they know no format of their own.
#pragma once

// Prints one line of JSON for each orbit format, in table order:
//   {"format":"sp3","option":"-sp3","name":"SP3","several_satellites":true}
// format: --describe's "format"; option: the command-line option that
// gives a file of it; name: what prose calls it; several_satellites: whether
// a file may hold several satellites, of which -sat chooses one.
void list_orbit_formats();
