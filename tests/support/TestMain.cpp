// Shared entry point of the test executables: one Qt application object for
// the whole run (widgets, fonts and images need it), then GoogleTest.
//
// Errors that the library hands to Application->HandleException (from Qt
// event handlers and destructors, which must not throw) would otherwise only
// reach standard error while the test passes: here each one fails the running
// test, unless the test counts it in a TExpectedErrors scope.
#include "Application.h"
#include "ExpectedErrors.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <iostream>

namespace {

void FailOnError(TObject*, const std::exception_ptr& Error) {
  const TReportedError Reported = DescribeError(Error);
  // Outside a test GoogleTest still counts the failure against the whole run.
  ADD_FAILURE() << "Error reported to the application: " << Reported.ClassName << ": "
                << Reported.Message
                << "\n(open a TExpectedErrors scope in a test that provokes it on purpose)";
}

// Installs the failing handler before every test, so a test that sets a
// handler of its own (or clears it) leaves the next tests guarded.
class TErrorsAsFailures : public testing::EmptyTestEventListener {
  void OnTestProgramStart(const testing::UnitTest&) override {
    Application->SetOnException(FailOnError);
  }
  void OnTestStart(const testing::TestInfo&) override { Application->SetOnException(FailOnError); }
};

} // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new TErrorsAsFailures); // GoogleTest owns it
  int Status = 0;
  bool ErrorAfterTests = false;
  {
    QApplication App(argc, argv);
    Status = RUN_ALL_TESTS();
    // Past the tests GoogleTest no longer counts failures: the exit status does.
    Application->SetOnException([&](TObject*, const std::exception_ptr& Error) {
      const TReportedError Reported = DescribeError(Error);
      std::cerr << "Error reported to the application after the tests: " << Reported.ClassName
                << ": " << Reported.Message << '\n';
      ErrorAfterTests = true;
    });
  }
  Application->SetOnException(nullptr);
  return ErrorAfterTests ? 1 : Status;
}
