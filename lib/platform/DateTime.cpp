/*
 * Converts between date values and their calendar fields and text. A date value is a double: whole
 * days counted from 30 December 1899, plus the fraction of a day as the time. TryEncodeDate and
 * EncodeTime build such a value; DecodeDate and DecodeTime split it through DateOfSerial and
 * MillisecondOfDay. Formatting runs TDateFormatter over a pattern of letter runs and expands the
 * settings' own formats for c, t and ddddd. Parsing runs TScanner over the text and takes the
 * order of day, month and year from the short date format. Both read the one shared TDateSettings
 * from DateSettings, so a change to it affects all later formatting and parsing.
 */
#include "DateTime.h"

#include "Errors.h"
#include "Text.h"

#include <QLocale>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>

namespace {

namespace chrono = std::chrono;

// Used to turn a fraction of a day into whole milliseconds and back: 0.5 is 43,200,000.
constexpr long long MillisecondsPerDay = 86'400'000;
// The day a date value counts from.
constexpr chrono::sys_days SerialEpoch{chrono::year{1899} / chrono::December / 30};
// The calendar repeats every 400 years: any day count is brought within one
// cycle of the epoch, where <chrono>'s years hold it, and moved back by whole
// cycles.
constexpr long long DaysPerCycle = chrono::duration_cast<chrono::days>(chrono::years{400}).count();

// Name tables are indexed by month - 1 and by the weekday number, Sunday first.
constexpr std::array<const char*, 12> ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char*, 12> LongMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<const char*, 7> ShortDayNames = {"Sun", "Mon", "Tue", "Wed",
                                                      "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 7> LongDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                     "Thursday", "Friday", "Saturday"};

// Truncates toward zero, so -1.5 is day -1 and its time is taken from the fraction 0.5.
long long DayPart(TDateTime Value) { return static_cast<long long>(std::trunc(Value)); }

// The proleptic Gregorian date of a day count from the epoch.
void DateOfSerial(long long Serial, int& Year, int& Month, int& Day) {
  // Floor division by the cycle: -1 gives InCycle 146,096 and Cycles -1, so the date is 2299-12-29
  // moved back 400 years, 1899-12-29.
  long long Cycles = Serial / DaysPerCycle;
  long long InCycle = Serial % DaysPerCycle;
  if (InCycle < 0) {
    InCycle += DaysPerCycle;
    --Cycles;
  }
  const chrono::year_month_day Date{SerialEpoch + chrono::days{InCycle}};
  // Years beyond an int wrap around, as the count of a value that far out does.
  Year = static_cast<int>(static_cast<long long>(static_cast<int>(Date.year())) + Cycles * 400);
  Month = static_cast<int>(static_cast<unsigned>(Date.month()));
  Day = static_cast<int>(static_cast<unsigned>(Date.day()));
}

// Takes the fraction's absolute value, so negative values count their time forward from midnight
// as positive ones do.
long long MillisecondOfDay(TDateTime Value) {
  const long long Milliseconds =
      std::llround(std::fabs(Value - std::trunc(Value)) * MillisecondsPerDay);
  // A fraction that rounds up to a full day is held at the day's last millisecond, so the time
  // never spills into the next date.
  return Milliseconds >= MillisecondsPerDay ? MillisecondsPerDay - 1 : Milliseconds;
}

// 0 = Sunday. A calendar cycle is whole weeks: the day within it tells the weekday.
int DayOfWeek(TDateTime Value) {
  // The remainder may be negative; the epoch plus negative days is still a valid <chrono> day.
  // Value 0 is the epoch, a Saturday (6); value 2 is a Monday (1).
  const long long InCycle = DayPart(Value) % DaysPerCycle;
  return static_cast<int>(chrono::weekday{SerialEpoch + chrono::days{InCycle}}.c_encoding());
}

// Left-pads with zeros up to Width and never cuts digits: Padded(7, 2) is "07" and Padded(12345,
// 4) is "12345".
std::string Padded(int Value, std::size_t Width) {
  std::string Digits = std::to_string(Value);
  return Digits.size() < Width ? std::string(Width - Digits.size(), '0') + Digits : Digits;
}

// At must not exceed Text.size(); the length check stops a word that would run past the end.
bool StartsWithNoCase(std::string_view Text, std::size_t At, std::string_view Word) {
  return Text.size() - At >= Word.size() && SameText(Text.substr(At, Word.size()), Word);
}

// Counts how often the letter at At repeats, case ignored.
std::size_t RunLength(std::string_view Text, std::size_t At) {
  // Case is ignored, so "Mm" is a run of 2 and is read like "mm".
  const char Letter = AsciiUpper(Text[At]);
  std::size_t End = At;
  while (End < Text.size() && AsciiUpper(Text[End]) == Letter) ++End;
  return End - At;
}

// The whole pattern is searched, so a marker anywhere makes every hour in it 12-hour.
bool HasTwelveHourMarker(std::string_view Pattern) {
  const std::string Upper = UpperCaseAscii(Pattern);
  return Upper.find("AM/PM") != std::string::npos || Upper.find("A/P") != std::string::npos ||
         Upper.find("AMPM") != std::string::npos;
}

class TDateFormatter {
public:
  // Splits the value once: 0.75 gives 64,800,000 ms, hence hour 18, minute 0, second 0,
  // millisecond 0.
  TDateFormatter(TDateTime Value, const TDateSettings& Settings)
      : FValue(Value), FSettings(Settings) {
    DateOfSerial(DayPart(Value), FYear, FMonth, FDay);
    long long Rest = MillisecondOfDay(Value);
    FMilliSecond = static_cast<int>(Rest % 1000);
    Rest /= 1000;
    FSecond = static_cast<int>(Rest % 60);
    Rest /= 60;
    FMinute = static_cast<int>(Rest % 60);
    FHour = static_cast<int>(Rest / 60);
  }

  // Depth 1 formats a nested settings format, which may not nest again.
  std::string Run(std::string_view Pattern, int Depth = 0) {
    std::string Result;
    // The hour is read on a 1..12 scale: hour 0 shows as 12, hour 13 as 1.
    const bool TwelveHour = HasTwelveHourMarker(Pattern);
    bool MinutesNext = false; // an m right after an hour means minutes
    std::size_t At = 0;
    while (At < Pattern.size()) {
      const char C = Pattern[At];
      // Quoted text is copied without its quotes; a quote that is never closed runs to the end of
      // the pattern.
      if (C == '\'' || C == '"') {
        const std::size_t Close = Pattern.find(C, At + 1);
        const std::size_t End = Close == std::string_view::npos ? Pattern.size() : Close;
        Result.append(Pattern.substr(At + 1, End - At - 1));
        At = End == Pattern.size() ? End : End + 1;
        continue;
      }
      // Markers are tested before the letter runs, so the a of am/pm is never read as a plain
      // character.
      if (const std::size_t Length = MarkerLength(Pattern, At)) {
        const bool Short = Length == 3;
        std::string Marker = FHour < 12 ? (Short ? "A" : "AM") : (Short ? "P" : "PM");
        // Only a lower-case first letter gives lower-case output: "am/pm" gives "pm", "AM/PM" and
        // "Am/Pm" give "PM".
        Result += C == 'a' ? LowerCaseAscii(Marker) : Marker;
        At += Length;
        continue;
      }
      const char Upper = AsciiUpper(Pattern[At]);
      // A letter run is consumed whole unless its case sets Used, so "yyyy" is one year field and
      // not four.
      const std::size_t Repeat = RunLength(Pattern, At);
      std::size_t Used = Repeat;
      switch (Upper) {
      case '/':
        Result += FSettings.DateSeparator;
        Used = 1;
        break;
      case ':':
        Result += FSettings.TimeSeparator;
        Used = 1;
        break;
      case 'C':
        if (Depth == 0) Result += DateTimeText();
        Used = 1;
        break;
      case 'D':
        Result += DayText(Repeat, Depth);
        MinutesNext = false;
        break;
      case 'Y':
        Result += Repeat <= 2 ? Padded(FYear % 100, 2) : Padded(FYear, 4);
        MinutesNext = false;
        break;
      case 'M':
        // MinutesNext is set by an hour and cleared by d, y and m, while separators leave it
        // alone: in "hh:mm" the m is minutes, in "d/m/yy" it is the month.
        Result += MinutesNext ? Padded(FMinute, Repeat >= 2 ? 2 : 1) : MonthText(Repeat);
        MinutesNext = false;
        break;
      case 'H': {
        // At most two h are used; any further h start a new run, which prints the hour again.
        const int Hour = TwelveHour ? (FHour % 12 == 0 ? 12 : FHour % 12) : FHour;
        Used = std::min<std::size_t>(Repeat, 2);
        Result += Padded(Hour, Used);
        MinutesNext = true;
        break;
      }
      case 'N':
        Result += Padded(FMinute, Repeat >= 2 ? 2 : 1);
        break;
      case 'S':
        Result += Padded(FSecond, Repeat >= 2 ? 2 : 1);
        break;
      case 'Z':
        Result += Padded(FMilliSecond, Repeat >= 3 ? 3 : 1);
        break;
      case 'T':
        // t in any repeat prints the long time format; at depth 1 it prints nothing, so a settings
        // format cannot recurse.
        if (Depth == 0) Result += Run(FSettings.LongTimeFormat, 1);
        break;
      default:
        Result += C;
        Used = 1;
        break;
      }
      At += Used;
    }
    return Result;
  }

private:
  // Length of an "am/pm", "ampm" or "a/p" marker at At, or 0.
  static std::size_t MarkerLength(std::string_view Pattern, std::size_t At) {
    if (StartsWithNoCase(Pattern, At, "am/pm")) return 5;
    if (StartsWithNoCase(Pattern, At, "ampm")) return 4;
    if (StartsWithNoCase(Pattern, At, "a/p")) return 3;
    return 0;
  }

  std::string DateTimeText() {
    std::string Result = Run(FSettings.ShortDateFormat, 1);
    // The time is added only when the value has a time part: 2.0 shows the date alone, 2.5 the
    // date and 12:00 in the long time format.
    if (MillisecondOfDay(FValue) != 0) Result += " " + Run(FSettings.LongTimeFormat, 1);
    return Result;
  }

  // d and dd are the day number, ddd and dddd the weekday name, and five or more the whole short
  // date format at depth 0 only.
  std::string DayText(std::size_t Repeat, int Depth) {
    if (Repeat <= 2) return Padded(FDay, Repeat);
    if (Repeat == 3) return ShortDayNames[static_cast<std::size_t>(DayOfWeek(FValue))];
    if (Repeat == 4) return LongDayNames[static_cast<std::size_t>(DayOfWeek(FValue))];
    return Depth == 0 ? Run(FSettings.ShortDateFormat, 1) : std::string();
  }

  std::string MonthText(std::size_t Repeat) const {
    if (Repeat <= 2) return Padded(FMonth, Repeat);
    const auto Index = static_cast<std::size_t>(FMonth - 1);
    // Three m give the short name; four or more give the long name.
    return Repeat == 3 ? ShortMonthNames[Index] : LongMonthNames[Index];
  }

  TDateTime FValue;
  const TDateSettings& FSettings;
  int FYear = 0, FMonth = 0, FDay = 0;
  int FHour = 0, FMinute = 0, FSecond = 0, FMilliSecond = 0;
};

// The order of day, month and year in a short date format: "DMY", "MDY" or "YMD".
std::string DateOrder(std::string_view Pattern) {
  // Letters are kept in order of first appearance outside quotes: "yyyy-mm-dd" gives "YMD". A
  // format lacking any of the three falls back to "DMY".
  std::string Order;
  bool Quoted = false;
  for (const char C : UpperCaseAscii(Pattern)) {
    if (C == '\'' || C == '"') Quoted = !Quoted;
    if (!Quoted && (C == 'D' || C == 'M' || C == 'Y') && Order.find(C) == std::string::npos)
      Order += C;
  }
  return Order.size() == 3 ? Order : "DMY";
}

class TScanner {
public:
  explicit TScanner(std::string_view Text) : FText(Text) {}
  void SkipBlanks() {
    while (FAt < FText.size() && FText[FAt] == ' ') ++FAt;
  }
  // Reads at most nine digits, so Value stays within int; a tenth digit is left for the next
  // token.
  bool Number(int& Value, std::size_t& Digits) {
    SkipBlanks();
    const std::size_t Start = FAt;
    Value = 0;
    while (FAt < FText.size() && FText[FAt] >= '0' && FText[FAt] <= '9' && FAt - Start < 9)
      Value = Value * 10 + (FText[FAt++] - '0');
    Digits = FAt - Start;
    return Digits > 0;
  }
  // Each token first skips spaces, so "1 / 2 / 2030" scans like "1/2/2030"; only the space
  // character counts as blank.
  bool Char(char C) {
    SkipBlanks();
    if (FAt < FText.size() && FText[FAt] == C) {
      ++FAt;
      return true;
    }
    return false;
  }
  bool Word(std::string_view W) {
    SkipBlanks();
    if (!StartsWithNoCase(FText, FAt, W)) return false;
    FAt += W.size();
    return true;
  }
  bool AtEnd() {
    SkipBlanks();
    return FAt == FText.size();
  }

private:
  std::string_view FText;
  std::size_t FAt = 0;
};

int CurrentYear() {
  int Year = 0, Month = 0, Day = 0;
  DecodeDate(Now(), Year, Month, Day);
  return Year;
}

// Places a short year in the hundred years starting 50 before the current one: with CenturyBase
// 1974, 30 becomes 1930, below the base, so 2030; 80 stays 1980.
int ExpandTwoDigitYear(int Year) {
  const int CenturyBase = CurrentYear() - 50;
  Year += CenturyBase / 100 * 100;
  return Year < CenturyBase ? Year + 100 : Year;
}

bool ScanDate(TScanner& Scanner, TDateTime& Value) {
  const TDateSettings& Settings = DateSettings();
  std::array<int, 3> Numbers{};
  std::array<std::size_t, 3> Digits{};
  int Count = 0;
  if (!Scanner.Number(Numbers[0], Digits[0])) return false;
  Count = 1;
  // Reads up to three numbers joined by the settings' date separator; a separator with no number
  // after it fails the whole date.
  while (Count < 3 && Scanner.Char(Settings.DateSeparator)) {
    if (!Scanner.Number(Numbers[static_cast<std::size_t>(Count)],
                        Digits[static_cast<std::size_t>(Count)]))
      return false;
    ++Count;
  }
  if (Count < 2) return false;
  const std::string Order = DateOrder(Settings.ShortDateFormat);
  int Year = 0, Month = 0, Day = 0;
  std::size_t YearDigits = 4;
  // With two numbers the current year is used; only a "DMY" order puts the day first, while "MDY"
  // and "YMD" both read month then day.
  if (Count == 2) {
    Year = CurrentYear();
    const bool DayFirst = Order == "DMY";
    Day = DayFirst ? Numbers[0] : Numbers[1];
    Month = DayFirst ? Numbers[1] : Numbers[0];
  } else {
    for (std::size_t I = 0; I < 3; ++I) {
      if (Order[I] == 'D') Day = Numbers[I];
      if (Order[I] == 'M') Month = Numbers[I];
      if (Order[I] == 'Y') {
        Year = Numbers[I];
        YearDigits = Digits[I];
      }
    }
  }
  // A year of one or two digits is expanded, so "5" means a year near the present and not year 5;
  // a year written with three or more digits is kept as written.
  if (YearDigits <= 2) Year = ExpandTwoDigitYear(Year);
  return TryEncodeDate(Year, Month, Day, Value);
}

bool ScanTime(TScanner& Scanner, TDateTime& Value) {
  const TDateSettings& Settings = DateSettings();
  int Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
  std::size_t Digits = 0;
  if (!Scanner.Number(Hour, Digits)) return false;
  // Seconds need minutes, and milliseconds need seconds; each stage is optional after the one
  // before.
  const bool HasMinutes = Scanner.Char(Settings.TimeSeparator);
  if (HasMinutes) {
    if (!Scanner.Number(Minute, Digits)) return false;
    if (Scanner.Char(Settings.TimeSeparator)) {
      if (!Scanner.Number(Second, Digits)) return false;
      if (Scanner.Char('.') && !Scanner.Number(MilliSecond, Digits)) return false;
    }
  }
  // "PM" is tried before "P" so the whole word is consumed and does not leave an "M" that would
  // fail AtEnd.
  const bool PM = Scanner.Word("PM") || Scanner.Word("P");
  const bool AM = !PM && (Scanner.Word("AM") || Scanner.Word("A"));
  // A bare number such as "12" is rejected: a time needs a separator or a marker.
  if (!HasMinutes && !PM && !AM) return false;
  if (AM || PM) {
    if (Hour < 1 || Hour > 12) return false;
    // In 12-hour form 12 AM is hour 0, 12 PM is hour 12 and 1 PM is hour 13; hours outside 1..12
    // fail.
    Hour = Hour % 12 + (PM ? 12 : 0);
  }
  if (Hour > 23 || Minute > 59 || Second > 59 || MilliSecond > 999) return false;
  Value = EncodeTime(Hour, Minute, Second, MilliSecond);
  return true;
}

// Qt's date-time format letters turned into the framework's notation; the
// first separator met becomes the settings' separator.
std::string FromQtFormat(const QString& QtFormat, char& Separator, char Default) {
  // Qt's M (month), H and m (minutes) become m, h and n; A or a becomes AMPM; other letters are
  // dropped.
  std::string Result;
  Separator = 0;
  const std::string Text = QtFormat.toStdString();
  for (std::size_t At = 0; At < Text.size();) {
    const char C = Text[At];
    std::size_t Run = 1;
    while (At + Run < Text.size() && Text[At + Run] == C) ++Run;
    if (C == '\'') {
      const std::size_t Close = Text.find('\'', At + 1);
      const std::size_t End = Close == std::string::npos ? Text.size() : Close + 1;
      // Qt's single-quoted text becomes double-quoted literal text, which Run copies as it stands.
      Result += "\"" + Text.substr(At + 1, End - At - 2) + "\"";
      At = End;
      continue;
    }
    switch (C) {
    case 'd':
    case 'y':
    case 'h':
    case 's':
    case 'z':
      Result += Text.substr(At, Run);
      break;
    case 'M':
      Result += std::string(Run, 'm');
      break;
    case 'H':
      Result += std::string(Run, 'h');
      break;
    case 'm':
      Result += std::string(Run, 'n');
      break;
    case 'A':
    case 'a':
      Result += "AMPM";
      break;
    case 't':
      while (!Result.empty() && Result.back() == ' ') Result.pop_back();
      break;
    default:
      if (IsAsciiLetter(C)) break;
      if (C != ' ' && Separator == 0) Separator = C;
      // Each run of the chosen separator is written as the single Default character, which
      // formatting later replaces with the settings' separator.
      if (C == Separator)
        Result += Default;
      else
        Result += Text.substr(At, Run);
    }
    At += Run;
  }
  if (Separator == 0) Separator = Default;
  return Result;
}

} // namespace

TDateSettings TDateSettings::FromSystemLocale() {
  const QLocale Locale = QLocale::system();
  TDateSettings Settings;
  Settings.ShortDateFormat =
      FromQtFormat(Locale.dateFormat(QLocale::ShortFormat), Settings.DateSeparator, '/');
  Settings.LongTimeFormat =
      FromQtFormat(Locale.timeFormat(QLocale::LongFormat), Settings.TimeSeparator, ':');
  return Settings;
}

TDateSettings& DateSettings() {
  // Built from the system locale on first call only, and returned by mutable reference: a caller
  // that changes a separator or format changes it for every later call.
  static TDateSettings Settings = TDateSettings::FromSystemLocale();
  return Settings;
}

bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Value) {
  // <chrono> keeps a month and a day in a byte each: out-of-range numbers
  // must not reach it, or they would wrap into valid ones.
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > 31) return false;
  const chrono::year_month_day Date{chrono::year{Year}, chrono::month{static_cast<unsigned>(Month)},
                                    chrono::day{static_cast<unsigned>(Day)}};
  if (!Date.ok()) return false; // 30 February, 29 February outside leap years
  // The result counts days from the epoch: 1899-12-30 is 0 and 1900-01-01 is 2.
  Value = static_cast<TDateTime>((chrono::sys_days{Date} - SerialEpoch).count());
  return true;
}

