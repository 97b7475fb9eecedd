#include "quelmar/testing_variables.hpp"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "product/header_probe.hpp"

namespace {

// The whole number from 1 that the environment variable `name` holds, or 0.
std::size_t whole_number(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr) return 0;
  std::size_t number = 0;
  const char* const end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, number);
  return error == std::errc() && stop == end ? number : 0;
}

}  // namespace

std::size_t slice_epochs_for_testing() { return whole_number("QUELMAR_SLICE_EPOCHS"); }

std::chrono::milliseconds header_bound_for_testing() {
  const std::size_t ms = whole_number("QUELMAR_HEADER_BOUND_MS");
  return ms > 0 ? std::chrono::milliseconds(ms) : std::chrono::milliseconds(kHeaderReadBound);
}
