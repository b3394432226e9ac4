/*
 * Follows the island description from raw bytes to a shared result: reading JSON into records, the
 * typed access to a part, the validator's rules, and the load that joins them. The tables of cases
 * start from a good fixture document, make one change each and look for the error or the value
 * that follows. Reading and validating are separate steps: the reader accepts a document of 6
 * parts, which the validator refuses as too few. The load tests hold back the reader's answer, so
 * that calls made before and after it can be told apart.
 */
#include "features/goal/island/island_data.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroFuture>
#include <QPromise>
#include <QtGlobal>
#include <functional>

#include "app/features/goal/island/island_fixture.h"
#include "support/app_test.h"

namespace quillory::test {
namespace {

using Json = nlohmann::ordered_json;

// The future is taken by value, so the coroutine keeps its own handle while it is suspended. An
// exception stored in the future comes out of the co_await and through await(), which the tests of
// failed loads rely on.
QCoro::Task<IslandDataSource::Data> islandTaskOf(QFuture<IslandDataSource::Data> future) {
    co_return co_await future;
}

TEST(IslandDataReader, ReadsTheDescriptionIntoItsRecords) {
    const IslandData d = IslandData::fromJson(islandFixtureJson());
    EXPECT_EQ(d.w, 1040);
    EXPECT_EQ(d.meadow.cx, 520);
    EXPECT_EQ(d.meadow.ry, 150);
    ASSERT_EQ(d.contour.size(), 5);
    EXPECT_EQ(d.rimline[2], (IslandRow{520, 560}));
    EXPECT_EQ(d.bonsai.leader, "L");
    ASSERT_EQ(d.bonsai.stages.size(), 3);
    EXPECT_EQ(d.bonsai.stages[1].rect, (QList<double>{50, 0, 50, 200}));
    EXPECT_EQ(d.bonsai.clump("a").blossoms.size(), 3);
    // An empty list of neighbours is fine as long as it is written down; the case AdjAbsent below
    // shows that leaving it out is an error.
    EXPECT_EQ(d.bonsai.clump("b").adj, QStringList{});
    EXPECT_EQ(IslandData::spriteFamilies().size(), 6);
    EXPECT_EQ(d.sprites.size(), 6);
    // ASSERT rather than EXPECT, because the next line reads through the optional.
    ASSERT_TRUE(d.sprites["lanternA"]["lanternA4"].light.has_value());
    EXPECT_EQ(*d.sprites["lanternA"]["lanternA4"].light, (QList<double>{8, 6}));
    EXPECT_FALSE(d.sprites["lanternA"]["lanternA0"].light.has_value());
    EXPECT_EQ(d.chunks["c3"], (QList<double>{40, 0, 40, 30}));
    EXPECT_EQ(d.islets["islet_l"].tip, (QList<double>{170, 270}));
    // The failed load TooFewParts further down expects this same 6 in its log message, so a change
    // to the fixture touches both.
    ASSERT_EQ(d.parts.size(), 6);
    EXPECT_EQ(d.parts[3].s("v"), std::optional<QString>("lanternA4"));
    // Rows keep as many numbers as they were given: four here, two in the rimline.
    EXPECT_EQ(d.skyBase[1], (IslandRow{30, 40, 2, 0.75}));
    // An unknown clump throws instead of giving an empty one, so a wrong name cannot pass
    // unnoticed.
    EXPECT_THROW(d.bonsai.clump("nope"), IslandAssetError);
}

TEST(IslandDataReader, CopiesEachPartOutOfTheDocument) {
    Json doc = islandFixtureJson();
    const IslandData d = IslandData::fromJson(doc);
    // The document is changed after the read. If a part still pointed into it, the stage would now
    // read 3 instead of 1.
    doc["parts"][0]["stage"] = 3;
    EXPECT_EQ(d.parts[0].i("stage"), 1);
}

// One change to the good document and what should come of it. The change is made in place, on a
// document built anew for each case, so cases cannot affect one another.
struct ReaderCase {
    const char *name;
    std::function<void(Json &)> change;
    // Null: the read must fail; otherwise it checks what was read.
    std::function<void(const IslandData &)> check;
};

class IslandDataReaderRules : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(IslandDataReaderRules, FollowTheRules) {
    Json doc = islandFixtureJson();
    GetParam().change(doc);
    // A std::function made from nullptr tests as false, and that is how a case asks for the error.
    if (!GetParam().check) {
        EXPECT_THROW(IslandData::fromJson(doc), IslandAssetError);
        return;
    }
    GetParam().check(IslandData::fromJson(doc));
}

INSTANTIATE_TEST_SUITE_P(
    Island, IslandDataReaderRules,
    ::testing::Values(
        ReaderCase{"NoMan", [](Json &d) { d.erase("man"); }, nullptr},
        ReaderCase{"PartsNotAnArray", [](Json &d) { d["parts"] = Json::object(); }, nullptr},
        ReaderCase{"MeadowMissing", [](Json &d) { d["man"]["island"].erase("meadow"); }, nullptr},
        ReaderCase{"LeaderNotText", [](Json &d) { d["man"]["bonsai"]["leader"] = 3; }, nullptr},
        ReaderCase{"ClumpWithoutKey", [](Json &d) { d["man"]["bonsai"]["clumps"][1].erase("key"); }, nullptr},
        ReaderCase{"AdjAbsent", [](Json &d) { d["man"]["bonsai"]["clumps"][2].erase("adj"); }, nullptr},
        ReaderCase{"AdjEntryNotText", [](Json &d) { d["man"]["bonsai"]["clumps"][0]["adj"] = {1}; }, nullptr},
        ReaderCase{"NumsPresentButNotAList", [](Json &d) { d["man"]["bonsai"]["base"] = "200,380"; }, nullptr},
        ReaderCase{"SpriteFamilyMissing", [](Json &d) { d["man"].erase("crystal"); }, nullptr},
        ReaderCase{"IsletsMissing", [](Json &d) { d["man"].erase("islets"); }, nullptr},
        ReaderCase{"StagesNotAnArray", [](Json &d) { d["man"]["bonsai"]["stages"] = nullptr; }, nullptr},
        ReaderCase{"WrongTypedNumberReadsZero", [](Json &d) { d["man"]["island"]["w"] = "wide"; },
                   [](const IslandData &d) { EXPECT_EQ(d.w, 0); }},
        ReaderCase{"NonNumberInAListReadsZero",
                   [](Json &d) {
                       // Neither element is itself a pair, so nlohmann reads these braces as the
                       // list ["x", 380] and not as an object.
                       d["man"]["bonsai"]["base"] = {"x", 380};
                   },
                   [](const IslandData &d) {
                       // The wrong entry keeps its place as 0. Were it dropped, 380 would move
                       // from second to first and be taken for the other coordinate.
                       EXPECT_EQ(d.bonsai.base, (QList<double>{0, 380}));
                   }},
        ReaderCase{"NullListReadsEmpty", [](Json &d) { d["man"]["island"]["contour"] = nullptr; },
                   [](const IslandData &d) { EXPECT_TRUE(d.contour.isEmpty()); }},
        ReaderCase{"BlossomsAbsentGiveNoSlots", [](Json &d) { d["man"]["bonsai"]["clumps"][0].erase("blossoms"); },
                   [](const IslandData &d) { EXPECT_TRUE(d.bonsai.clump("L").blossoms.isEmpty()); }},
        ReaderCase{"NullLightGivesNoLight",
                   [](Json &d) { d["man"]["lanternA"]["sprites"]["lanternA4"]["light"] = nullptr; },
                   [](const IslandData &d) { EXPECT_FALSE(d.sprites["lanternA"]["lanternA4"].light); }},
        ReaderCase{"EmptyLightIsAnEmptyList",
                   [](Json &d) { d["man"]["lanternA"]["sprites"]["lanternA4"]["light"] = Json::array(); },
                   [](const IslandData &d) {
                       // An empty list is still a light that is present, unlike the null of the
                       // case before, so the optional is set and holds nothing.
                       ASSERT_TRUE(d.sprites["lanternA"]["lanternA4"].light);
                       EXPECT_TRUE(d.sprites["lanternA"]["lanternA4"].light->isEmpty());
                   }},
        ReaderCase{"SkyBaseOptional", [](Json &d) { d.erase("skyBase"); },
                   [](const IslandData &d) { EXPECT_TRUE(d.skyBase.isEmpty()); }},
        ReaderCase{"UnknownMembersIgnored",
                   [](Json &d) {
                       // Here the braces hold one pair that starts with text, so nlohmann builds
                       // the object {"any": 1}.
                       d["man"]["island"]["extra"] = {{"any", 1}};
                   },
                   [](const IslandData &d) { EXPECT_EQ(d.h, 900); }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(IslandDataReader, RefusesTextThatIsNotAnObject) {
    // The first text does not parse; the second parses but is a list. Both end in the same error
    // type, so a caller needs one catch.
    EXPECT_THROW(IslandData::fromBytes("{ not json"), IslandAssetError);
    EXPECT_THROW(IslandData::fromBytes("[1, 2]"), IslandAssetError);
    // The fixture has fewer parts than the validator wants, so this passes because fromBytes()
    // reads without validating.
    EXPECT_NO_THROW(IslandData::fromBytes(QByteArray::fromStdString(islandFixtureJson().dump())));
}

TEST(IslandPartAccessors, ReadValuesByTheirType) {
    // The values pair look-alikes of different types, such as the text "2" with a number and the
    // text "true" with a flag, because the accessors do not convert between types. A wrong type
    // gives the same answer as a missing member: 0, no text, or false.
    const IslandPart p(Json::parse(
        R"({"k": "trunk", "stage": 2.5, "down": -2.5, "text": "2", "flag": true, "flagText": "true", "x": 1.25})"));
    EXPECT_EQ(p.k(), "trunk");
    EXPECT_EQ(p.c(), "");  // absent: empty text, not null
    // 2.5 becomes 3, so a fraction is rounded and not cut off.
    EXPECT_EQ(p.i("stage"), 3);
    EXPECT_EQ(p.i("down"), -3);  // halves away from zero
    EXPECT_EQ(p.i("text"), 0);
    EXPECT_EQ(p.i("missing"), 0);
    EXPECT_EQ(p.d("x"), 1.25);
    EXPECT_EQ(p.d("text"), 0);
    EXPECT_EQ(p.s("text"), std::optional<QString>("2"));
    EXPECT_EQ(p.s("stage"), std::nullopt);
    EXPECT_EQ(p.s("missing"), std::nullopt);
    EXPECT_TRUE(p.isTrue("flag"));
    EXPECT_FALSE(p.isTrue("flagText"));
    // A part without any members can still be asked for its kind and gives empty text.
    EXPECT_EQ(IslandPart(Json::object()).k(), "");
}

// The shipped description must hold what the drawing code relies on.
struct FaultCase {
    const char *name;
    std::function<void(Json &)> change;
    const char *reason;  // a word of the reason given
};

class IslandDataValidator : public ::testing::TestWithParam<FaultCase> {};

// Returns a reference into the document, so assigning to the result replaces the part in place.
// The index must be one that exists: on a list that is not const, nlohmann fills the gap up to a
// larger index with nulls.
Json &islandFixturePart(Json &doc, int index) {
    return doc["parts"][index];
}

TEST(IslandDataValidatorBase, AcceptsAWholeDescription) {
    // Exactly the smallest allowed number of parts is accepted, and TooFewParts below removes one
    // from it. This also shows that the refusals below come from the change and not from the
    // document they start with.
    EXPECT_NO_THROW(IslandData::validate(IslandData::fromJson(islandFixtureWithParts(kIslandMinParts))));
}

TEST_P(IslandDataValidator, RefusesTheBrokenAssumption) {
    Json doc = islandFixtureWithParts(kIslandMinParts);
    GetParam().change(doc);
    // Read outside the try, so a change that already fails in the reader fails the test. Each case
    // must be readable and be refused by the validator alone.
    const IslandData d = IslandData::fromJson(doc);
    try {
        IslandData::validate(d);
        // Reached only if validate() did not throw.
        ADD_FAILURE() << "accepted";
    } catch (const IslandAssetError &e) {
        EXPECT_TRUE(e.reason().startsWith("[Island] ")) << e.reason().toStdString();
        // The type of the error alone would not tell which rule refused the document, so the
        // reason must hold the word of the case.
        EXPECT_TRUE(e.reason().contains(QString::fromUtf8(GetParam().reason))) << e.reason().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Island, IslandDataValidator,
    ::testing::Values(
        FaultCase{"TooFewParts", [](Json &d) { d["parts"].erase(d["parts"].size() - 1); }, "parts"},
        FaultCase{"OneTrunkStage",
                  [](Json &d) {
                      auto &s = d["man"]["bonsai"]["stages"];
                      // Leaves the first of the three stages, one short of the two that the
                      // shipped description is also tested for.
                      s.erase(s.begin() + 1, s.end());
                  },
                  "stages"},
        FaultCase{"TrunkStagePastTheStages", [](Json &d) { islandFixturePart(d, 0)["stage"] = 4; }, "stage"},
        FaultCase{"EmptyContour", [](Json &d) { d["man"]["island"]["contour"] = Json::array(); }, "contour"},
        FaultCase{"EmptyRimline", [](Json &d) { d["man"]["island"].erase("rimline"); }, "rimline"},
        FaultCase{"LeaderNamesNoClump", [](Json &d) { d["man"]["bonsai"]["leader"] = "Q"; }, "leader"},
        FaultCase{"PadNamesNoClump", [](Json &d) { islandFixturePart(d, 1)["clump"] = "zz"; }, "clump"},
        FaultCase{"FallLevelPastItsWidths",
                  [](Json &d) {
                      // F4 is a known fall, so the level is what gets refused. The next case turns
                      // this round, with an ordinary level 1 on an unknown id.
                      islandFixturePart(d, 5) = {{"k", "fall"}, {"id", "F4"}, {"level", 2}};
                  },
                  "level"},
        FaultCase{"FallIdUnknown",
                  [](Json &d) {
                      islandFixturePart(d, 5) = {{"k", "fall"}, {"id", "F5"}, {"level", 1}};
                  },
                  "fall"},
        FaultCase{"MoonAboveFive",
                  [](Json &d) {
                      // 6 is the first level past the limit, so a comparison that is off by one
                      // would show here. The stones below are tested the same way, with 4 against
                      // a limit of 3.
                      islandFixturePart(d, 5) = {{"k", "moon"}, {"level", 6}};
                  },
                  "moon"},
        FaultCase{"StonesAboveThree",
                  [](Json &d) {
                      islandFixturePart(d, 5) = {{"k", "stone"}, {"n", 4}};
                  },
                  "stones"},
        FaultCase{"DecorationOnIsletC",
                  [](Json &d) {
                      // The place and the sprite are filled in as for a good decoration, which
                      // leaves the islet as the thing to refuse.
                      islandFixturePart(d, 5) = {{"k", "isletdeco"}, {"id", "C"}, {"t", 0.5}, {"v", "flora3"}};
                  },
                  "islet"},
        FaultCase{"IsletWithoutId",
                  [](Json &d) {
                      // A missing id must be refused just like an unknown one; the stream case
                      // below asks the same of its own kind.
                      islandFixturePart(d, 5) = {{"k", "islet"}};
                  },
                  "islet"},
        FaultCase{"BridgeToNoIslet",
                  [](Json &d) {
                      islandFixturePart(d, 5) = {{"k", "bridge"}, {"id", "C"}, {"stage", 1}};
                  },
                  "bridge"},
        FaultCase{"StreamWithoutId",
                  [](Json &d) {
                      islandFixturePart(d, 5) = {{"k", "stream"}, {"stage", 1}};
                  },
                  "stream"},
        FaultCase{"SpriteThatDoesNotExist", [](Json &d) { islandFixturePart(d, 2)["v"] = "flora9"; }, "sprite"},
        FaultCase{"SpriteOfNoFamily", [](Json &d) { islandFixturePart(d, 2)["v"] = "tree1"; }, "sprite"},
        FaultCase{"PathOfNoBranch",
                  [](Json &d) {
                      // "middle" is none of the three branch names that the shipped parts use:
                      // main, right and left.
                      islandFixturePart(d, 5) = {{"k", "path"}, {"path", "middle"}, {"u", 0}, {"w", 0}};
                  },
                  "path"},
        FaultCase{"StoneChunkMissing", [](Json &d) { d["man"]["chunks"]["rects"].erase("c3"); }, "c3"},
        FaultCase{"IsletArtMissing", [](Json &d) { d["man"]["islets"].erase("islet_l"); }, "islet_l"},
        FaultCase{"DebrisOfNoChunk",
                  [](Json &d) {
                      // The opposite of StoneChunkMissing: there the art is taken away, here a
                      // part asks for art that was never listed.
                      islandFixturePart(d, 5) = {{"k", "debris"}, {"v", "c9"}, {"s", 1}};
                  },
                  "chunk"}),
    [](const auto &info) { return std::string(info.param.name); });

// Loading ----------------------------------------------------------------------

class IslandDataLoad : public AppTest {
protected:
    // A reader whose answer the test gives when it likes.
    IslandDataSource::ReadAsset heldReader() {
        // Each read replaces the pending promise, so answer() reaches the latest read and no
        // earlier one. The function keeps a pointer to the fixture, so a source that uses it must
        // not outlive the test.
        return [this](const QString &path) {
            ++reads;
            lastPath = path;
            // The fixture keeps the promise alive, because a QPromise destroyed before finish()
            // cancels its future.
            pending = std::make_shared<QPromise<QByteArray>>();
            pending->start();
            return pending->future();
        };
    }
    void answer(const QByteArray &bytes) {
        // The result has to go in before finish(), since a finished future takes no more.
        pending->addResult(bytes);
        pending->finish();
    }

    int reads = 0;
    QString lastPath;
    std::shared_ptr<QPromise<QByteArray>> pending;
};

TEST_F(IslandDataLoad, SharesTheLoadInFlightAndHandsOutTheFinishedResult) {
    IslandDataSource source(heldReader());
    QFuture<IslandDataSource::Data> first = source.load();
    // Asked while the first read is still unanswered, so it must join that read; the count of 1
    // below shows that it did.
    QFuture<IslandDataSource::Data> second = source.load();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(lastPath, "assets/island/island.json");
    EXPECT_FALSE(first.isFinished());
    answer(QByteArray::fromStdString(islandFixtureWithParts(kIslandMinParts).dump()));
    const IslandDataSource::Data a = await(islandTaskOf(first));
    const IslandDataSource::Data b = await(islandTaskOf(second));
    ASSERT_TRUE(a);
    // The same address, so the description was read and validated once and both callers share it.
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a->parts.size(), kIslandMinParts);

    QFuture<IslandDataSource::Data> later = source.load();
    EXPECT_TRUE(later.isFinished());  // no wait for another turn of the loop
    // result() would block on an unfinished future, but the line above has shown that this one is
    // done.
    EXPECT_EQ(later.result().get(), a.get());
    EXPECT_EQ(reads, 1);
}

struct FailedLoadCase {
    const char *name;
    QByteArray bytes;
    const char *logged;
};

class IslandDataFailedLoad : public IslandDataLoad, public ::testing::WithParamInterface<FailedLoadCase> {};

// Qt takes a plain function as its message handler, which cannot capture a local list, so the list
// is reached through this pointer. While it is null, messages are dropped.
QStringList *islandCapturedLog = nullptr;
void islandCaptureLog(QtMsgType, const QMessageLogContext &, const QString &message) {
    if (islandCapturedLog) islandCapturedLog->append(message);
}

TEST_P(IslandDataFailedLoad, KeepsTheFailureWithItsReasonInTheLog) {
    QStringList log;
    islandCapturedLog = &log;
    // Installed before the load starts, so that a message written at any point of it is caught.
    QtMessageHandler previous = qInstallMessageHandler(islandCaptureLog);
    IslandDataSource source(heldReader());
    QFuture<IslandDataSource::Data> first = source.load();
    answer(GetParam().bytes);
    EXPECT_THROW(await(islandTaskOf(first)), IslandAssetError);
    QFuture<IslandDataSource::Data> again = source.load();
    // The old handler comes back before the pointer is cleared, and both happen before the
    // expectations, so their output takes its usual way. The list is local to the test, so the
    // pointer must not be left on it.
    qInstallMessageHandler(previous);
    islandCapturedLog = nullptr;

    EXPECT_EQ(reads, 1);  // the failed load is kept, not retried
    EXPECT_TRUE(again.isFinished());
    // waitForFinished() throws the exception stored in the future, so the second caller gets the
    // same kind of failure as the first.
    EXPECT_THROW(again.waitForFinished(), IslandAssetError);
    // A kept failure does not count as loaded, although its future is finished.
    EXPECT_FALSE(source.loaded());
    EXPECT_TRUE(log.join('\n').contains(QString::fromUtf8(GetParam().logged))) << log.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Island, IslandDataFailedLoad,
    ::testing::Values(FailedLoadCase{"NotJson", "{ nope", "[Island] the description is not JSON"},
                      FailedLoadCase{"Missing", QByteArray(), "[Island] the description is missing"},
                      FailedLoadCase{"TooFewParts", QByteArray::fromStdString(islandFixtureJson().dump()),
                                     "[Island] only 6 parts"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(IslandDataLoad, AReaderThatFailsFailsTheLoad) {
    IslandDataSource source([](const QString &) {
        QPromise<QByteArray> p;
        p.start();
        // The reader fails with a plain runtime_error, and the load must turn it into
        // IslandAssetError, so callers have one type to catch whether the reading or the content
        // was at fault.
        p.setException(std::make_exception_ptr(std::runtime_error("no such asset")));
        // Finished before the local promise goes, so the returned future holds the exception and
        // is not cancelled.
        p.finish();
        return p.future();
    });
    EXPECT_THROW(await(islandTaskOf(source.load())), IslandAssetError);
}

}  // namespace
}  // namespace quillory::test
