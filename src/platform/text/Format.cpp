/*
 * Fills composite format strings such as "{0,8:N2}" with numbers, strings and bools. FormatArgs
 * separates literal text from items, and FormatValue renders each argument by a standard format or
 * by a custom pattern. Apart from hexadecimal, finite numbers are first turned into a Decimal, and
 * rounding, percent, scaling and grouping then work on its digits rather than on binary values. A
 * standard format that does not suit its argument yields no result, and FormatArgs then copies the
 * item unchanged into the output.
 */
#include "platform/text/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace platform {

namespace {

// A decimal number as digits: value = 0.d1 d2 d3 ... x 10^scale. No leading or
// trailing zeros are kept; zero has no digits.
struct Decimal {
  // 12.5 is "125" with scale 2, and 0.05 is "5" with scale -1.
  std::string digits;
  int scale = 0;
  // May be set for zero too, from -0.0 or after rounding, so code that writes a sign tests isZero
  // as well.
  bool negative = false;

  bool isZero() const { return digits.empty(); }
  // The digit at position k counted from the first significant one (k may run
  // past the end: zeros).
  char At(int k) const { return k >= 0 && k < static_cast<int>(digits.size()) ? digits[k] : '0'; }
};

// Trailing zeros carry no value and just go, but each leading zero removed lowers the scale:
// "0125" with scale 3 becomes "125" with scale 2, still 12.5. The other functions rely on this
// form, above all on empty digits meaning zero.
void StripZeros(Decimal& d) {
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  size_t lead = 0;
  while (lead < d.digits.size() && d.digits[lead] == '0') ++lead;
  if (lead) {
    d.digits.erase(0, lead);
    d.scale -= static_cast<int>(lead);
  }
  if (d.digits.empty()) d.scale = 0;
}

// Parses to_chars scientific output "d.ddde+XX" into digits and scale.
Decimal FromScientific(const char* begin, const char* end, bool negative) {
  Decimal d;
  d.negative = negative;
  const char* p = begin;
  std::string mant;
  for (; p < end && *p != 'e' && *p != 'E'; ++p)
    if (*p >= '0' && *p <= '9') mant.push_back(*p);
  int exp = 0;
  // from_chars accepts a minus sign but no plus sign, so the plus is stepped over.
  if (p < end) std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exp);
  d.digits = mant;
  // Scientific form has one digit before the point, this form none: "1.25e+01" is 0.125 x 10^2, so
  // exponent 1 becomes scale 2.
  d.scale = exp + 1;
  StripZeros(d);
  return d;
}

// Every digit of the binary value (a double's exact expansion has at most 767
// significant digits, so asking for more never rounds).
Decimal ExactDigits(double v) {
  // signbit also sees the minus of -0.0, which a comparison with zero would miss.
  bool neg = std::signbit(v);
  v = std::fabs(v);
  if (v == 0.0) return Decimal{"", 0, neg};
  static thread_local std::vector<char> buf(1024);
  // One digit, the point, 780 more and the exponent stay well below the buffer's 1024 bytes, so
  // the conversion cannot run out of room.
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::scientific, 780);
  return FromScientific(buf.data(), res.ptr, neg);
}

// The shortest digits that read back as the same value of its own type.
template <class F>
Decimal ShortestDigits(F v) {
  // The type matters: 0.1f gives the single digit 1 as a float, but 0.10000000149011612 if it is
  // widened to double first.
  bool neg = std::signbit(v);
  v = std::fabs(v);
  if (v == F(0)) return Decimal{"", 0, neg};
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  return FromScientific(buf, res.ptr, neg);
}

// 1200 becomes "12" with scale 4; the stripped zeros come back through At.
Decimal IntegerDigits(uint64_t magnitude, bool negative) {
  Decimal d;
  d.negative = negative;
  if (magnitude == 0) return d;
  d.digits = std::to_string(magnitude);
  d.scale = static_cast<int>(d.digits.size());
  StripZeros(d);
  return d;
}

