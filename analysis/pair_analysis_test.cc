#include "analysis/pair_analysis.h"

#include <gtest/gtest.h>

namespace varnel {
namespace {

TEST(PairAnalysis, CleanPairHasNoError) {
  const PairAnalysis analysis = PairAnalysis::Analyse("X = v1\r\n", "$X$");
  EXPECT_FALSE(analysis.Error.has_value());
}

}  // namespace
}  // namespace varnel
