/*
 * Builds a hand-written island document and parses it into the shared, read-only IslandData that
 * tests work on. The bulk of the JSON is text, the sprite families are attached to it in code, and
 * IslandData::fromJson reads the result last. A call returns a fresh document, so a test can edit
 * its own copy before parsing without touching another test.
 */
#pragma once

#include <memory>
#include <nlohmann/json.hpp>

#include "features/goal/island/island_data.h"

namespace quillory::test {

// A small island description: art 1040 wide (one scene unit per asset pixel
// at growth 1), a tree of three stages with clumps L (the leader), a and b,
// two sprites of note (flora3; lanternA4 with a light; lanternA0 without),
// the chunks and islets the code names, and a handful of parts.
inline nlohmann::ordered_json islandFixtureJson() {
    using J = nlohmann::ordered_json;
    // Wraps a name-to-sprite map under the key "sprites", the shape shared by the six families
    // below.
    auto family = [](J sprites) { return J{{"sprites", std::move(sprites)}}; };
    J doc = J::parse(R"({
      "man": {
        "island": {
          "w": 1040, "h": 900,
          "meadow": {"cx": 520, "cy": 400, "rx": 400, "ry": 150},
          "contour": [[100, 500], [300, 450], [520, 420], [740, 450], [940, 500]],
          "rimline": [[100, 520], [300, 540], [520, 560], [740, 540], [940, 520]]
        },
        "bonsai": {
          "w": 400, "h": 400, "base": [200, 380], "top": 80,
          "leader": "L", "leaderT": 0.6, "leaderBottom": [200, 300],
          "path": [[200, 380, 0], [200, 300, 0.3], [200, 200, 0.6], [200, 120, 1]],
          "stages": [
            {"r": 0.3, "at": [0, 0], "rect": [0, 0, 50, 100]},
            {"r": 0.6, "at": [0, 0], "rect": [50, 0, 50, 200]},
            {"r": 1.0, "at": [0, 0], "rect": [100, 0, 50, 300]}
          ],
          "clumps": [
            {"key": "L", "x": 150, "y": 80, "rect": [0, 0, 100, 60], "cx": 200, "cy": 110,
             "perch": [200, 90], "blossoms": [[190, 100], [210, 100]], "adj": ["a"]},
            {"key": "a", "x": 100, "y": 150, "rect": [100, 0, 80, 50], "cx": 140, "cy": 175,
             "perch": [140, 150], "blossoms": [[130, 170], [150, 170], [140, 180]], "adj": ["L"]},
            {"key": "b", "x": 220, "y": 160, "rect": [180, 0, 80, 50], "cx": 260, "cy": 185,
             "perch": [260, 140], "blossoms": [[255, 180]], "adj": []}
          ]
        },
        "chunks": {"rects": {"c1": [0, 0, 40, 30], "c3": [40, 0, 40, 30], "c5": [80, 0, 40, 30]}},
        "islets": {
          "islet_m": {"w": 410, "h": 300, "surface": [[10, 40, 60], [200, 30, 50], [400, 40, 70]], "tip": [205, 290]},
          "islet_l": {"w": 336, "h": 280, "surface": [[6, 50, 70], [168, 40, 60], [330, 50, 80]], "tip": [170, 270]}
        }
      },
      "parts": [
        {"k": "trunk", "stage": 1},
        {"k": "pad", "clump": "a"},
        {"k": "tuft", "u": 0.1, "w": 0.2, "v": "flora3"},
        {"k": "lantern", "u": -0.3, "w": 0.5, "v": "lanternA4", "f": true},
        {"k": "grow", "n": 1, "u": 0.2, "w": 0.1},
        {"k": "star", "x": 100, "y": 80, "r": 2, "col": 0.5}
      ],
      "skyBase": [[10, 20, 1.5, 0.25], [30, 40, 2, 0.75]]
    })");
    // The reference holds because new keys go only inside man. An ordered_json object keeps its
    // members in a vector, so adding a top-level key to doc could move man and leave this
    // dangling.
    J &man = doc["man"];
    // Feet are in sheet pixels, not relative to the rect: lanternA0 starts at x 10 and is 10 wide,
    // so its foot at x 15 is the middle of its bottom edge.
    man["flora"] = family({{"flora3", {{"rect", {0, 0, 20, 40}}, {"foot", {10, 40}}}}});
    // An empty object rather than a default J, which would be null: the family exists but holds no
    // sprites.
    man["grass"] = family(J::object());
    man["boulder"] = family(J::object());
    man["crystal"] = family(J::object());
    man["lanternA"] = family({{"lanternA4", {{"rect", {0, 0, 10, 33}}, {"foot", {5, 33}}, {"light", {8, 6}}}},
                              {"lanternA0", {{"rect", {10, 0, 10, 58}}, {"foot", {15, 58}}}}});
    man["lanternB"] = family(J::object());
    return doc;
}

// The fixture with parts appended until it holds `count` (stars), so that
// the shipped-asset checks pass.
inline nlohmann::ordered_json islandFixtureWithParts(int count) {
    nlohmann::ordered_json doc = islandFixtureJson();
    // Counting starts at the parts already there, so a count of 8 adds i = 6 and 7 at x 16 and 17.
    // A count of 6 or less adds nothing and cuts nothing.
    for (int i = int(doc["parts"].size()); i < count; ++i)
        doc["parts"].push_back({{"k", "star"}, {"x", 10 + i}, {"y", 20}, {"r", 1}, {"col", 0.2}});
    return doc;
}

// The default argument is evaluated on each call, so two calls without a document share no data.
inline std::shared_ptr<const IslandData> islandFixtureData(const nlohmann::ordered_json &doc = islandFixtureJson()) {
    return std::make_shared<const IslandData>(IslandData::fromJson(doc));
}

}  // namespace quillory::test
