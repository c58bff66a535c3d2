#pragma once

#include <string>

namespace velmora::pipeline {

// A number with one decimal and the Ukrainian decimal comma, for texts the user reads.
std::string one_decimal_text(double value);

}  // namespace velmora::pipeline
