#pragma once

#include <string>
#include <string_view>

namespace velmora::agent {

// Ukrainian names of a cut kind in the forms the replies and memories need; an empty kind is any cut.
struct KindWords {
  std::string_view one;              // "пауза"
  std::string_view missing_one;      // "вирізаної паузи": "не знайшов …"
  std::string_view many;             // "паузи": "повертаю …"
  std::string_view none;             // "пауз": "немає …"
};

const KindWords& kind_words(std::string_view kind);

// "1 фрагмент", "3 фрагменти", "11 фрагментів".
std::string counted(std::size_t n, std::string_view one, std::string_view few, std::string_view many);

}  // namespace velmora::agent
