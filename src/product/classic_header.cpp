#include "product/classic_header.hpp"

std::optional<std::string> classic_header_fault(const unsigned char*, std::size_t) { return std::nullopt; }
std::optional<std::string> classic_file_fault(const char*) { return std::nullopt; }
