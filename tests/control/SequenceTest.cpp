// Random walks through the map's operations with handlers and observers that
// raise or change things underneath, checked after every step. A failure
// names its seed: LUMARA_SEQUENCE_SEED=<seed> runs just that one (with
// LUMARA_SEQUENCE_STEPS=<n> steps).
#include "MapSequence.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int StepsPerSeed = 3000;

std::vector<std::uint64_t> Seeds() {
  if (const char* Seed = std::getenv("LUMARA_SEQUENCE_SEED")) return {std::stoull(Seed)};
  return {1, 2, 3, 4, 5, 6};
}

int Steps() {
  const char* Steps = std::getenv("LUMARA_SEQUENCE_STEPS");
  return Steps ? std::stoi(Steps) : StepsPerSeed;
}

TEST(Sequence, RandomWalksKeepTheMapConsistent) {
  for (const std::uint64_t Seed : Seeds()) {
    TSeededChoices Choices(Seed);
    TMapSequence Sequence(Choices);
    Sequence.Run(Steps());
    std::string Report;
    for (const std::string& Failure : Sequence.Failures()) Report += Failure + "\n";
    EXPECT_TRUE(Sequence.Failures().empty())
        << "seed " << Seed << " (rerun with LUMARA_SEQUENCE_SEED=" << Seed << "):\n"
        << Report;
    const TSequenceStats& Stats = Sequence.Stats();
    if (std::getenv("LUMARA_SEQUENCE_STATS")) {
      std::printf("seed %llu: %d steps, %d maps, %d observers, %d handler operations, %d raised "
                  "(%d reached the step), %d refused, %d index errors, %d vetoes, %d to the "
                  "application, %d paints\n",
                  static_cast<unsigned long long>(Seed), Stats.Steps, Stats.Maps, Stats.Observers,
                  Stats.HandlerActions, Stats.Raised, Stats.RaisedAtStep, Stats.Refused,
                  Stats.ListErrors, Stats.Vetoes, Stats.ApplicationErrors, Stats.Paints);
      for (const std::string& Refusal : Sequence.Refusals())
        std::printf("  refused: %s\n", Refusal.c_str());
    }
    // The walk must reach the hard cases, or it proves little.
    if (!Sequence.Failures().empty()) continue;
    EXPECT_GT(Stats.HandlerActions, Stats.Steps / 10) << "seed " << Seed;
    EXPECT_GT(Stats.Raised, 0) << "seed " << Seed;
    EXPECT_GT(Stats.Maps, 1) << "seed " << Seed;
  }
}

// The same bytes give the same walk: the fuzz target's findings reproduce.
TEST(Sequence, ByteChoicesAreDeterministic) {
  const std::vector<std::uint8_t> Bytes = [] {
    std::vector<std::uint8_t> Made(4000);
    std::uint32_t State = 7;
    for (std::uint8_t& Byte : Made) {
      State = State * 1103515245 + 12345;
      Byte = static_cast<std::uint8_t>(State >> 16);
    }
    return Made;
  }();
  TSequenceStats First, Second;
  for (TSequenceStats* Stats : {&First, &Second}) {
    TByteChoices Choices(Bytes.data(), Bytes.size());
    TMapSequence Sequence(Choices);
    Sequence.Run(static_cast<int>(Bytes.size()));
    EXPECT_TRUE(Sequence.Failures().empty()) << Sequence.Failures().front();
    *Stats = Sequence.Stats();
  }
  EXPECT_GT(First.Steps, 50);
  EXPECT_EQ(First.Steps, Second.Steps);
  EXPECT_EQ(First.HandlerActions, Second.HandlerActions);
  EXPECT_EQ(First.Refused, Second.Refused);
  EXPECT_EQ(First.ApplicationErrors, Second.ApplicationErrors);
}

} // namespace
