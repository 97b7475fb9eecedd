// Placeholder until the product step is built: reports nothing and succeeds.
#include "product/interpPosVekToncfile.hpp"

int interpPosVekToncfile(const char*, const double[], const double[], const double[], const double[], std::int32_t) {
  return 0;
}