// Keeps `keep` significant digits, rounding halves away from zero.
void RoundTo(Decimal& d, int keep) {
  if (d.isZero()) return;
  // The value is then below a tenth of the last place kept, too small to round up: 0.0004 at two
  // decimals has keep -1 and becomes zero.
  if (keep < 0) {
    d.digits.clear();
    d.scale = 0;
    return;
  }
  if (keep >= static_cast<int>(d.digits.size())) return;
  // One digit decides: from 5 on, the part cut off is at least half, whatever follows.
  bool up = d.digits[keep] >= '5';
  d.digits.resize(keep);
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') {
      d.digits[i] = '0';
      --i;
    }
    // The carry ran out at the front, or keep was 0. 9.96 at one decimal turns "99" into "00" and
    // then "100" with scale 2, which is 10; 0.006 at two decimals has no digits left and becomes
    // "1" with scale -1, which is 0.01.
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.scale;
    } else {
      ++d.digits[i];
    }
  }
  StripZeros(d);
}

// A comma goes before each digit, except the first, that has a multiple of three digits from
// itself to the end: "1234567" gets them at positions 1 and 4, giving "1,234,567".
std::string Group(const std::string& intDigits) {
  std::string out;
  int n = static_cast<int>(intDigits.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
    out.push_back(intDigits[i]);
  }
  return out;
}

// Integer and fraction digits of a value already rounded to `decimals` places.
std::string IntPart(const Decimal& d) {
  if (d.scale <= 0) return "0";
  std::string s;
  for (int k = 0; k < d.scale; ++k) s.push_back(d.At(k));
  return s;
}
// With a negative scale the first positions lie before the digits, where At gives zeros: 0.05 at
// two decimals reads At(-1) and At(0), giving "05".
std::string FracPart(const Decimal& d, int decimals) {
  std::string s;
  for (int k = 0; k < decimals; ++k) s.push_back(d.At(d.scale + k));
  return s;
}

std::string Fixed(Decimal d, int decimals, bool grouping) {
  // The digits before the point number d.scale, so this keeps `decimals` places: 12.345 at two
  // keeps four digits and gives 12.35.
  RoundTo(d, d.scale + decimals);
  std::string ip = IntPart(d);
  std::string out;
  // Tested after rounding, so -0.001 at two decimals is "0.00" without a minus.
  if (d.negative && !d.isZero()) out.push_back('-');
  out += grouping ? Group(ip) : ip;
  if (decimals > 0) out += "." + FracPart(d, decimals);
  return out;
}

// minDigits pads with zeros and never cuts: exponent 5 with three digits and forcePlus gives
// "E+005".
std::string ExponentText(int exp, char letter, int minDigits, bool forcePlus) {
  std::string out(1, letter);
  if (exp < 0) out.push_back('-');
  else if (forcePlus) out.push_back('+');
  std::string e = std::to_string(std::abs(exp));
  while (static_cast<int>(e.size()) < minDigits) e.insert(e.begin(), '0');
  return out + e;
}

std::string Scientific(Decimal d, int decimals, char letter) {
  RoundTo(d, decimals + 1);
  std::string out;
  if (d.negative && !d.isZero()) out.push_back('-');
  out.push_back(d.At(0));
  if (decimals > 0) {
    out.push_back('.');
    for (int k = 1; k <= decimals; ++k) out.push_back(d.At(k));
  }
  // Read after rounding, which can raise the scale: 9.999 at two decimals becomes 1.00E+001. Zero
  // has no meaningful scale and gets exponent 0.
  int exp = d.isZero() ? 0 : d.scale - 1;
  return out + ExponentText(exp, letter, 3, true);
}

// The general form: fixed notation unless the exponent falls outside what
// `maxDigits` significant digits can show.
std::string General(const Decimal& d, int maxDigits, char letter) {
  if (d.isZero()) return "0";
  std::string out;
  if (d.negative) out.push_back('-');
  int n = static_cast<int>(d.digits.size());
  // 0.0001 has scale -3 and stays fixed; 0.00001 has scale -4 and becomes "1E-05".
  if (d.scale > maxDigits || d.scale < -3) {
    out.push_back(d.digits[0]);
    if (n > 1) out += "." + d.digits.substr(1);
    return out + ExponentText(d.scale - 1, letter, 2, true);
  }
  if (d.scale <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-d.scale), '0');
    out += d.digits;
    return out;
  }
  for (int k = 0; k < d.scale; ++k) out.push_back(d.At(k));
  if (n > d.scale) out += "." + d.digits.substr(static_cast<size_t>(d.scale));
  return out;
}

