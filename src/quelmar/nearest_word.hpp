// The word a mistyped word was most likely meant to be, for a "did you
// mean ...?" in a warning.
#pragma once

#include <span>
#include <string_view>

// The one word of `words` closest to `typed`, or null when none is close or
// several are equally close. Closeness is the number of single-character
// edits (insertion, deletion, substitution, or the swap of two neighbours)
// between the two, letters compared without case, leading dashes counted
// as characters; a word is close when that number is at most a third of its
// length without its dashes ("-summery" for "-summary": 1 of 7 letters;
// "-x" is close to no one-letter option). Null entries of `words` are
// passed over.
const char* nearest_word(std::string_view typed, std::span<const char* const> words);
