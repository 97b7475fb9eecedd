// Lines of fields separated by blanks, as the SP3 epoch lines (when they
// leave their columns) and every CPF record write them.
#pragma once

#include <cstdint>
#include <string_view>

// Splits `line` at blanks (spaces and tabs, any number of them, before,
// between and after the fields) into its fields, of which the first `max`
// are stored in `fields`. Returns the number of fields the line holds, which
// is more than `max` when it holds more (the rest are not stored).
std::int32_t split_blank_fields(std::string_view line, std::string_view* fields, std::int32_t max);