bool IsFloating(const FormatArg& a) { return a.kind() == FormatArg::Kind::Float || a.kind() == FormatArg::Kind::Double; }
bool IsInteger(const FormatArg& a) { return a.kind() == FormatArg::Kind::Int || a.kind() == FormatArg::Kind::UInt; }

Decimal ToDecimal(const FormatArg& a) {
  switch (a.kind()) {
    case FormatArg::Kind::Int: {
      int64_t v = a.asInt();
      // Negating in unsigned arithmetic also works for the smallest int64_t, whose positive value
      // does not fit the signed type.
      uint64_t mag = v < 0 ? static_cast<uint64_t>(0) - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
      return IntegerDigits(mag, v < 0);
    }
    case FormatArg::Kind::UInt: return IntegerDigits(a.asUInt(), false);
    default: {
      // Floats first keep only the digits their type really holds (15 for
      // doubles, 7 for floats), so 2.345 shows as 2.35 and 0.1f as 0.1.
      Decimal d = ExactDigits(a.asDouble());
      RoundTo(d, a.kind() == FormatArg::Kind::Float ? 7 : 15);
      return d;
    }
  }
}

// An empty result means "finite, carry on" here, while in Standard it means that the format was
// refused.
std::optional<std::string> NonFinite(const FormatArg& a) {
  if (!IsFloating(a)) return std::nullopt;
  double v = a.asDouble();
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  return std::nullopt;
}

std::string ShortestGeneral(const FormatArg& a, char letter) {
  Decimal d = a.kind() == FormatArg::Kind::Float ? ShortestDigits(static_cast<float>(a.asDouble()))
                                                  : ShortestDigits(a.asDouble());
  // Fixed notation reaches at least this many integer digits however few the value has: the double
  // 1e14 is written out, while 1e15 has scale 16 and becomes "1E+15".
  int floor = a.kind() == FormatArg::Kind::Float ? 7 : 15;
  return General(d, std::max(static_cast<int>(d.digits.size()), floor), letter);
}

// ---------------------------------------------------------------- standard formats

std::optional<std::string> Standard(const FormatArg& a, char spec, int precision) {
  // A negative precision means none was given, and each format then uses its own default. The case
  // of spec matters only for hexadecimal digits and the exponent letter.
  if (auto nf = NonFinite(a)) return nf;
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(spec)));
  switch (upper) {
    case 'D': {
      if (!IsInteger(a)) return std::nullopt;
      Decimal d = ToDecimal(a);
      // Zeros are added before the sign is joined on, so -5 with "D3" is "-005".
      std::string digits = IntPart(d);
      while (static_cast<int>(digits.size()) < precision) digits.insert(digits.begin(), '0');
      return (d.negative ? "-" : "") + digits;
    }
    case 'X': {
      if (!IsInteger(a)) return std::nullopt;
      uint64_t v = a.kind() == FormatArg::Kind::Int ? static_cast<uint64_t>(a.asInt()) : a.asUInt();
      // FormatArg gives signed values as 64 bits. A negative one that fits 32 bits is cut to 32,
      // so -1 shows as FFFFFFFF and not as sixteen digits.
      if (a.kind() == FormatArg::Kind::Int && a.asInt() < 0 && a.asInt() >= INT32_MIN) v &= 0xffffffffu;
      char buf[32];
      auto res = std::to_chars(buf, buf + sizeof buf, v, 16);
      std::string s(buf, res.ptr);
      if (spec == 'X') std::transform(s.begin(), s.end(), s.begin(), [](char c) { return std::toupper(c); });
      while (static_cast<int>(s.size()) < precision) s.insert(s.begin(), '0');
      return s;
    }
    case 'F': return Fixed(ToDecimal(a), precision < 0 ? 2 : precision, false);
    case 'N': return Fixed(ToDecimal(a), precision < 0 ? 2 : precision, true);
    case 'P': {
      Decimal d = ToDecimal(a);
      // Multiplies by 100 without touching the digits: 0.125 goes from scale 0 to 2 and prints
      // "12.50 %". Zero must keep scale 0.
      if (!d.isZero()) d.scale += 2;
      return Fixed(d, precision < 0 ? 2 : precision, true) + " %";
    }
    case 'C': {
      Decimal d = ToDecimal(a);
      bool neg = d.negative;
      d.negative = false;
      std::string body = "\u00A4" + Fixed(d, precision < 0 ? 2 : precision, true);
      // Fixed rounded only its own copy, so d is rounded again to learn whether the amount shown
      // is zero; -0.001 then gets no parentheses.
      RoundTo(d, d.scale + (precision < 0 ? 2 : precision));
      return neg && !d.isZero() ? "(" + body + ")" : body;
    }
    case 'E': return Scientific(ToDecimal(a), precision < 0 ? 6 : precision, upper == spec ? 'E' : 'e');
    case 'G':
    case 'R': {
      char letter = upper == spec ? 'E' : 'e';
      // The limit lies far above the 20 digits of a 64-bit integer, so integers are written in
      // full without an exponent.
      if (IsInteger(a) && precision <= 0) return General(ToDecimal(a), 1 << 20, letter);
      if (precision <= 0 || upper == 'R') {
        if (IsInteger(a)) return General(ToDecimal(a), 1 << 20, letter);
        return ShortestGeneral(a, letter);
      }
      Decimal d = ToDecimal(a);
      // Precision also sets the point where the exponent starts: 1234.5 with "G2" keeps "12" at
      // scale 4 and prints "1.2E+03".
      RoundTo(d, precision);
      return General(d, precision, letter);
    }
    default: return std::nullopt;
  }
}

