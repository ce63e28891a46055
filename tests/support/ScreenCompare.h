/*
 * Checks with gtest that two screen states agree field by field, tagging each failure with
 * `where`.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "screen/ScreenState.h"

namespace duomaze::testing_support {

// Two screens after the same drawing done two ways: the same pixels, pen, colours, draw-string
// state and cursor.
inline void expectSameScreen(const ScreenState& actual, const ScreenState& expected,
                             const std::string& where) {
  // ASSERT stops the check on a mode or pixel mismatch, so the later fields are compared only when
  // these agree. The pixels go through ASSERT_TRUE on ==, which reports only true or false rather
  // than both frames.
  ASSERT_EQ(actual.mode, expected.mode) << where;
  ASSERT_TRUE(actual.frame.pixels == expected.frame.pixels) << where;
  EXPECT_EQ(actual.pen, expected.pen) << where;
  EXPECT_EQ(actual.currentColour, expected.currentColour) << where;
  EXPECT_EQ(actual.drawStringColour, expected.drawStringColour) << where;
  EXPECT_EQ(actual.drawString.scale, expected.drawString.scale) << where;
  EXPECT_EQ(actual.drawString.rotationDegrees, expected.drawString.rotationDegrees) << where;
  EXPECT_EQ(actual.drawString.noDrawPending, expected.drawString.noDrawPending) << where;
  EXPECT_EQ(actual.drawString.keepPenPending, expected.drawString.keepPenPending) << where;
  EXPECT_EQ(actual.cursor, expected.cursor) << where;
}

}  // namespace duomaze::testing_support
