/*
 * Checks the arithmetic that fits window rectangles to screens. OnScreens takes a stored rectangle
 * and the list of screen areas and gives one that can be shown; Widened enlarges a rectangle to a
 * wanted width within a screen width. Both tests are tables compared by whole rectangles, so a row
 * also fixes the values that must not change.
 */
#include <gtest/gtest.h>

#include <climits>
#include <ostream>

#include "app/km_geometry.h"

namespace km_geometry {
// Must stay in the namespace of Rect, where GoogleTest finds it by argument-dependent lookup to
// print failed comparisons.
void PrintTo(const Rect& r, std::ostream* os) {
  *os << r.x << ',' << r.y << ' ' << r.width << 'x' << r.height;
}
}  // namespace km_geometry

namespace {

using km_geometry::Rect;

TEST(Geometry, StoredPlaceMadeOneThatCanBeShown) {
  const std::vector<Rect> one = {{0, 0, 1280, 1024}};
  // A panel along the top; a second screen, shorter, on the right.
  const std::vector<Rect> two = {{0, 30, 1280, 994}, {1280, 0, 1024, 768}};
  struct Case {
    const char* what;
    Rect stored;
    std::vector<Rect> areas;
    Rect shown;
  };
  // A rectangle past an edge is moved back by its size: 1280 - 600 = 680 across, 1024 - 300 = 724
  // down. The INT_MAX and INT_MIN rows need care in OnScreens, since x + width would overflow an
  // int.
  const Case cases[] = {
      {"a place that fits stays", {100, 80, 300, 200}, one, {100, 80, 300, 200}},
      {"as wide and high as the screen", {0, 0, 1280, 1024}, one, {0, 0, 1280, 1024}},
      {"off the right edge", {5000, 80, 600, 300}, one, {680, 80, 600, 300}},
      {"title bar above the screen", {100, -50, 600, 300}, one, {100, 0, 600, 300}},
      {"title bar under the bottom edge", {100, 1010, 600, 300}, one, {100, 724, 600, 300}},
      {"title bar partly off the left edge", {-10, 80, 600, 300}, one, {0, 80, 600, 300}},
      {"the largest width", {0, 0, INT_MAX, INT_MAX}, one, {0, 0, 1280, 1024}},
      {"the largest left edge", {INT_MAX, INT_MAX, 600, 300}, one, {680, 724, 600, 300}},
      {"the smallest", {INT_MIN, INT_MIN, INT_MIN, -1}, one, {0, 0, 1, 1}},
      {"too high, title bar shown: only the height is cut",
       {10, 20, 600, 5000},
       one,
       {10, 20, 600, 1024}},
      {"under a panel", {100, 10, 600, 300}, two, {100, 30, 600, 300}},
      {"across two screens with the title bar on both",
       {1000, 100, 600, 300},
       two,
       {1000, 100, 600, 300}},
      {"below the shorter screen: onto it", {1500, 800, 600, 300}, two, {1500, 468, 600, 300}},
      {"wider than the screen it is on", {1300, 0, 1200, 300}, two, {1280, 0, 1024, 300}},
      {"on no screen: the nearest", {-3000, -3000, 600, 300}, two, {0, 30, 600, 300}},
      {"no screens known", {5000, 5000, 10, 10}, {}, {5000, 5000, 10, 10}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(km_geometry::OnScreens(c.stored, c.areas, 25), c.shown) << c.what;
}

TEST(Geometry, AutomaticWidening) {
  struct Case {
    const char* what;
    Rect outer;
    int wanted;
    Rect widened;
  };
  // 900 + 500 passes 1280, so the left edge becomes 1280 - 500 = 780. A wanted width above 1280 is
  // cut to it, and one below the present width changes nothing.
  const Case cases[] = {
      {"within the screen", {100, 80, 517, 288}, 727, {100, 80, 727, 288}},
      {"past the right edge: moved left", {900, 80, 300, 288}, 500, {780, 80, 500, 288}},
      {"as wide as the screen", {100, 80, 517, 288}, 1280, {0, 80, 1280, 288}},
      {"wider than the screen", {300, 80, 517, 288}, 5000, {0, 80, 1280, 288}},
      {"wider than the screen from left of it", {-1, 80, 517, 288}, 5000, {0, 80, 1280, 288}},
      {"never narrower", {100, 80, 900, 288}, 700, {100, 80, 900, 288}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(km_geometry::Widened(c.outer, c.wanted, 1280), c.widened) << c.what;
}

}  // namespace
