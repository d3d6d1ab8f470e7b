#pragma once
// Errors that reach Application->HandleException during a test (from Qt event
// handlers and destructors) fail the test, unless the test expects them: it
// opens a TExpectedErrors scope, which counts them instead, and asserts what
// it got.
//
//   TExpectedErrors Errors;
//   QApplication::processEvents();
//   EXPECT_EQ(Errors.Count(), 1);
//   EXPECT_EQ(Errors.Classes(), std::vector<std::string>{"EZeroDivide"});

#include <exception>
#include <functional>
#include <string>
#include <vector>

class TObject;

// One error as the application object received it.
struct TReportedError {
  std::string ClassName; // "EZeroDivide", "unknown exception" for one of no known class
  std::string Message;
};

// The class name and message of Error.
[[nodiscard]] TReportedError DescribeError(const std::exception_ptr& Error);

// While open, takes the application's error handling and records each error
// reported to it; on closing, restores the handler it replaced. Scopes nest:
// the innermost one counts.
class TExpectedErrors {
public:
  TExpectedErrors();
  ~TExpectedErrors();
  TExpectedErrors(const TExpectedErrors&) = delete;
  TExpectedErrors& operator=(const TExpectedErrors&) = delete;

  [[nodiscard]] int Count() const { return static_cast<int>(FErrors.size()); }
  [[nodiscard]] const std::vector<TReportedError>& Errors() const { return FErrors; }
  [[nodiscard]] std::vector<std::string> Messages() const;
  [[nodiscard]] std::vector<std::string> Classes() const;

private:
  std::vector<TReportedError> FErrors;
  std::function<void(TObject*, const std::exception_ptr&)> FPrevious;
};

// Runs Load, expects an error of class TError, and answers its message
// ("no error" when none came; "another error: ..." for one of another class).
template <class TError>
std::string MessageOf(const std::function<void()>& Load) {
  try {
    Load();
  } catch (const TError& Error) {
    return Error.Message();
  } catch (const std::exception& Other) {
    return std::string("another error: ") + Other.what();
  }
  return "no error";
}
