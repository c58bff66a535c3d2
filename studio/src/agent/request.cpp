/*
 * Reads a chat message into a Request from its words alone, by tokenizing it and checking each
 * word against Ukrainian and English stem lists. One pass over the tokens sets the Request flags
 * directly and gathers the strength and package hints in local booleans. Windowed helpers look at
 * up to two tokens on either side of a word, or at the three tokens before it. After the pass the
 * derived fields are settled: the span, the "nothing" wish, a keep wish made only by a keep verb,
 * the folded strength and the quoted package wish.
 */
#include "request.hpp"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "clock_time.hpp"
#include "text.hpp"

namespace velmora::agent {
namespace {

using Words = std::initializer_list<std::u32string_view>;

// A prefix match, so one stem covers every inflected ending of a word; an empty list gives false.
bool starts_with_any(std::u32string_view word, Words stems) {
  for (auto stem : stems)
    if (word.starts_with(stem)) return true;
  return false;
}

bool equals_any(std::u32string_view word, Words words) {
  for (auto w : words)
    if (word == w) return true;
  return false;
}

struct KindForm {
  std::string kind;
  bool plural;
};

// Ukrainian forms are told apart by ending; English by the plural -s.
std::optional<KindForm> kind_of(std::u32string_view w, std::u32string_view next) {
  // A substring test rather than a prefix, so compounds such as "слова-паразити" match too; the
  // plural is read from the ending alone.
  if (w.find(U"паразит") != std::u32string_view::npos)
    return KindForm{"filler", w.ends_with(U"и") || w.ends_with(U"ів") || w.ends_with(U"ам") || w.ends_with(U"ами")};
  // Every word starting with "пауз" is a pause, but only the listed forms count as plural, so
  // "паузу" stays singular.
  if (w.starts_with(U"пауз"))
    return KindForm{"pause", equals_any(w, {U"паузи", U"пауз", U"паузам", U"паузами", U"паузах"})};
  if (equals_any(w, {U"тиша", U"тишу", U"тишею", U"тиші"})) return KindForm{"pause", false};
  if (equals_any(w, {U"pause", U"silence", U"gap"})) return KindForm{"pause", false};
  if (equals_any(w, {U"pauses", U"silences", U"gaps"})) return KindForm{"pause", true};
  // The bare stem "філер" is singular and any longer form is taken as plural.
  if (w.starts_with(U"філер")) return KindForm{"filler", w != U"філер"};
  // English "filler" is plural only in "filler words", which is why kind_of receives the next
  // word.
  if (w == U"filler") return KindForm{"filler", next == U"words"};
  if (w == U"fillers") return KindForm{"filler", true};
  // As with pauses, the stem alone picks the kind and the listed endings pick the plural.
  if (w.starts_with(U"поді")) return KindForm{"event", equals_any(w, {U"події", U"подій", U"подіями", U"подіях"})};
  if (equals_any(w, {U"шум", U"кашель", U"кашлю", U"event", U"noise", U"cough"})) return KindForm{"event", false};
  if (equals_any(w, {U"шуми", U"шумів", U"кашлі", U"кашлів", U"events", U"noises", U"coughs"}))
    return KindForm{"event", true};
  // The stem gives the kind, and only "змішані" and "змішаних" count as plural.
  if (w.starts_with(U"змішан")) return KindForm{"mixed", equals_any(w, {U"змішані", U"змішаних"})};
  if (w == U"mixed") return KindForm{"mixed", false};
  return std::nullopt;
}

bool plural_cut_noun(std::u32string_view w) {
  return equals_any(w, {U"фрагменти", U"фрагментів", U"сегменти", U"сегментів", U"шматки", U"шматків", U"вирізи",
                        U"вирізки", U"вирізане", U"вирізані", U"вирізаних", U"cuts", U"segments", U"parts"});
}

bool all_word(std::u32string_view w) {
  return equals_any(w, {U"всі", U"усі", U"все", U"усе", U"всіх", U"усіх", U"всю", U"усю", U"вся", U"уся", U"all",
                        U"every", U"everything", U"each"});
}

bool negation(std::u32string_view w) {
  return equals_any(w, {U"не", U"ні", U"ніколи", U"don't", U"dont", U"not", U"never", U"stop"});
}

bool cut_verb(std::u32string_view w) {
  return starts_with_any(w, {U"ріж", U"різа", U"виріз", U"обріз", U"чіпа", U"cut", U"trim", U"remove"});
}

bool restore_verb(std::u32string_view w) {
  return starts_with_any(w, {U"поверн", U"поверт", U"верни", U"віднов", U"restore", U"undo", U"uncut"});
}

bool keep_verb(std::u32string_view w) { return w.starts_with(U"залиш") || equals_any(w, {U"keep", U"leave"}); }

bool intensity(std::u32string_view w) {
  return equals_any(w, {U"так", U"настільки", U"багато", U"сильно", U"much", U"so", U"many", U"too"}) ||
         starts_with_any(w, {U"агрес", U"щільн", U"жорстк", U"aggress", U"hard"});
}

bool gentler(std::u32string_view w) {
  return starts_with_any(w, {U"делікатн", U"м'якш", U"м'якіш", U"обережн", U"gentl", U"soft", U"забагато"});
}

bool harder(std::u32string_view w) {
  return starts_with_any(w, {U"щільн", U"жорстк", U"агресивн", U"динамічн", U"динамік", U"сильніш", U"tight",
                             U"aggress", U"harder"});
}

bool lessening(std::u32string_view w) { return equals_any(w, {U"менше", U"менш", U"less", U"fewer"}); }
bool increasing(std::u32string_view w) { return equals_any(w, {U"більше", U"більш", U"ще", U"more"}); }

bool package_object(std::u32string_view w) {
  return starts_with_any(w, {U"опис", U"назв", U"заголов", U"title", U"description", U"metadata", U"метадан", U"тег",
                             U"tag", U"хештег", U"hashtag", U"пакет", U"package", U"розділ", U"chapter"});
}

bool package_verb(std::u32string_view w) {
  return starts_with_any(w, {U"перепиш", U"переписа", U"перегенер", U"згенер", U"онов", U"перероб", U"придума",
                             U"зміни", U"змініть", U"rewrite", U"regenerate", U"redo", U"refresh", U"change", U"improve"});
}

bool fresh(std::u32string_view w) {
  return starts_with_any(w, {U"нов", U"інш", U"кращ", U"new", U"another", U"better", U"different"});
}

// Words that carry no wish of their own after "перепиши опис".
bool filler_word(std::u32string_view w) {
  return equals_any(w, {U"і", U"й", U"та", U"ще", U"раз", U"знову", U"заново", U"будь", U"ласка", U"and", U"the",
                        U"a", U"please", U"again", U"it", U"відео", U"video"});
}

bool render_word(std::u32string_view w) {
  return starts_with_any(w, {U"перерендер", U"відрендер", U"зрендер", U"рендер", U"перемонт", U"rerender",
                             U"re-render", U"render"});
}

bool remember_verb(std::u32string_view w) {
  return starts_with_any(w, {U"запам'ят", U"запамят", U"remember", U"memorize"});
}

bool standing_wish(std::u32string_view w) {
  return equals_any(w, {U"завжди", U"надалі", U"always"}) || w.starts_with(U"наступн");
}

// "між 1:20 і 1:40" anywhere; "до" and "to" only between the two figures, as "want to" is no stretch.
bool spans(const std::vector<Token>& t) {
  // first and last hold the positions of the first and last non-word tokens (numbers, clocks,
  // percents). Without such tokens first stays at size and last at 0, so the "до" test below can
  // never pass.
  std::size_t first = t.size();
  std::size_t last = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind == Token::Kind::word) continue;
    first = std::min(first, i);
    last = i;
  }
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind != Token::Kind::word) continue;
    if (equals_any(t[i].text, {U"між", U"between"})) return true;
    // Example: "cut from 1:20 to 1:40" gives first=2 and last=4, and "to" sits at 3, so the result
    // is true. In "want to cut 1:20 and 1:40" the "to" comes before first, so it is not a span.
    if (i > first && i < last && equals_any(t[i].text, {U"до", U"по", U"to", U"till", U"until"})) return true;
  }
  return false;
}