// ---------------------------------------------------------------- custom formats

std::vector<std::string_view> SplitSections(std::string_view f) {
  // Semicolons that are quoted or follow a backslash do not split. The result has at least one
  // section, possibly empty, which Custom relies on when it reads sections[0].
  std::vector<std::string_view> out;
  size_t start = 0;
  char quote = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\\') {
      ++i;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      out.push_back(f.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(f.substr(start));
  return out;
}

constexpr std::string_view kPerMille = "\u2030";

struct CustomPattern {
  int intPlaceholders = 0;
  // The placeholders from the first '0' on give the minimum number of digits: "#00" has this at 1
  // of 3, so 7 prints as "07".
  int firstIntZero = -1;  // index among the integer placeholders
  int fracPlaceholders = 0;
  // Fraction digits up to this index are kept even when zero: "0.0#" has it at 0, so 3 prints as
  // "3.0".
  int lastFracZero = -1;
  bool grouping = false;
  // Commas just before the point or at the end of the integer part; each divides the value by
  // 1000.
  int scalingCommas = 0;
  int percent = 0, perMille = 0;
  bool exponent = false;
  bool expPlus = false;
  int expDigits = 0;
};

// Reads the pattern's shape; literals are handled when the result is written.
CustomPattern Analyse(std::string_view p) {
  CustomPattern cp;
  bool afterPoint = false;
  int pendingCommas = 0;  // commas seen since the last integer placeholder
  for (size_t i = 0; i < p.size(); ++i) {
    char c = p[i];
    if (c == '\\') {
      ++i;
      continue;
    }
    if (c == '\'' || c == '"') {
      size_t close = p.find(c, i + 1);
      // A quote without its partner runs to the end of the pattern; ApplyCustom treats it the same
      // way, and the two must agree.
      i = close == std::string_view::npos ? p.size() : close;
      continue;
    }
    if (p.substr(i, kPerMille.size()) == kPerMille) {
      ++cp.perMille;
      i += kPerMille.size() - 1;
      continue;
    }
    switch (c) {
      case '0':
      case '#':
        if (afterPoint) {
          if (c == '0') cp.lastFracZero = cp.fracPlaceholders;
          ++cp.fracPlaceholders;
        } else {
          // What a comma means depends on what follows. Another integer placeholder makes it
          // grouping; the point or the end makes it scaling. So "#,##0,," does both, and
          // 1234567890 prints as "1,235".
          if (pendingCommas && cp.intPlaceholders > 0) cp.grouping = true;
          pendingCommas = 0;
          if (c == '0' && cp.firstIntZero < 0) cp.firstIntZero = cp.intPlaceholders;
          ++cp.intPlaceholders;
        }
        break;
      case '.':
        if (!afterPoint) {
          afterPoint = true;
          cp.scalingCommas += pendingCommas;
          pendingCommas = 0;
        }
        break;
      case ',':
        if (!afterPoint && cp.intPlaceholders > 0) ++pendingCommas;
        break;
      case '%': ++cp.percent; break;
      case 'E':
      case 'e': {
        size_t j = i + 1;
        bool plus = false;
        if (j < p.size() && (p[j] == '+' || p[j] == '-')) {
          plus = p[j] == '+';
          ++j;
        }
        size_t zeros = 0;
        while (j + zeros < p.size() && p[j + zeros] == '0') ++zeros;
        // An 'E' without zeros after it is plain text, and only the first real exponent counts.
        if (zeros > 0 && !cp.exponent) {
          cp.exponent = true;
          cp.expPlus = plus;
          cp.expDigits = static_cast<int>(zeros);
          // Moves to the last exponent zero, so that these zeros are not counted as digit
          // placeholders.
          i = j + zeros - 1;
        }
        break;
      }
      default: break;
    }
  }
  if (!afterPoint) cp.scalingCommas += pendingCommas;
  return cp;
}

// Works in two passes: the pattern's shape first fixes the scaling, the rounding and the digits,
// then the pattern is walked again to write those digits among its literals. Both passes must skip
// escapes and quotes alike, or placeholders and digits no longer match.
std::string ApplyCustom(std::string_view p, Decimal d, bool writeSign) {
  CustomPattern cp = Analyse(p);
  if (!d.isZero()) d.scale += 2 * cp.percent + 3 * cp.perMille - 3 * cp.scalingCommas;

  std::string intDigits, fracDigits;
  int exp = 0;
  if (cp.exponent) {
    // The mantissa fills all integer placeholders, and the exponent makes up for it: 1234 with
    // "00.0E+0" keeps "123" at scale 4, so exp is 2 and the text is "12.3E+2".
    int intCount = std::max(1, cp.intPlaceholders);
    RoundTo(d, intCount + cp.fracPlaceholders);
    exp = d.isZero() ? 0 : d.scale - intCount;
    for (int k = 0; k < intCount; ++k) intDigits.push_back(d.At(k));
    for (int k = 0; k < cp.fracPlaceholders; ++k) fracDigits.push_back(d.At(intCount + k));
    // Leading zeros of the mantissa only where the pattern asks for them.
    size_t lead = 0;
    int minInt = cp.firstIntZero < 0 ? 0 : cp.intPlaceholders - cp.firstIntZero;
    while (lead + 1 < intDigits.size() && intDigits[lead] == '0' &&
           static_cast<int>(intDigits.size() - lead) > minInt)
      ++lead;
    intDigits.erase(0, lead);
  } else {
    // Rounding can raise d.scale by one, so the loops below must read it afterwards. A value below
    // 1 gets no integer digits unless a '0' asks for them: 0.5 with "#.##" is ".5".
    RoundTo(d, d.scale + cp.fracPlaceholders);
    if (d.scale > 0)
      for (int k = 0; k < d.scale; ++k) intDigits.push_back(d.At(k));
    for (int k = 0; k < cp.fracPlaceholders; ++k) fracDigits.push_back(d.At(d.scale + k));
    int minInt = cp.firstIntZero < 0 ? 0 : cp.intPlaceholders - cp.firstIntZero;
    while (static_cast<int>(intDigits.size()) < minInt) intDigits.insert(intDigits.begin(), '0');
  }
  // Optional fraction digits ('#') drop their trailing zeros.
  while (static_cast<int>(fracDigits.size()) > cp.lastFracZero + 1 && !fracDigits.empty() &&
         fracDigits.back() == '0')
    fracDigits.pop_back();

  std::string out;
  // The sign goes before the whole pattern, literals included: -5 with "$0" is "-$5".
  if (writeSign && d.negative && !d.isZero()) out.push_back('-');
  const int L = static_cast<int>(intDigits.size());
  const int P = cp.intPlaceholders;
  int intIndex = 0, fracIndex = 0;
  bool afterPoint = false, expDone = false;
  const std::string groupedInt = cp.grouping ? Group(intDigits) : std::string();
  for (size_t i = 0; i < p.size(); ++i) {
    char c = p[i];
    if (c == '\\') {
      if (i + 1 < p.size()) out.push_back(p[++i]);
      continue;
    }
    if (c == '\'' || c == '"') {
      size_t close = p.find(c, i + 1);
      size_t end = close == std::string_view::npos ? p.size() : close;
      out.append(p.substr(i + 1, end - i - 1));
      i = end;
      continue;
    }
    if (p.substr(i, kPerMille.size()) == kPerMille) {
      out += kPerMille;
      i += kPerMille.size() - 1;
      continue;
    }
    if ((c == '0' || c == '#') && !afterPoint) {
      if (cp.grouping) {
        // The first integer placeholder writes the whole grouped number and the others nothing, so
        // literals between them follow the number.
        if (intIndex == 0) out += groupedInt;
      } else {
        // Digits align to the right of the placeholders, and the first one also takes any surplus:
        // 12345 with "0-00" writes "12" and "3", then the dash and "45", giving "123-45".
        if (intIndex == 0 && L > P) out.append(intDigits, 0, static_cast<size_t>(L - P));
        // Negative while there are more placeholders than digits: 7 with "##0" gives -2, -1 and 0,
        // so only the last writes.
        int digit = intIndex - (P - L);
        if (digit >= 0 && digit < L) out.push_back(intDigits[static_cast<size_t>(digit)]);
      }
      ++intIndex;
      continue;
    }
    if ((c == '0' || c == '#') && afterPoint) {
      if (fracIndex < static_cast<int>(fracDigits.size())) out.push_back(fracDigits[static_cast<size_t>(fracIndex)]);
      ++fracIndex;
      continue;
    }
    if (c == '.' && !afterPoint) {
      afterPoint = true;
      if (P == 0 && !cp.grouping && L > 0) out += intDigits;  // ".##" of 12.5 still shows 12
      // Without fraction digits left the point goes too, so 3 with "0.##" is "3".
      if (!fracDigits.empty()) out.push_back('.');
      continue;
    }
    // Analyse has already counted the commas; one shows as text only when quoted or escaped.
    if (c == ',') {
      continue;
    }
    if ((c == 'E' || c == 'e') && cp.exponent && !expDone) {
      size_t j = i + 1;
      if (j < p.size() && (p[j] == '+' || p[j] == '-')) ++j;
      size_t zeros = 0;
      while (j + zeros < p.size() && p[j + zeros] == '0') ++zeros;
      if (zeros > 0) {
        out += ExponentText(exp, c, cp.expDigits, cp.expPlus);
        i = j + zeros - 1;
        expDone = true;
        continue;
      }
    }
    // A '%' is written here as well; its effect on the value went into the scale above.
    out.push_back(c);
  }
  return out;
}

std::optional<std::string> Custom(const FormatArg& a, std::string_view f) {
  if (auto nf = NonFinite(a)) return nf;
  auto sections = SplitSections(f);
  Decimal d = ToDecimal(a);
  std::string_view pat = sections[0];
  bool writeSign = true;
  // The second section writes its own sign, so -5 with "0;(0)" is "(5)". If it is empty, the first
  // section serves, with a minus in front.
  if (d.negative && !d.isZero() && sections.size() >= 2 && !sections[1].empty()) {
    pat = sections[1];
    writeSign = false;
  } else if (d.isZero() && sections.size() >= 3 && !sections[2].empty()) {
    pat = sections[2];
  }
  return ApplyCustom(pat, d, writeSign);
}

}  // namespace

