/*
 * Checks date serials, calendar validation, date and time text, and variant conversions. A date is
 * a count of days with serial 0 on 1899-12-30, negative before it, and the time of day as the
 * fraction; years 1 to 9999 are accepted. Each test that writes or reads text first installs a
 * TDateSettings through TScopedDateSettings, mostly the one DayMonthYear builds, so the expected
 * strings follow those settings. Only the two-digit-year and system-locale tests depend on today's
 * date or on the machine.
 */
#include "DateTime.h"
#include "Errors.h"
#include "Recorders.h"
#include "Variant.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

// The short format keeps '/' where the separator goes, and DateSeparator makes it '.', so 2
// January 2000 is written 02.01.2000.
TDateSettings DayMonthYear() {
  TDateSettings Settings;
  Settings.ShortDateFormat = "dd/mm/yyyy";
  Settings.LongTimeFormat = "hh:nn:ss";
  Settings.DateSeparator = '.';
  Settings.TimeSeparator = ':';
  return Settings;
}

// 2000-01-01 is 36526 days after serial 0, and 6:00 is a quarter day; the loop decodes whole
// serials from the first to the last accepted day and must encode each back unchanged.
TEST(DateTime, SerialsCountDaysFromTheEndOf1899) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(2000, 1, 1), 36526);
  EXPECT_EQ(EncodeDate(1899, 12, 29), -1);
  EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);
  for (const TDateTime Serial : {-693593.0, -1.0, 0.0, 36526.0, 60000.0, 2958465.0}) {
    int Year = 0, Month = 0, Day = 0;
    DecodeDate(Serial, Year, Month, Day);
    EXPECT_EQ(EncodeDate(Year, Month, Day), Serial);
  }
  // There is no 29 February in 2001 and no hour 24, so both calls throw.
  EXPECT_THROW((void)EncodeDate(2001, 2, 29), EConvertError);
  EXPECT_THROW((void)EncodeTime(24, 0, 0, 0), EConvertError);
}

// Dates at the ends of the range, leap days on century years, and numbers
// that are no month or day (257 would wrap to 1 in a byte).
struct TCalendarCase {
  int Year, Month, Day;
  bool Valid;
  TDateTime Serial; // when valid
  const char* Weekday;
};

// 1600 and 2000 have a 29 February, while 1700, 1900 and 2100 do not, so 1900-03-01 is serial 61:
// 1900-01-01 is 2, plus 31 days of January and 28 of February.
const TCalendarCase CalendarCases[] = {
    {1, 1, 1, true, -693593, "Monday"},
    {9999, 12, 31, true, 2958465, "Friday"},
    {1899, 12, 29, true, -1, "Friday"},
    {1600, 2, 29, true, -109512, "Tuesday"},
    {2000, 2, 29, true, 36585, "Tuesday"},
    {1900, 3, 1, true, 61, "Thursday"},
    {0, 12, 31, false, 0, ""},
    {10000, 1, 1, false, 0, ""},
    {1700, 2, 29, false, 0, ""},
    {1900, 2, 29, false, 0, ""},
    {2100, 2, 29, false, 0, ""},
    {2023, 2, 29, false, 0, ""},
    {2000, 2, 30, false, 0, ""},
    {2000, 4, 31, false, 0, ""},
    {2000, 1, 32, false, 0, ""},
    {2000, 0, 1, false, 0, ""},
    {2000, 13, 1, false, 0, ""},
    {2000, 1, 0, false, 0, ""},
    {2000, 1, -1, false, 0, ""},
    {2000, 257, 1, false, 0, ""},
    {2000, 1, 257, false, 0, ""},
};

