// The decimal record behind the platform's number texts, shared by the number routines of SysUtils.
#pragma once

#include "SysUtils.h"

#include <string>

namespace sysutils_detail {

// A value as 0.d1d2d3... x 10^Exponent, digits without trailing zeros; no digits is zero (never negative).
struct FloatRec {
    enum Kind { None, Inf, NaN } Special = None;
    bool Negative = false;
    int Exponent = 0;
    std::string Digits;
};

FloatRec RawRec(double v);   // the first 18 significant digits of the double, correctly rounded
FloatRec RawRec(Currency c); // exact
void Strip(FloatRec &r);
// Keeps at most `precision` significant digits and `decimals` digits after the point, half away from zero.
void RoundRec(FloatRec &r, int precision, int decimals);
char DigitAt(const FloatRec &r, long index);
QString SpecialText(const FloatRec &r);
QString ExponentText(int exponent, int minDigits, bool plus);
QString GeneralText(FloatRec r, int precision, int expDigits);
QString FloatToTextF(const FloatRec &raw, TFloatFormat format, int precision, int digits, int maxPrecision);

} // namespace sysutils_detail