// Strings and bools ignore the format. On a refused format the result is empty and *ok is false;
// ok may be null when the caller does not need to tell that from an empty string.
std::string FormatValue(const FormatArg& value, std::string_view f, bool* ok) {
  if (ok) *ok = true;
  switch (value.kind()) {
    case FormatArg::Kind::String: return value.asString();
    case FormatArg::Kind::Bool: return value.asBool() ? "True" : "False";
    default: break;
  }
  std::optional<std::string> out;
  if (f.empty()) {
    out = IsInteger(value) ? Standard(value, 'G', -1) : (NonFinite(value) ? NonFinite(value) : ShortestGeneral(value, 'E'));
  } else {
    // A letter followed by at most two digits is a standard format; anything else is a pattern.
    bool standard = std::isalpha(static_cast<unsigned char>(f[0])) && f.size() <= 3 &&
                    std::all_of(f.begin() + 1, f.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (standard) {
      // Stays -1 for a lone letter, which Standard reads as "no precision given".
      int precision = -1;
      if (f.size() > 1) std::from_chars(f.data() + 1, f.data() + f.size(), precision);
      out = Standard(value, f[0], precision);
    } else {
      out = Custom(value, f);
    }
  }
  if (!out) {
    if (ok) *ok = false;
    return {};
  }
  return *out;
}

// FormatArg keeps float and double apart, so 0.1f is written as "0.1" without the digits that
// widening would add.
std::string NumberToString(float value) { return FormatValue(FormatArg(value), ""); }
std::string NumberToString(double value) { return FormatValue(FormatArg(value), ""); }

// Nothing here fails outright: an item that is malformed, has an index past args or is refused by
// FormatValue appears in the output as written, braces included.
std::string FormatArgs(std::string_view fmt, std::span<const FormatArg> args) {
  std::string out;
  out.reserve(fmt.size() + 16);
  size_t i = 0;
  while (i < fmt.size()) {
    char c = fmt[i];
    if (c == '}') {
      out.push_back('}');
      // A doubled brace gives one, and a single stray one is kept as it is.
      i += (i + 1 < fmt.size() && fmt[i + 1] == '}') ? 2 : 1;
      continue;
    }
    if (c != '{') {
      out.push_back(c);
      ++i;
      continue;
    }
    if (i + 1 < fmt.size() && fmt[i + 1] == '{') {
      out.push_back('{');
      i += 2;
      continue;
    }
    // The first closing brace ends the item, so a format inside it cannot contain one.
    size_t close = fmt.find('}', i + 1);
    if (close == std::string_view::npos) {
      out.append(fmt.substr(i));
      break;
    }
    std::string_view whole = fmt.substr(i, close - i + 1);
    std::string_view inner = fmt.substr(i + 1, close - i - 1);
    i = close + 1;

    // index[,alignment][:format]
    size_t p = 0;
    auto skipSpaces = [&] {
      while (p < inner.size() && inner[p] == ' ') ++p;
    };
    skipSpaces();
    size_t idxStart = p;
    while (p < inner.size() && inner[p] >= '0' && inner[p] <= '9') ++p;
    // At most eight digits are accepted, so the index cannot overflow.
    bool good = p > idxStart && p - idxStart < 9;
    size_t index = 0;
    if (good) std::from_chars(inner.data() + idxStart, inner.data() + p, index);
    skipSpaces();
    int alignment = 0;
    if (good && p < inner.size() && inner[p] == ',') {
      ++p;
      skipSpaces();
      bool neg = p < inner.size() && inner[p] == '-';
      if (neg) ++p;
      size_t aStart = p;
      while (p < inner.size() && inner[p] >= '0' && inner[p] <= '9') ++p;
      // Five digits at most, which limits the padding to 99999 characters.
      good = p > aStart && p - aStart < 6;
      if (good) std::from_chars(inner.data() + aStart, inner.data() + p, alignment);
      if (neg) alignment = -alignment;
      skipSpaces();
    }
    std::string_view spec;
    if (good && p < inner.size()) {
      // Everything after the colon belongs to the format, spaces included.
      if (inner[p] == ':') spec = inner.substr(p + 1);
      else good = false;
    }
    if (!good || index >= args.size()) {
      out.append(whole);
      continue;
    }
    bool ok = true;
    std::string text = FormatValue(args[index], spec, &ok);
    if (!ok) {
      out.append(whole);
      continue;
    }
    // Alignment counts characters, not bytes.
    size_t chars = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a two-byte letter
    // counts as one.
    for (unsigned char ch : text)
      if ((ch & 0xC0) != 0x80) ++chars;
    size_t width = static_cast<size_t>(std::abs(alignment));
    // Text already wide enough is never cut. For 42, alignment 5 puts three spaces in front and -5
    // puts them behind.
    if (chars < width) {
      if (alignment > 0) text.insert(0, width - chars, ' ');
      else text.append(width - chars, ' ');
    }
    out += text;
  }
  return out;
}

}  // namespace platform