TEST(DateTime, CalendarEdgesEncodeDecodeAndName) {
  for (const TCalendarCase& Case : CalendarCases) {
    SCOPED_TRACE(std::to_string(Case.Year) + "-" + std::to_string(Case.Month) + "-" +
                 std::to_string(Case.Day));
    TDateTime Value = 12345.5;
    ASSERT_EQ(TryEncodeDate(Case.Year, Case.Month, Case.Day, Value), Case.Valid);
    if (!Case.Valid) {
      EXPECT_EQ(Value, 12345.5) << "a failed encoding leaves the value alone";
      EXPECT_THROW((void)EncodeDate(Case.Year, Case.Month, Case.Day), EConvertError);
      continue;
    }
    EXPECT_EQ(Value, Case.Serial);
    // Any time of day, and negative values count days backwards with the
    // fraction still the time of day.
    for (const double Fraction : {0.0, 0.75}) {
      // For serial -1 with fraction 0.75 the moment is -1.75, which must still decode to
      // 1899-12-29 and name the same weekday.
      const TDateTime Moment = Case.Serial < 0 ? Case.Serial - Fraction : Case.Serial + Fraction;
      int Year = 0, Month = 0, Day = 0;
      DecodeDate(Moment, Year, Month, Day);
      EXPECT_EQ(Year, Case.Year);
      EXPECT_EQ(Month, Case.Month);
      EXPECT_EQ(Day, Case.Day);
      EXPECT_EQ(FormatDateTime("dddd", Moment), Case.Weekday);
    }
  }
}

TEST(DateTime, TextFollowsTheSettings) {
  TScopedDateSettings Settings(DayMonthYear());
  const TDateTime Moment = EncodeDate(2000, 1, 2) + EncodeTime(13, 5, 9, 0);
  EXPECT_EQ(DateToStr(Moment), "02.01.2000");
  EXPECT_EQ(TimeToStr(Moment), "13:05:09");
  EXPECT_EQ(DateTimeToStr(Moment), "02.01.2000 13:05:09");
  EXPECT_EQ(DateTimeToStr(EncodeDate(2000, 1, 2)), "02.01.2000") << "midnight shows no time";
  // Unpadded d, m and h, two-digit yy, am/pm turning hour 13 into 1 pm, the quoted 'at' copied as
  // is, and zzz giving 000 milliseconds.
  EXPECT_EQ(FormatDateTime("d/m/yy h:mm am/pm 'at' zzz", Moment), "2.1.00 1:05 pm at 000");
  EXPECT_EQ(FormatDateTime("ddd d mmm yyyy", Moment), "Sun 2 Jan 2000");
  EXPECT_EQ(FormatDateTime("hh:nn:ss.zzz", EncodeTime(0, 0, 0, 7)), "00:00:00.007");
}

TEST(DateTime, DatesParseInTheOrderOfTheShortFormat) {
  const struct {
    const char* Format;
    const char* Text;
    bool Valid;
    int Year, Month, Day;
  } Cases[] = {
      {"dd/mm/yyyy", "02.01.2000", true, 2000, 1, 2},
      {"m/d/yyyy", "1.2.2000", true, 2000, 1, 2},
      {"yyyy/mm/dd", "2000.01.02", true, 2000, 1, 2},
      {"dd/mm/yyyy", " 2 . 1 . 2000 ", true, 2000, 1, 2},
      {"dd/mm/yyyy", "31.02.2000", false, 0, 0, 0},
      {"dd/mm/yyyy", "02.01.2000x", false, 0, 0, 0},
      {"dd/mm/yyyy", "2000", false, 0, 0, 0},
      {"dd/mm/yyyy", "", false, 0, 0, 0},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Format) + " " + Case.Text);
    // Only the short format changes per case; the separator stays '.', so the format sets the
    // order of the parts, and m/d/yyyy reads 1.2.2000 as 2 January.
    TDateSettings Settings = DayMonthYear();
    Settings.ShortDateFormat = Case.Format;
    TScopedDateSettings Scoped(Settings);
    TDateTime Value = 0;
    ASSERT_EQ(TryStrToDate(Case.Text, Value), Case.Valid);
    if (Case.Valid) {
      EXPECT_EQ(Value, EncodeDate(Case.Year, Case.Month, Case.Day));
    }
  }
}