TDateTime EncodeDate(int Year, int Month, int Day) {
  TDateTime Value = 0;
  if (!TryEncodeDate(Year, Month, Day, Value))
    throw EConvertError("Invalid date " + std::to_string(Year) + "-" + std::to_string(Month) + "-" +
                        std::to_string(Day));
  return Value;
}

TDateTime EncodeTime(int Hour, int Minute, int Second, int MilliSecond) {
  if (Hour < 0 || Hour > 23 || Minute < 0 || Minute > 59 || Second < 0 || Second > 59 ||
      MilliSecond < 0 || MilliSecond > 999)
    throw EConvertError("Invalid time " + std::to_string(Hour) + ":" + std::to_string(Minute) +
                        ":" + std::to_string(Second) + "." + std::to_string(MilliSecond));
  // A fraction of a day: 12:00 is 43,200,000 / 86,400,000 = 0.5, and 06:00 is 0.25.
  return static_cast<TDateTime>(((Hour * 60LL + Minute) * 60 + Second) * 1000 + MilliSecond) /
         MillisecondsPerDay;
}

void DecodeDate(TDateTime Value, int& Year, int& Month, int& Day) {
  DateOfSerial(DayPart(Value), Year, Month, Day);
}

void DecodeTime(TDateTime Value, int& Hour, int& Minute, int& Second, int& MilliSecond) {
  long long Rest = MillisecondOfDay(Value);
  MilliSecond = static_cast<int>(Rest % 1000);
  Rest /= 1000;
  Second = static_cast<int>(Rest % 60);
  Rest /= 60;
  Minute = static_cast<int>(Rest % 60);
  Hour = static_cast<int>(Rest / 60);
}

