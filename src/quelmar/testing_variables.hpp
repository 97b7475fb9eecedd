// Settings that the test suite alone gives, through environment variables
// that no user sets: each is a whole number from 1, and anything else (unset
// too) leaves the tool's own choice.
#pragma once

#include <chrono>
#include <cstddef>

// QUELMAR_SLICE_EPOCHS: the slice length in epochs, so that the tests' small
// products go through the pipeline in several slices at once; 0 (the
// product's own choice) otherwise.
std::size_t slice_epochs_for_testing();

// QUELMAR_HEADER_BOUND_MS: the bound of a product header's reading in ms, so
// that a test of a header whose reading never ends takes a second or two;
// kHeaderReadBound (header_probe.hpp) otherwise.
std::chrono::milliseconds header_bound_for_testing();
