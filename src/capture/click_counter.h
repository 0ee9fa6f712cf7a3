#pragma once

// X11 sends no click count with a press: it is made here the way desktops
// count clicks, from the double-click time and distance of the desktop.

#include <map>
#include <optional>

namespace brimlet {

class ClickCounter {
 public:
  // `interval` in seconds; `distance` in points, as far as a press may be
  // from the previous one in either direction and still continue its series.
  ClickCounter(double interval, double distance) : interval_(interval), distance_(distance) {}

  // The click count of a press of `button` at host time `t` and (x, y): one
  // more than the previous press of the same button when that was soon and
  // near enough, else 1. A press of another button starts a new series.
  int press(int button, double t, double x, double y);
  // The count of the last press of `button`, which its release carries too;
  // 1 for a release without a press.
  int release(int button) const;

 private:
  struct Press {
    int button = 0;
    double t = 0;
    double x = 0;
    double y = 0;
    int count = 0;
  };

  double interval_;
  double distance_;
  std::optional<Press> last_;
  std::map<int, int> countOfButton_;
};

}  // namespace brimlet
