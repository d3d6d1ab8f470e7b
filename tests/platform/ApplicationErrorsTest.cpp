// Errors handed to the application object during a test fail that test
// unless it counts them in a TExpectedErrors scope.
#include "Application.h"
#include "Errors.h"
#include "ExpectedErrors.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// What a guarded event handler or destructor does with what it caught.
template <class TError>
void ReportToApplication(const TError& Error) {
  try {
    throw Error;
  } catch (...) {
    Application->HandleException(nullptr);
  }
}

TEST(ApplicationErrors, UnexpectedErrorFailsTheTestWithClassAndMessage) {
  EXPECT_NONFATAL_FAILURE(ReportToApplication(EZeroDivide("zero width in paint")),
                          "EZeroDivide: zero width in paint");
  EXPECT_NONFATAL_FAILURE(ReportToApplication(std::runtime_error("foreign")),
                          "runtime_error: foreign");
  EXPECT_NONFATAL_FAILURE(ReportToApplication(42), "unknown exception");
}

TEST(ApplicationErrors, ExpectedErrorsAreCountedNotFailed) {
  TExpectedErrors Outer;
  ReportToApplication(EListError("List index out of bounds (5)"));
  {
    TExpectedErrors Inner;
    ReportToApplication(EInOutError("a.mif: cannot open"));
    ReportToApplication(EConvertError("x is not a number"));
    EXPECT_EQ(Inner.Count(), 2);
    EXPECT_EQ(Inner.Classes(), (std::vector<std::string>{"EInOutError", "EConvertError"}));
    EXPECT_EQ(Inner.Messages(),
              (std::vector<std::string>{"a.mif: cannot open", "x is not a number"}));
  }
  ReportToApplication(EListError("List index out of bounds (6)"));
  EXPECT_EQ(Outer.Count(), 2) << "a closed inner scope hands back to the outer one";
}

TEST(ApplicationErrors, ClosedScopeFailsAgain) {
  { TExpectedErrors Errors; }
  EXPECT_NONFATAL_FAILURE(ReportToApplication(EMathError("late")), "EMathError: late");
}

// A test may set a handler of its own, and even clear it: the tests after it
// are guarded again whatever their order.
TEST(ApplicationErrors, OwnHandlerGetsTheErrors) {
  int Seen = 0;
  Application->SetOnException([&](TObject*, const std::exception_ptr&) { ++Seen; });
  ReportToApplication(EMathError("mine"));
  Application->SetOnException(nullptr);
  EXPECT_EQ(Seen, 1);
}

TEST(ApplicationErrors, EveryTestStartsGuarded) {
  EXPECT_TRUE(Application->OnException());
  EXPECT_NONFATAL_FAILURE(ReportToApplication(EMathError("unguarded?")), "EMathError: unguarded?");
}

} // namespace
