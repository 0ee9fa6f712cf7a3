// The timeline's time texts and the ruler's step, ticks and labels.

#include <gtest/gtest.h>

#include <cmath>

#include "editor-ui/timecode.h"
#include "editor-ui/timeline/time_ruler.h"

namespace brimlet {
namespace {

TEST(FormatTimecode, TenthsRoundDownAndMinutesRunPastAnHour) {
  const struct {
    double t;
    const char* text;
  } cases[] = {{0, "0:00.0"},     {75.37, "1:15.3"},   {0.99, "0:00.9"}, {3600, "60:00.0"},
               {59.95, "0:59.9"}, {600, "10:00.0"},    {0.1, "0:00.1"},  {-1, "0:00.0"},
               {NAN, "0:00.0"},   {INFINITY, "0:00.0"}};
  for (const auto& c : cases) EXPECT_EQ(formatTimecode(c.t), QString::fromUtf8(c.text)) << c.t;
}

TEST(FormatTimecode, TimesReachedByStepsOfATenthShowThatTenth) {
  double t = 0;
  for (int tenths = 1; tenths <= 200; ++tenths) {
    t += 0.1;
    const QString expected = QStringLiteral("%1:%2.%3")
                                 .arg(tenths / 600)
                                 .arg((tenths / 10) % 60, 2, 10, QLatin1Char('0'))
                                 .arg(tenths % 10);
    ASSERT_EQ(formatTimecode(t), expected) << tenths;
  }
}

TEST(TimeRuler, StepKeepsLabelledTicks64PixelsApart) {
  const struct {
    double width, duration, step;
  } cases[] = {{800, 10, 1}, {1600, 10, 0.5}, {800, 3 * 3600, 600}, {800, 0, 1},
               {0, 10, 1},   {-5, 10, 1},     {640, 100, 10},       {800, 60, 5}};
  for (const auto& c : cases) {
    EXPECT_EQ(TimeRuler::tickStep(c.width, c.duration), c.step) << c.width << " " << c.duration;
  }
}

TEST(TimeRuler, TicksAlternateMinorAndMajorUpToTheDuration) {
  const auto ticks = TimeRuler::ticks(800, 10, 1);
  ASSERT_EQ(ticks.size(), 21U);
  EXPECT_TRUE(ticks[0].major);
  EXPECT_FALSE(ticks[1].major);
  EXPECT_DOUBLE_EQ(ticks[1].t, 0.5);
  EXPECT_TRUE(ticks[20].major);
  EXPECT_NEAR(ticks[20].x, 800, 1e-9);

  // Minor ticks every fifth of a step of 10 s or more.
  const auto hours = TimeRuler::ticks(800, 3 * 3600, 600);
  EXPECT_NEAR(hours[1].t, 120, 1e-9);
  EXPECT_TRUE(hours[5].major);

  // 7.3 s with a 1 s step: up to 7.0 s, nothing at 7.3 s.
  const auto shortTake = TimeRuler::ticks(730, 7.3, 1);
  EXPECT_NEAR(shortTake.back().t, 7.0, 1e-9);
  EXPECT_TRUE(TimeRuler::ticks(800, 0, 1).empty());
}

TEST(TimeRuler, LabelsShowMinutesSecondsAndHalves) {
  EXPECT_EQ(TimeRuler::tickLabel(90), "1:30");
  EXPECT_EQ(TimeRuler::tickLabel(90.5), "1:30.5");
  EXPECT_EQ(TimeRuler::tickLabel(600), "10:00");
  EXPECT_EQ(TimeRuler::tickLabel(0.5), "0:00.5");
  std::vector<QString> labels;
  for (const auto& tick : TimeRuler::ticks(1600, 10, 0.5)) {
    if (tick.major) labels.push_back(TimeRuler::tickLabel(tick.t));
  }
  ASSERT_GE(labels.size(), 3U);
  EXPECT_EQ(labels[1], "0:00.5");
  EXPECT_EQ(labels[2], "0:01");
}

}  // namespace
}  // namespace brimlet
