/*
 * Records errors the application object reports while a TExpectedErrors scope is open. The
 * constructor saves the current handler and installs one that appends each error's class name and
 * message; the destructor puts the saved handler back, so scopes must close in reverse order of
 * opening.
 */
#include "ExpectedErrors.h"

#include "Application.h"
#include "Errors.h"

#include <typeinfo>

TReportedError DescribeError(const std::exception_ptr& Error) {
  try {
    std::rethrow_exception(Error);
  } catch (const std::exception& Caught) {
    return {ClassNameOf(typeid(Caught)), Caught.what()};
  } catch (...) {
    return {"unknown exception", "(no message)"};
  }
}

TExpectedErrors::TExpectedErrors() : FPrevious(Application->OnException()) {
  Application->SetOnException([this](TObject*, const std::exception_ptr& Error) {
    FErrors.push_back(DescribeError(Error));
  });
}

TExpectedErrors::~TExpectedErrors() { Application->SetOnException(std::move(FPrevious)); }

std::vector<std::string> TExpectedErrors::Messages() const {
  std::vector<std::string> Result;
  for (const TReportedError& Error : FErrors) Result.push_back(Error.Message);
  return Result;
}

std::vector<std::string> TExpectedErrors::Classes() const {
  std::vector<std::string> Result;
  for (const TReportedError& Error : FErrors) Result.push_back(Error.ClassName);
  return Result;
}
