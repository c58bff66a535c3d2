/*
 * Supplies the Ukrainian forms of each cut kind and picks the noun form that agrees with a count.
 */
#include "wording.hpp"

namespace velmora::agent {

// The static locals are built once and returned by reference; an unknown or empty kind gets the
// generic forms.
const KindWords& kind_words(std::string_view kind) {
  static const KindWords pause{"пауза", "вирізаної паузи", "паузи", "пауз"};
  static const KindWords filler{"слово-паразит", "вирізаного слова-паразита", "слова-паразити",
                                "слів-паразитів"};
  static const KindWords event{"звукова подія", "вирізаної звукової події", "звукові події",
                               "звукових подій"};
  static const KindWords mixed{"змішаний фрагмент", "вирізаного змішаного фрагмента", "змішані фрагменти",
                               "змішаних фрагментів"};
  static const KindWords any{"фрагмент", "вирізаного фрагмента", "вирізані фрагменти", "вирізаних фрагментів"};
  if (kind == "pause") return pause;
  if (kind == "filler") return filler;
  if (kind == "event") return event;
  if (kind == "mixed") return mixed;
  return any;
}

// Follows Ukrainian number agreement on the last one and last two digits: 1 and 21 take one, 2 to
// 4 and 22 take few, while 11 to 14, 0 and 5 to 9 take many.
std::string counted(std::size_t n, std::string_view one, std::string_view few, std::string_view many) {
  const std::size_t last = n % 10;
  const std::size_t last_two = n % 100;
  std::string_view word = many;
  if (last == 1 && last_two != 11)
    word = one;
  else if (last >= 2 && last <= 4 && (last_two < 12 || last_two > 14))
    word = few;
  return std::to_string(n) + " " + std::string(word);
}

}  // namespace velmora::agent
