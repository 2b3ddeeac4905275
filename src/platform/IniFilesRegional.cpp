// The INI readers and writers of numbers and dates, in the terminal's regional texts.
#include "IniFiles.h"

namespace {

// The platform's readers ignore a text that does not convert and give the default instead.
template <typename Convert> TDateTime ReadConverted(const QString &text, double def, Convert convert) {
    // A missing key and a bare "key=" both arrive here as empty text, because the readers below
    // call ReadString with an empty default; either one gives def with no conversion tried.
    if (text.isEmpty()) return def;
    try {
        return convert(text);
    } catch (const EConvertError &) {
        // Only a failed conversion becomes the default; any other exception passes on to the
        // caller.
        return def;
    }
}

} // namespace

// The number goes through ReadConverted's TDateTime result before it is returned as a double.
double TIniFile::ReadFloat(const QString &section, const QString &ident, double def) const {
    return ReadConverted(ReadString(section, ident, QString()), def, StrToFloat);
}

void TIniFile::WriteFloat(const QString &section, const QString &ident, double value) {
    WriteString(section, ident, FloatToStr(value));
}

TDateTime TIniFile::ReadDate(const QString &section, const QString &ident, TDateTime def) const {
    return ReadConverted(ReadString(section, ident, QString()), def, StrToDate);
}

// The dd/mm/yyyy text has no room for a time of day, so that part of value is not kept.
void TIniFile::WriteDate(const QString &section, const QString &ident, TDateTime value) {
    WriteString(section, ident, DateToStr(value));
}

TDateTime TIniFile::ReadTime(const QString &section, const QString &ident, TDateTime def) const {
    return ReadConverted(ReadString(section, ident, QString()), def, StrToTime);
}

void TIniFile::WriteTime(const QString &section, const QString &ident, TDateTime value) {
    WriteString(section, ident, TimeToStr(value));
}

TDateTime TIniFile::ReadDateTime(const QString &section, const QString &ident, TDateTime def) const {
    return ReadConverted(ReadString(section, ident, QString()), def, StrToDateTime);
}

// Each call rewrites the whole file through WriteString, which raises EIniFileException when the
// save fails.
void TIniFile::WriteDateTime(const QString &section, const QString &ident, TDateTime value) {
    WriteString(section, ident, DateTimeToStr(value));
}
