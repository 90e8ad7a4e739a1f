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

TEST(WorldWarningsTest, OneSentencePerNote) {
  const std::string in_place =
      "w.wrl was written in place, as its folder takes no new file; a failure on the way would "
      "have left it part written";
  const auto beyond = [](const char* formula) {
    return std::string("the function ") + formula +
           " gives numbers beyond the range of VRML's single-precision floats; viewers may show "
           "the world wrongly or not at all";
  };
  const struct {
    const char* name;
    WorldNotes notes;
    std::vector<std::string> warnings;
  } cases[] = {
      {"nothing to note", {}, {}},
      {"written in place", {true, 0, {}}, {in_place}},
      {"Y beyond float range", {false, 4, {}}, {beyond("Y translation")}},
      {"all at once", {true, 15, {}},
       {in_place, beyond("SCALE"), beyond("X translation"), beyond("Y translation"),
        beyond("Z translation")}},
  };
  for (const auto& c : cases) EXPECT_EQ(WorldWarnings(c.notes, "w.wrl"), c.warnings) << c.name;
}

// Include files of the working directory are named only for a run that writes a page.
TEST(WarningsTest, PageIncludeWarningsNameTheWorkingDirectorysFiles) {
  const WorldNotes notes{false, 0, {"Node/sphere.inc", "Inc\\hud.inc"}};
  EXPECT_EQ(PageIncludeWarnings(notes, ""), std::vector<std::string>{});
  EXPECT_EQ(PageIncludeWarnings(notes, "p.html"),
            std::vector<std::string>{
                "p.html carries the include files Node/sphere.inc, Inc\\hud.inc of the working "
                "directory, not the data folder's; a script in them runs in the browser that opens "
                "the page"});
  EXPECT_EQ(PageIncludeWarnings({false, 0, {"Node/sphere.inc"}}, "p.html"),
            std::vector<std::string>{
                "p.html carries the include file Node/sphere.inc of the working directory, not "
                "the data folder's; a script in it runs in the browser that opens the page"});
}

}  // namespace
}  // namespace quorbel
