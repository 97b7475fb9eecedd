#include "quelmar/format_list.hpp"

#include <cstdio>
#include <string>

#include "orbit/orbit_format.hpp"
#include "report/summary_json.hpp"

void list_orbit_formats() {
  for (const OrbitFormat& format : orbit_formats()) {
    const std::string line = "{\"format\":" + json_string(format.json_name) + ",\"option\":" +
                             json_string(format.option) + ",\"name\":" + json_string(format.name) +
                             ",\"several_satellites\":" + (format.several_satellites ? "true" : "false") + "}\n";
    std::fputs(line.c_str(), stdout);
  }
}
