#include "orbit/readposvekfile.hpp"

int readposvekfile(double[], double[], double[], double[], std::int32_t*, const char*, std::int32_t) { return 1; }
