// The tokenizer's progress reports: a stop routine that raises on the normal
// path is an error of the call.
#include "Errors.h"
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
}

} // namespace