TEST(DateTime, TwoDigitYearsAndTimes) {
  TScopedDateSettings Settings(DayMonthYear());
  int ThisYear = 0, Month = 0, Day = 0;
  DecodeDate(Now(), ThisYear, Month, Day);
  int Year = 0;
  // Today's year plus ten, written as two digits, must come back as that full year.
  DecodeDate(StrToDate("1.1." + std::to_string((ThisYear + 10) % 100)), Year, Month, Day);
  EXPECT_EQ(Year, ThisYear + 10) << "two-digit years fall within 50 years of today";
  DecodeDate(StrToDate("5.6"), Year, Month, Day);
  EXPECT_EQ(Year, ThisYear) << "a date without year is in this year";

  EXPECT_DOUBLE_EQ(StrToTime("13:05:09"), EncodeTime(13, 5, 9, 0));
  // am and pm are read in either case: 1:05 PM is 13:05, and 12:00 am is midnight, fraction 0.
  EXPECT_DOUBLE_EQ(StrToTime("1:05 PM"), EncodeTime(13, 5, 0, 0));
  EXPECT_DOUBLE_EQ(StrToTime("12:00 am"), 0);
  EXPECT_THROW((void)StrToTime("25:00"), EConvertError);
  EXPECT_THROW((void)StrToDate("abc"), EConvertError);
}

TEST(DateTime, SystemLocaleGivesUsableSettings) {
  const TDateSettings Settings = TDateSettings::FromSystemLocale();
  EXPECT_FALSE(Settings.ShortDateFormat.empty());
  EXPECT_FALSE(Settings.LongTimeFormat.empty());
  TScopedDateSettings Scoped(Settings);
  const TDateTime Day = EncodeDate(2024, 11, 23);
  TDateTime Back = 0;
  // Text written with the system's settings reads back as the same day when
  // the format is numeric; month names are for display only.
  if (Settings.ShortDateFormat.find("mmm") == std::string::npos) {
    // A format with 'mmmm' also contains 'mmm', so month names of any length skip the round trip.
    ASSERT_TRUE(TryStrToDate(DateToStr(Day), Back)) << DateToStr(Day);
    EXPECT_EQ(Back, Day);
  }
}

// These conversions run under DayMonthYear, which is why a date variant reads as 02.01.2000.
TEST(Variant, ConversionsBetweenKinds) {
  TScopedDateSettings Settings(DayMonthYear());
  EXPECT_EQ(TVariant().ToString(), "");
  EXPECT_EQ(TVariant().ToInteger(), 0);
  EXPECT_EQ(TVariant().ToDouble(), 0);
  EXPECT_EQ(TVariant(42).ToString(), "42");
  EXPECT_EQ(TVariant(12.5).ToString(), "12.5");
  EXPECT_EQ(TVariant(2.5).ToInteger(), 2) << "halves go to the even neighbour";
  EXPECT_EQ(TVariant(3.5).ToInteger(), 4);
  EXPECT_EQ(TVariant("12").ToInteger(), 12);
  EXPECT_EQ(TVariant("12.5").ToDouble(), 12.5);
  EXPECT_EQ(TVariant::FromDateTime(EncodeDate(2000, 1, 2)).ToString(), "02.01.2000");
  EXPECT_EQ(TVariant::FromDateTime(36526.25).ToDouble(), 36526.25);
  EXPECT_THROW((void)TVariant("abc").ToInteger(), EConvertError);
  EXPECT_THROW((void)TVariant("abc").ToDouble(), EConvertError);
  // 1e12 lies outside what ToInteger accepts, so the conversion throws.
  EXPECT_THROW((void)TVariant(1e12).ToInteger(), EConvertError);
  EXPECT_EQ(TVariant(5).VarType(), varInteger);
  // Equal numbers of different kinds compare unequal.
  EXPECT_NE(TVariant(5.0), TVariant(5)) << "kinds stay apart";
}

} // namespace