TDateTime Now() {
  timespec Time{};
  clock_gettime(CLOCK_REALTIME, &Time);
  std::tm Local{};
  localtime_r(&Time.tv_sec, &Local);
  return EncodeDate(Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday) +
         EncodeTime(Local.tm_hour, Local.tm_min, std::min(Local.tm_sec, 59),
                    static_cast<int>(Time.tv_nsec / 1000000));
}

std::string FormatDateTime(std::string_view Pattern, TDateTime Value) {
  return TDateFormatter(Value, DateSettings()).Run(Pattern);
}

std::string DateToStr(TDateTime Value) {
  return FormatDateTime(DateSettings().ShortDateFormat, Value);
}

std::string TimeToStr(TDateTime Value) {
  return FormatDateTime(DateSettings().LongTimeFormat, Value);
}

// "c" is the short date plus, when the value has a time part, the long time.
std::string DateTimeToStr(TDateTime Value) { return FormatDateTime("c", Value); }

bool TryStrToDate(std::string_view Text, TDateTime& Value) {
  TScanner Scanner(Text);
  // The whole text must be consumed; only trailing spaces may follow the date.
  return ScanDate(Scanner, Value) && Scanner.AtEnd();
}

bool TryStrToTime(std::string_view Text, TDateTime& Value) {
  TScanner Scanner(Text);
  return ScanTime(Scanner, Value) && Scanner.AtEnd();
}

TDateTime StrToDate(std::string_view Text) {
  TDateTime Value = 0;
  if (!TryStrToDate(Text, Value))
    throw EConvertError("\"" + std::string(Text) + "\" is not a valid date");
  return Value;
}

TDateTime StrToTime(std::string_view Text) {
  TDateTime Value = 0;
  if (!TryStrToTime(Text, Value))
    throw EConvertError("\"" + std::string(Text) + "\" is not a valid time");
  return Value;
}
