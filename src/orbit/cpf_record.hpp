// The fields of ILRS Consolidated Prediction Format (CPF) files, versions 1
// and 2: every record is a line of blank-separated fields, the first its
// record type ("H1", "H2", "10", "99"). Fields are counted from 1, the
// record type being field 1, as the files' own column notes count them.
#pragma once

#include <cstdint>
#include <string_view>

// The most fields of a record the reader stores (split_blank_fields): more
// than any record it reads has (H2 of version 2: 23).
inline constexpr std::int32_t kCpfMaxFields = 32;

// An integer field: an optional '-' and 1 to 18 decimal digits, nothing else.
// Returns false, `value` untouched, otherwise.
bool parse_cpf_integer(std::string_view field, std::int64_t* value);

// A coordinate field: a decimal number "[-]digits[.digits]" (std::from_chars
// syntax for the rest: no '+', no exponent is written by the format but one is
// taken), finite. Returns false, `value` untouched, otherwise.
bool parse_cpf_decimal(std::string_view field, double* value);

// A seconds-of-day field "digits[.digits]", no sign: its whole seconds (at
// most 6 digits) and the fraction read as the decimal number ".digits" on its
// own, so that the epoch is whole + fraction as an SP3 or pos_vek epoch is.
// The range is the caller's to judge. Returns false, outputs untouched,
// otherwise.
bool parse_cpf_second_of_day(std::string_view field, std::int32_t* whole, double* fraction);
