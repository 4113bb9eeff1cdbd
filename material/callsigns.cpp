/*
 * Makes random callsigns from a table of country prefixes, choosing a country by weight and the
 * remaining characters at random. MakeBaseCall joins prefix, digit and suffix, MakeCallsign adds a
 * / form to some of these calls, and MakeCallsigns strings several together. The table and its
 * running sums are each built on first use and only read afterwards; they share one order, so an
 * index drawn from the sums is valid in the table.
 */
#include "material/callsigns.h"

#include "material/draw.h"
#include "support/utils.h"

// Each row needs at least one digit, since RandomOf cannot draw from an empty string, and a weight
// of zero would keep a row from being drawn. A row's position is the index that MakeBaseCall
// reports, so reordering the table changes those indexes.
const std::vector<NPrefix> &Prefixes() {
  // The weights are this project's estimate of how often a country's stations are
  // heard on the CW bands, from the busiest (the United States, Germany, Japan and
  // the large European countries) to rare ones; a country with several prefix
  // blocks has its usual ones listed apart.
  static const std::vector<NPrefix> prefixes = {
      {"k", "0123456789", 60, {"boston", "denver", "dallas", "ohio", "texas"}},
      {"w", "0123456789", 60, {"chicago", "seattle", "atlanta", "miami", "iowa"}},
      {"n", "0123456789", 30, {"phoenix", "utah", "maine", "omaha", "reno"}},
      {"aa", "0123456789", 10, {"vermont", "tampa", "austin"}},
      {"kb", "0123456789", 5, {"ohio", "kansas", "idaho"}},
      {"dl", "0123456789", 50, {"berlin", "hamburg", "köln", "bremen", "kassel"}},
      {"dk", "0123456789", 20, {"münchen", "dresden", "essen", "bonn"}},
      {"dj", "0123456789", 10, {"leipzig", "mainz", "ulm"}},
      {"do", "1234579", 8, {"kiel", "trier", "jena"}},
      {"da", "0123456", 3, {"hannover", "erfurt"}},
      {"ja", "0123456789", 25, {"tokyo", "osaka", "kyoto", "nagoya", "sapporo"}},
      {"jh", "0123456789", 10, {"kobe", "sendai", "nara"}},
      {"i", "012345678", 15, {"roma", "milano", "torino", "napoli"}},
      {"ik", "012345678", 12, {"firenze", "genova", "bologna"}},
      {"iz", "012345678", 8, {"verona", "padova", "bari"}},
      {"ea", "123456789", 20, {"madrid", "sevilla", "valencia", "bilbao"}},
      {"g", "0345678", 15, {"london", "york", "bristol", "leeds"}},
      {"m", "0135679", 10, {"oxford", "derby", "norwich"}},
      {"f", "1234568", 18, {"paris", "lyon", "lille", "nantes"}},
      {"ua", "13469", 15, {"moscow", "kazan", "omsk"}},
      {"r", "0123456789", 10, {"samara", "perm", "tula"}},
      {"sp", "1234567890", 15, {"warszawa", "krakow", "gdansk", "poznan"}},
      {"ur", "0123456789", 8, {"kyiv", "lviv", "odesa"}},
      {"ut", "0123456789", 5, {"kharkiv", "dnipro"}},
      {"pa", "0123456789", 10, {"utrecht", "delft", "leiden"}},
      {"on", "12345678", 8, {"gent", "brugge", "liege"}},
      {"ok", "12", 10, {"praha", "brno", "plzen"}},
      {"om", "0123456789", 5, {"bratislava", "kosice"}},
      {"ha", "0123456789", 8, {"budapest", "debrecen", "szeged"}},
      {"oe", "123456789", 8, {"wien", "graz", "linz", "salzburg"}},
      {"hb", "9", 8, {"zürich", "bern", "basel", "luzern"}},
      {"sm", "01234567", 8, {"stockholm", "uppsala", "malmö"}},
      {"oh", "0123456789", 8, {"helsinki", "turku", "oulu"}},
      {"la", "123456789", 5, {"oslo", "bergen", "tromso"}},
      {"oz", "123456789", 6, {"aarhus", "odense", "aalborg"}},
      {"ve", "1234567", 10, {"toronto", "ottawa", "quebec"}},
      {"va", "2367", 5, {"montreal", "calgary"}},
      {"vk", "12345678", 6, {"sydney", "perth", "hobart"}},
      {"zl", "1234", 3, {"auckland", "nelson"}},
      {"py", "1234567", 5, {"recife", "curitiba"}},
      {"lu", "123456789", 4, {"cordoba", "rosario"}},
      {"9a", "1234567", 5, {"zagreb", "split"}},
      {"s5", "0123456789", 4, {"ljubljana", "maribor"}},
      {"yu", "1234", 3, {"beograd", "nis"}},
      {"yo", "2345689", 5, {"bucuresti", "cluj"}},
      {"lz", "12345", 4, {"sofia", "varna"}},
      {"sv", "123456789", 4, {"athens", "patras"}},
      {"ct", "1237", 4, {"lisboa", "porto"}},
      {"ei", "2345679", 3, {"dublin", "cork"}},
      {"ly", "12345", 3, {"vilnius", "kaunas"}},
      {"yl", "2", 2, {"riga"}},
      {"es", "12345678", 2, {"tallinn", "tartu"}},
      {"ew", "12345678", 3, {"minsk", "gomel"}},
      {"4x", "14567", 3, {"haifa", "eilat"}},
      {"zs", "123456", 2, {"durban", "pretoria"}},
      {"hl", "12345", 3, {"seoul", "busan"}},
      {"bv", "12345", 1, {"taipei"}},
      {"by", "14", 2, {"beijing", "shanghai"}},
      {"vu", "23", 1, {"delhi", "mumbai"}},
      {"xe", "123", 2, {"monterrey", "puebla"}},
      {"ce", "1234", 2, {"santiago"}},
      {"ta", "12345", 2, {"ankara", "izmir"}},
      {"un", "579", 1, {"almaty"}},
      {"tf", "138", 1, {"reykjavik"}},
      {"lx", "1", 1, {"luxembourg"}},
      {"9h", "15", 1, {"valletta"}},
      {"5b", "4", 1, {"nicosia"}},
      {"oy", "19", 1, {"torshavn"}},
  };
  return prefixes;
}