// Quotes from token from to the end of the message in the user's own casing, encoded as UTF-8; the
// result is empty when from is past the last token.
std::string trimmed_quote(const Phrase& phrase, std::size_t from) { return encode_utf8(phrase.quote(from)); }

}  // namespace

Request read_request(std::string_view message) {
  const Phrase phrase = tokenize(message);
  const auto& t = phrase.tokens;
  Request r;
  r.times = find_times(phrase);
  // Number, clock and percent tokens and out-of-range indices read as an empty word, so neighbour
  // predicates see no match and the main loop skips them.
  auto word = [&](std::size_t i) -> std::u32string_view {
    return i < t.size() && t[i].kind == Token::Kind::word ? std::u32string_view(t[i].text) : std::u32string_view();
  };
  // Only the token immediately before counts, so a number between "не" and the verb breaks the
  // negation.
  auto negated = [&](std::size_t i) { return i >= 1 && negation(word(i - 1)); };
  auto near = [&](std::size_t i, auto predicate) {
    // The window runs from i-2 to i+2, is clipped at both ends of the token list and leaves out i
    // itself.
    for (std::size_t j = i >= 2 ? i - 2 : 0; j <= i + 2 && j < t.size(); ++j)
      if (j != i && predicate(word(j))) return true;
    return false;
  };

  auto shortly_before = [&](std::size_t i, auto predicate) {
    // Looks at up to three tokens strictly before i.
    for (std::size_t j = i >= 3 ? i - 3 : 0; j < i; ++j)
      if (predicate(word(j))) return true;
    return false;
  };

  // more and less gather strength hints through the whole message and are folded into r.strength
  // after the loop; both may end up true.
  bool more = false;
  bool less = false;
  bool package_verb_seen = false;
  bool package_object_seen = false;
  // Records whether the first keep wish came from a keep verb rather than a refused cut; the check
  // after the loop needs this.
  bool keep_only_by_keep_verb = false;
  // Index of the latest package object word; the package wish is quoted from the token after it.
  std::size_t last_package_object = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const auto w = word(i);
    if (w.empty()) continue;
    if (auto kind = kind_of(w, word(i + 1))) {
      r.kinds.insert(kind->kind);
      r.many = r.many || kind->plural;
    }
    if (plural_cut_noun(w) || all_word(w)) r.many = true;

    // Also catches the English phrasal forms, with "back" anywhere within two tokens of "bring" or
    // "put".
    if (restore_verb(w) || ((w == U"bring" || w == U"put") && near(i, [](auto x) { return x == U"back"; })))
      r.restore = true;

    const bool keeps = keep_verb(w) && !negated(i);
    const bool refuses_cut = cut_verb(w) && negated(i);
    // A refused cut with an intensity word nearby is a wish to soften, not to keep. Example: in
    // "не ріж так багато", "ріж" is negated and "так" is within two tokens, so less is set and no
    // keep wish is made.
    if (refuses_cut && near(i, intensity)) {
      less = true;
    } else if ((keeps || refuses_cut) && !r.keep_wish) {
      r.keep_wish = true;
      keep_only_by_keep_verb = keeps;
      r.keep_text = trimmed_quote(phrase, i + 1);
    }

    // The else-if chain lets each word raise at most one of less or more. Example: in "менш
    // агресивно" the word "менш" sets less because "агресивно" is near, and "агресивно" does not
    // set more because "менш" is within the three tokens before it.
    if (gentler(w) || (lessening(w) && near(i, [](auto x) { return cut_verb(x) || harder(x); })))
      less = true;
    else if (harder(w) && !shortly_before(i, [](auto x) { return lessening(x) || negation(x); }))
      more = true;
    else if (increasing(w) && near(i, [](auto x) { return cut_verb(x); }) && !r.restore)
      more = true;
    // "too much" and "занадто багато" always add less, so alongside a harder word the result is
    // Strength::both.
    if ((w == U"too" || w == U"занадто" || w == U"надто") && near(i, [](auto x) { return x == U"much" || x == U"багато"; }))
      less = true;

    if (package_verb(w) && !negated(i)) package_verb_seen = true;
    if (package_object(w)) {
      package_object_seen = true;
      last_package_object = i;
      // A package object next to "нову", "new" and the like counts as a request to rewrite even
      // without a verb.
      if (near(i, fresh)) package_verb_seen = true;
    }
    // This is kept only when a keep wish also exists, as enforced after the loop.
    if (equals_any(w, {U"нічого", U"nothing", U"anything"})) r.nothing = true;
    // When both pick words appear, the later one in the message wins.
    if (starts_with_any(w, {U"перш", U"first"})) r.pick = Request::Pick::first;
    if (starts_with_any(w, {U"останн", U"last"})) r.pick = Request::Pick::last;
    if (render_word(w) && !negated(i)) r.rerender = true;

    // Whichever comes first wins: an explicit remember verb quotes the words after it, and a
    // standing wish quotes the whole message.
    if (remember_verb(w) && r.remember_text.empty()) r.remember_text = trimmed_quote(phrase, i + 1);
    if (standing_wish(w) && r.remember_text.empty()) r.remember_text = trimmed_quote(phrase, 0);
  }
  r.span = r.times.size() == 2 && spans(t);
  r.nothing = r.nothing && r.keep_wish;
  // "залиш назву" keeps a title, not a cut: a keep verb speaks of cuts only beside a kind or a time.
  if (keep_only_by_keep_verb && r.kinds.empty() && r.times.empty()) {
    r.keep_wish = false;
    r.keep_text.clear();
  }
  // Both hints give both, one gives that one, and neither gives unchanged.
  r.strength = more && less ? Strength::both : more ? Strength::more : less ? Strength::less : Strength::unchanged;
  r.rewrite_package = package_verb_seen && package_object_seen;
  for (std::size_t i = 0; i < t.size(); ++i)
    if ((word(i).starts_with(U"перепиш") || word(i) == U"rewrite") && !negated(i)) r.rewrite_package = true;
  if (r.rewrite_package && package_object_seen) {
    // A wish is quoted only if some word after the last package object carries meaning. Example:
    // "перепиши опис будь ласка" gives no wish, while "перепиши опис коротше" gives "коротше".
    for (std::size_t i = last_package_object + 1; i < t.size(); ++i)
      if (!filler_word(word(i)) && !render_word(word(i)) && !package_object(word(i))) {
        r.package_wish = trimmed_quote(phrase, last_package_object + 1);
        break;
      }
  }
  return r;
}

}  // namespace velmora::agent
