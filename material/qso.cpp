/*
 * Composes an invented radio contact as one line of text. MakeQso draws two stations with
 * different calls and a list of topics for each, collects the overs in sending order and joins
 * them at the end. Call, name, town and rig are drawn once per station and reused, so that they
 * stay the same throughout the contact.
 */
#include "material/qso.h"

#include "material/callsigns.h"
#include "material/draw.h"
#include "support/utils.h"

#include <algorithm>
#include <vector>

namespace {

// The items must not be empty. The result refers into the vector, so it must not be kept longer
// than the vector lives.
template <class T> const T &Any(const std::vector<T> &items) {
  return items[RandomBelow(static_cast<int32_t>(items.size()))];
}

// Both ends are included: for -5 and 30 one of 36 values, 0..35, is drawn and shifted down by 5.
std::string Number(int low, int high) {
  return std::to_string(low + RandomBelow(high - low + 1));
}

const std::vector<std::string> Names = {
    "hans", "peter", "klaus", "uwe",  "jan",  "frank", "tom",   "bob",  "john", "mike",
    "dave", "jim",   "bill",  "pete", "andy", "alex",  "ivan",  "juan", "marc", "paolo",
    "ole",  "lars",  "jens",  "erik", "kurt", "rolf",  "gerd",  "karl", "jose", "luis",
    "anna", "eva",   "sue",   "mary", "ute",  "rita",  "heinz", "otto", "yuri", "ken"};
const std::vector<std::string> Rigs = {"ic7300", "ic705", "ft991", "ft817", "ft710", "ts590",
                                       "ts890",  "k3",    "k4",    "kx2",   "kx3",   "homebrew"};
const std::vector<std::string> Antennas = {"dipole", "vert", "yagi", "lw", "gp", "loop", "efhw"};
const std::vector<std::string> Weather = {"sunny", "cloudy", "rain", "snow", "fog", "windy", "clr"};

struct NStation {
  std::string Call, Name, Qth, Rig;
};

NStation MakeStation() {
  size_t prefix = 0;
  NStation s;
  s.Call = MakeBaseCall(&prefix);
  s.Name = Any(Names);
  // Taken from the towns of the prefix that MakeBaseCall reported, so that call and town belong
  // together.
  s.Qth = MorseLowerCase(Any(Prefixes()[prefix].Towns));
  s.Rig = Any(Rigs);
  return s;
}

std::string Rst() {
  // Readability 4..5, strength 5..9, tone 9, as most reports on CW go.
  return Number(4, 5) + Number(5, 9) + "9";
}

std::string Greeting() {
  static const std::vector<std::string> greetings = {"gm", "ga", "ge"};
  return Any(greetings);
}

// The overs after the reports, one topic each, in the order they come up.
std::vector<std::string> Topics(const NStation &s) {
  const bool qrp = RandomBelow(4) == 0;
  // Low power is 1 to 5 watts; otherwise the appended zero turns 5..20 into 50..200 in steps of
  // ten.
  return {
      "rig " + s.Rig + " pwr " + (qrp ? Number(1, 5) : Number(5, 20) + "0") + "w = ant " +
          Any(Antennas),
      "wx " + Any(Weather) + " temp " + Number(-5, 30) + "c",
      "age " + Number(18, 85) + " es op since " + Number(1960, 2024),
      std::string(RandomBelow(2) ? "qsl via buro" : "qsl ok via lotw") + " = pse ur qsl",
  };
}

} // namespace

std::string MakeQso(int overs) {
  overs = std::clamp(overs, MinQsoOvers, MaxQsoOvers);
  const NStation a = MakeStation();
  // Drawn again as a whole until the calls differ, because the calls tell who is sending; the
  // names may still be the same.
  NStation b = MakeStation();
  while (b.Call == a.Call) b = MakeStation();
  const std::string ab = b.Call + " de " + a.Call + " = "; // A's overs
  const std::string ba = a.Call + " de " + b.Call + " = "; // B's overs
  std::vector<std::string> text;
  text.push_back("cq cq cq de " + a.Call + " " + a.Call + " " + a.Call + " pse k");
  text.push_back(a.Call + " de " + b.Call + " " + b.Call + " k");
  const std::string hello = Greeting();
  text.push_back(ab + hello + " dr om es tnx fer call = ur rst " + Rst() + " = name " + a.Name +
                 " = qth " + a.Qth + " = hw? " + b.Call + " de " + a.Call + " kn");
  text.push_back(ba + "r " + hello + " " + a.Name + " tnx fer rpt = ur rst " + Rst() + " = name " +
                 b.Name + " = qth " + b.Qth + " = " + a.Call + " de " + b.Call + " kn");
  // The topics alternate between the stations, each one taking its own in order.
  const std::vector<std::string> topicsA = Topics(a), topicsB = Topics(b);
  // Four overs are written above and two follow the loop, hence the 6: 8 overs leave two topics,
  // and 14 leave eight, four from each station with none repeated.
  for (int i = 0; i < overs - 6; ++i) {
    const bool fromA = i % 2 == 0;
    // Both lists have the same length, so the size of one bounds the index into either.
    const std::string &topic = (fromA ? topicsA : topicsB)[i / 2 % topicsA.size()];
    const std::string &to = fromA ? b.Name : a.Name;
    text.push_back((fromA ? ab : ba) + "r fb " + to + " = " + topic + " = " +
                   (fromA ? b.Call + " de " + a.Call : a.Call + " de " + b.Call) + " kn");
  }
  // Whoever's turn it is says goodbye first; the other one ends the contact.
  const bool aFirst = overs % 2 == 0;
  // With 8 overs the topics run A, B, so A closes first; with 9 they run A, B, A and B does. With
  // 6 there are no topics, and A answers B's report.
  const NStation &first = aFirst ? a : b, &second = aFirst ? b : a;
  text.push_back(second.Call + " de " + first.Call + " = tnx fer fb qso " + second.Name +
                 " = hpe cul = 73 " + second.Call + " de " + first.Call + " sk");
  text.push_back(first.Call + " de " + second.Call + " = tnx " + first.Name + " = 73 tu sk");
  std::string joined;
  for (const std::string &over : text) joined += (joined.empty() ? "" : " ") + over;
  return joined;
}