namespace {

// Entry i is the sum of the weights up to and including row i, so the first rows give 60, 120,
// 150, 160, 165. A draw of 130 lies below 150 but not below 120 and picks row 2, "n".
const NCumulative &PrefixWeights() {
  static const NCumulative weights = [] {
    std::vector<int32_t> w;
    for (const NPrefix &p : Prefixes()) w.push_back(p.Weight);
    return Cumulate(w);
  }();
  return weights;
}

char RandomLetter() {
  return static_cast<char>('a' + RandomBelow(26));
}

// Needs a non-empty string. Each position counts once, so a digit written twice in a row of the
// table would come up twice as often; a single digit, as for "yl", is the certain result.
char RandomOf(std::string_view chars) {
  return chars[RandomBelow(static_cast<int32_t>(chars.size()))];
}

} // namespace

std::string MakeBaseCall(size_t *prefix) {
  const size_t index = PickWeighted(PrefixWeights());
  // The index is handed out so that a caller can look up other data of the same country, such as
  // its towns.
  if (prefix) *prefix = index;
  const NPrefix &p = Prefixes()[index];
  std::string call = p.Letters;
  call += RandomOf(p.Digits);
  // Suffixes of three letters are the most common, of one the rarest (special and
  // contest calls).
  const int32_t r = RandomBelow(20);
  // Of the values 0 to 19, two give one letter (10 percent), the seven from 2 to 8 give two (35
  // percent) and the eleven from 9 to 19 give three (55 percent).
  const int letters = r < 2 ? 1 : r < 9 ? 2 : 3;
  for (int i = 0; i < letters; ++i) call += RandomLetter();
  return call;
}

std::string MakeCallsign() {
  std::string call = MakeBaseCall();
  // One call in about twelve is heard with a / form.
  switch (RandomBelow(50)) {
  // Two values in fifty give /p, and /m, /qrp and the form abroad have one each. The other 45
  // leave the call plain.
  case 0:
  case 1: return call + "/p";
  case 2: return call + "/m";
  case 3: return call + "/qrp";
  case 4: {
    // Abroad: the prefix of the country visited, sometimes with its call area.
    const NPrefix &abroad = Prefixes()[PickWeighted(PrefixWeights())];
    // This is a second draw, independent of the call's own, so the country visited can turn out to
    // be the home country.
    std::string form = abroad.Letters;
    // Half of these forms carry a digit, for example "ja1/" instead of "ja/". Unlike the other
    // forms, this one stands before the call.
    if (RandomBelow(2) == 0) form += RandomOf(abroad.Digits);
    return form + "/" + call;
  }
  default: return call;
  }
}

// A count of zero or less gives an empty string. No form contains a blank, so splitting the text
// at blanks gives back exactly count calls. The draws are independent and a call may repeat.
std::string MakeCallsigns(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ' ';
    text += MakeCallsign();
  }
  return text;
}
