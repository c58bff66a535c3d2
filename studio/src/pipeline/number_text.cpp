/*
 * Formats with one decimal and swaps the point for a comma, so 12.34 becomes "12,3".
 */
#include "number_text.hpp"

#include <algorithm>
#include <cstdio>

namespace velmora::pipeline {

std::string one_decimal_text(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  std::string text = buffer;
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

}  // namespace velmora::pipeline
