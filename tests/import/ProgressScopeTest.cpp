// The progress procedures around a piece of work: a stop routine that raises
// on the normal path is an error of the call; with the work's own error in
// flight, it goes to the application.
#include "Errors.h"
#include "ExpectedErrors.h"
#include "Recorders.h"
#include "SyntaxParser.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressScope, AStopRoutineErrorPropagatesUnlessAnotherIsInFlight) {
  TRecordingProgress Progress;
  StopProgress = [] { throw EInvalidOperation("progress display is gone"); };
  TStringList Lines;
  Lines.Add("a b");
  TSyntaxParser Parser;
  EXPECT_THROW(Parser.ReadFromStrings(Lines), EInvalidOperation);
  EXPECT_THROW(Parser.Pack(), EInvalidOperation);

  TExpectedErrors Errors;
  const auto FailingWork = [] {
    const TProgressScope Scope(0, 1, "Work");
    throw EConvertError("the work failed");
  };
  EXPECT_THROW(FailingWork(), EConvertError) << "the first error is the one the caller sees";
  EXPECT_EQ(Errors.Messages(), std::vector<std::string>{"progress display is gone"});
}

} // namespace
