/*
 * Number conversions for the run-time. It rounds to 16-bit integers with saturation, formats
 * single-precision values with at most seven significant digits, and reads numeric text.
 * numberText takes whole numbers directly and otherwise gets rounded digits from
 * sevenSignificantDigits, then picks plain or E notation from the exponent and the digit count.
 * readNumeric strips ignored characters and then reads either radix digits or a rebuilt decimal
 * string that it passes to strtod.
 */
#include "screen/Numbers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace duomaze {

float floorReal(float value) {
  return std::floor(value);
}

std::int16_t roundToIntegerSlow(double value) {
  // In the default rounding mode nearbyint sends halves to even: 2.5 gives 2 and 3.5 gives 4.
  const double rounded = std::nearbyint(value);
  if (!(rounded >= std::numeric_limits<std::int16_t>::min())) {  // also NaN
    return std::numeric_limits<std::int16_t>::min();
  }
  if (rounded > std::numeric_limits<std::int16_t>::max()) {
    return std::numeric_limits<std::int16_t>::max();
  }
  return static_cast<std::int16_t>(rounded);
}

namespace {

// The significant digits of |value| rounded to seven, a following 5 rounding up, with
// trailing zeros dropped; exponent e such that value = 0.d1d2... x 10^e.
struct Digits {
  std::string digits;
  int exponent = 0;
};

Digits sevenSignificantDigits(float value) {
  // Sixty digits after the point hold every decimal digit that can decide the rounding of the
  // eighth significant digit of a float.
  char buffer[96];
  // One digit, a point and sixty more, then the exponent, for example "1.5000…e+00".
  std::snprintf(buffer, sizeof buffer, "%.60e", static_cast<double>(std::fabs(value)));
  std::string all;
  const char* p = buffer;
  for (; *p != 'e'; ++p) {
    if (*p != '.') {
      all.push_back(*p);
    }
  }
  // printf's exponent is for d.ddd form; adding 1 gives the 0.ddd form, so 1.5 gets e = 1.
  int exponent = std::atoi(p + 1) + 1;
  std::string digits = all.substr(0, 7);
  if (all[7] >= '5') {
    int i = 6;
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') {
      digits[static_cast<std::size_t>(i)] = '0';
      --i;
    }
    // All seven digits were 9, so 9999999|5 becomes "1000000": the inserted 1 is kept, the extra
    // last 0 is dropped, and the exponent rises by one.
    if (i < 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    } else {
      ++digits[static_cast<std::size_t>(i)];
    }
  }
  while (digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
  }
  return {digits, exponent};
}

}  // namespace

std::string numberText(float value) {
  // A negative zero prints as " 0", since it compares equal to 0.
  std::string text(1, std::signbit(value) && value != 0.0F ? '-' : ' ');
  if (value == 0.0F) {
    return text + "0";
  }
  if (!std::isfinite(value)) {
    // The run-time library overflows before a value gets here; say what it is rather than
    // make up digits.
    return std::isnan(value) ? " NAN" : text + "INF";
  }
  if (value == std::trunc(value) && std::fabs(value) < 10000000.0F) {
    // A whole number of at most seven digits is its digits: the health lines print these
    // every pass, so they skip the general decimal expansion.
    text += std::to_string(static_cast<long>(std::fabs(value)));
    return text;
  }
  const auto [digits, e] = sevenSignificantDigits(value);
  const int n = static_cast<int>(digits.size());
  // For example, 0.5 gives digits "5" with e = 0 and prints " .5"; 123.45 gives "12345" with e = 3
  // and prints " 123.45"; 1e-8 gives e = -7, so e - n = -8 and it prints in E form.
  if (e - n >= -7 && e - n <= 7 && e <= 7) {
    if (e <= 0) {
      text.push_back('.');
      text.append(static_cast<std::size_t>(-e), '0');
      text.append(digits);
    } else if (e >= n) {
      text.append(digits);
      text.append(static_cast<std::size_t>(e - n), '0');
    } else {
      text.append(digits, 0, static_cast<std::size_t>(e));
      text.push_back('.');
      text.append(digits, static_cast<std::size_t>(e));
    }
    return text;
  }
  text.push_back(digits[0]);
  if (n > 1) {
    text.push_back('.');
    text.append(digits, 1);
  }
  // The exponent for d.ddd form: 12345678 has e = 8 and shows E+07.
  const int shown = e - 1;
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "E%c%02d", shown < 0 ? '-' : '+', std::abs(shown));
  return text + exponent;
}

namespace {

bool isIgnored(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Returns -1 for a non-digit or for a digit not below the base, such as '8' in octal.
int digitValue(char c, int base) {
  int v = base;
  if (c >= '0' && c <= '9') {
    v = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    v = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    v = c - 'A' + 10;
  }
  return v < base ? v : -1;
}

NumericReading readRadix(std::string_view text, std::size_t pos, int base) {
  double value = 0.0;
  while (pos < text.size()) {
    const int digit = digitValue(text[pos], base);
    if (digit < 0) {
      break;
    }
    value = value * base + digit;
    ++pos;
  }
  return {value, pos == text.size()};
}

}  // namespace

NumericReading readNumeric(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (const char c : text) {
    if (!isIgnored(c)) {
      s.push_back(c);
    }
  }
  std::size_t pos = 0;
  if (!s.empty() && s[0] == '&') {
    if (s.size() > 1 && (s[1] == 'H' || s[1] == 'h')) {
      return readRadix(s, 2, 16);
    }
    if (s.size() > 1 && (s[1] == 'O' || s[1] == 'o')) {
      return readRadix(s, 2, 8);
    }
    // A bare "&" followed by digits is octal, so "&17" reads 15; "&" alone reads 0.
    return readRadix(s, 1, 8);
  }
  // Holds only the accepted characters, so strtod reads exactly what this scan read.
  std::string normalised;
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
    normalised.push_back(s[pos]);
    ++pos;
  }
  bool anyDigit = false;
  while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
    normalised.push_back(s[pos++]);
    anyDigit = true;
  }
  if (pos < s.size() && s[pos] == '.') {
    normalised.push_back(s[pos++]);
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      normalised.push_back(s[pos++]);
      anyDigit = true;
    }
  }
  // The exponent letter is taken only after a digit. D becomes e for strtod. An exponent without
  // digits is left out of the value, but its letter and sign are consumed, so "1E" reads 1 with
  // the whole text used.
  if (anyDigit && pos < s.size() &&
      (s[pos] == 'E' || s[pos] == 'e' || s[pos] == 'D' || s[pos] == 'd')) {
    ++pos;
    std::string exponent = "e";
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
      exponent.push_back(s[pos++]);
    }
    bool exponentDigits = false;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      exponent.push_back(s[pos++]);
      exponentDigits = true;
    }
    if (exponentDigits) {
      normalised += exponent;
    }
  }
  // Text with no digit, such as "+" or ".", reads 0.
  const double value = anyDigit ? std::strtod(normalised.c_str(), nullptr) : 0.0;
  return {value, pos == s.size()};
}

}  // namespace duomaze
