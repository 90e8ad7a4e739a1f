#include "core/warnings.h"

#include <gtest/gtest.h>

namespace quorbel {
namespace {

TEST(SharedEventWarningTest, OnlyWhenOneEventCollapsesAndTurns) {
  const struct {
    const char* name;
    bool dispose, rotate;
    const char *toggle_event, *rotate_event;
    const char* warning;
  } cases[] = {
      {"both on click", true, true, "isActive", "isActive",
       "a click both collapses a subtree and starts it turning"},
      {"both on pointing", true, true, "isOver", "isOver",
       "pointing at a node both collapses a subtree and starts it turning"},
      {"parted events", true, true, "isActive", "isOver", ""},
      {"no collapsing", false, true, "isActive", "isActive", ""},
      {"no turning", true, false, "isActive", "isActive", ""},
  };
  for (const auto& c : cases) {
    TGenSettings settings = DefaultSettings();
    settings.Dispose = c.dispose;
    settings.Rotate = c.rotate;
    settings.ToggleEvent = c.toggle_event;
    settings.RotateEvent = c.rotate_event;
    EXPECT_EQ(SharedEventWarning(settings), c.warning) << c.name;
  }
}

}  // namespace
}  // namespace quorbel
