// Stand-in until the classic header check lands: every header is taken as sound.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

std::optional<std::string> classic_header_fault(const unsigned char* file, std::size_t size);
std::optional<std::string> classic_file_fault(const char* path);
