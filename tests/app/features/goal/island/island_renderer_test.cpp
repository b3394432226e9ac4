// The island renderer on the shipped art: frames that repeat exactly, the
// reveal's timeline on a clock the test moves, which pictures each new part
// records again, and the drawing rules' edge cases.
#include "features/goal/ui/island/island_renderer.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "app/features/goal/island/island_render_support.h"
#include "support/manual_clock.h"
#include "ui/ease.h"

namespace quillory::test {
namespace {

constexpr QSize kSmall(192, 108);  // a tenth of the scene: quick frames

// Tests here share one decoded copy of the shipped art, because islandShippedArt keeps it in
// statics keyed by look name. A test that needs state of its own therefore builds its own renderer
// and never alters the shared data.
class IslandRendererTest : public AppTest {};

// The index of the first part of a kind past `from` (and matching `also`).
int firstPart(const QString &kind, int from = 0, const std::function<bool(const IslandPart &)> &also = {}) {
    const auto &parts = islandShippedData()->parts;
    // The search includes `from` itself, so a caller that wants a strictly later part passes its
    // index plus one. A null `also` accepts the first part of the kind.
    for (int i = from; i < parts.size(); ++i)
        if (parts[i].k() == kind && (!also || also(parts[i]))) return i;
    // No match gives -1, which is not a valid index or part count, so callers assert on the result
    // before using it.
    return -1;
}

TEST_F(IslandRendererTest, FramesRepeatExactlyAndCapTheirPixelRatio) {
    IslandRenderer::Frame frame;
    // Two separate renderers are compared, so equal frames can't come from one instance reusing
    // what it kept from an earlier paint.
    auto one = islandRenderer(IslandLook::night(), 120);
    auto two = islandRenderer(IslandLook::night(), 120);
    const QImage a = islandFrame(*one, QSize(550, 310), frame);
    const QImage b = islandFrame(*two, QSize(550, 310), frame);
    EXPECT_EQ(a, b);
    // Two renderers that had both given up would also produce equal pictures, so the comparison
    // above means something only if this one has not failed.
    EXPECT_FALSE(one->failed());

    struct Case {
        double width, ratio, used;
    };
    // The cases fit two limits: a ratio of at most 2, and at most 2600 device pixels across. 1300
    // at 2 is exactly 2600 and stays, 2000 at 2 would be 4000 and drops to 2600 / 2000 = 1.3, and
    // a ratio of 1 is not raised.
    for (const Case &c : {Case{1100, 3, 2}, Case{2000, 2, 1.3}, Case{1100, 1, 1}, Case{1300, 2, 2}})
        EXPECT_DOUBLE_EQ(IslandRenderer::frameRatio(c.width, c.ratio), c.used) << c.width << " at " << c.ratio;
    auto renderer = islandRenderer(IslandLook::night(), 10);
    // The picture is made at ratio 3, yet the renderer works at 2. Its pixel scale is then 192 /
    // 1920 * 2 = 0.2, the scene being ten times as wide as kSmall.
    islandFrame(*renderer, kSmall, frame, 3);
    EXPECT_DOUBLE_EQ(renderer->pixelRatio(), 2);
    EXPECT_DOUBLE_EQ(renderer->pixelScale(), 0.2);
}

TEST_F(IslandRendererTest, AFrameAfterOtherSizesIsTheSameFrame) {
    // What the frame keeps between frames (pictures, lights at their sizes,
    // the layer's pixels) follows the size: back at a size, the same picture.
    auto renderer = islandRenderer(IslandLook::night(), 300);
    IslandRenderer::Frame frame;
    const QImage first = islandFrame(*renderer, QSize(550, 310), frame);
    islandFrame(*renderer, QSize(330, 186), frame);
    // This frame has the first frame's logical size but twice its ratio, so anything kept by
    // logical size alone would show up as a difference in the next comparison.
    islandFrame(*renderer, QSize(550, 310), frame, 2);
    EXPECT_EQ(islandFrame(*renderer, QSize(550, 310), frame), first);
    auto fresh = islandRenderer(IslandLook::night(), 300);
    EXPECT_EQ(islandFrame(*fresh, QSize(550, 310), frame), first);
}

TEST_F(IslandRendererTest, FallsAreRecordedOncePerSizeAndScale) {
    // The islets' falls stretch with their bob: a picture per device pixel
    // of it, kept, within the bound; a frame after a sweep through time is
    // the frame a fresh renderer draws.
    auto renderer = islandRenderer(IslandLook::night(), 300);
    IslandRenderer::Frame frame;
    const QImage first = islandFrame(*renderer, QSize(550, 310), frame);
    // The count is cumulative over the renderer's life, so the checks below compare it with
    // earlier readings instead of expecting it to return to zero.
    const int once = renderer->recordings().falls;
    EXPECT_EQ(once, 4) << "two falls of the island, one of each islet";
    islandFrame(*renderer, QSize(550, 310), frame);
    EXPECT_EQ(renderer->recordings().falls, once) << "the same sizes again";
    // The sweep paints 44 frames, from t = 0 to 10.75. The bob changes the islets' fall heights on
    // the way, which is why the count must have grown afterwards.
    for (double t = 0; t < 11; t += 0.25) {
        IslandRenderer::Frame at = frame;
        at.t = t;
        islandFrame(*renderer, QSize(550, 310), at);
    }
    const int swept = renderer->recordings().falls;
    EXPECT_GT(swept, once);
    // The same 44 times are painted again. If the sweep had pushed out any picture it still
    // needed, that picture would be recorded again here and the count would rise.
    for (double t = 0; t < 11; t += 0.25) {
        IslandRenderer::Frame at = frame;
        at.t = t;
        islandFrame(*renderer, QSize(550, 310), at);
    }
    EXPECT_EQ(renderer->recordings().falls, swept) << "every size of the bob kept";
    EXPECT_EQ(islandFrame(*renderer, QSize(550, 310), frame), first);
    islandFrame(*renderer, QSize(384, 216), frame);
    // Only the four falls this one frame needs are recorded at the new scale, not every height met
    // during the sweep.
    EXPECT_EQ(renderer->recordings().falls, swept + 4) << "a new scale records them again";
}

TEST_F(IslandRendererTest, TheCameraMovesOnlyWithTime) {
    auto renderer = islandRenderer(IslandLook::night(), 5);
    IslandRenderer::Frame frame;
    // A late scene time with no elapsed time leaves the camera at its origin: it is moved on by
    // `dt`, not placed by `t`.
    frame.t = 30;
    islandFrame(*renderer, kSmall, frame);
    EXPECT_EQ(renderer->camera(), QPointF(0, 0));
    frame.dt = 0.1;
    islandFrame(*renderer, kSmall, frame);
    const QPointF moved = renderer->camera();
    EXPECT_NE(moved, QPointF(0, 0));
    // Whatever the step, the sideways drift is expected to stay within 9 units of the centre.
    EXPECT_LE(std::abs(moved.x()), 9);
    // With `dt` back at 0 a repaint must keep the camera where it was, even though `t` has gone on
    // by a second.
    frame.dt = 0;
    frame.t = 31;
    islandFrame(*renderer, kSmall, frame);
    EXPECT_EQ(renderer->camera(), moved);
}

// A reveal played on the reveal clock, one frame every 50 ms.
struct Played {
    QList<double> landedAt;
    QList<double> doneAt;
    QList<IslandSpark> sparks;
};

// Plays one requested reveal from start to end and notes when each callback fires, in seconds from
// the first frame. It leaves the renderer with no callbacks set.
Played play(IslandRenderer &renderer, bool reducedMotion, double until = 4) {
    Played out;
    // The clock starts at 100, not 0, so the timings hold only if the renderer measures from the
    // moment the reveal began.
    double clock = 100;
    renderer.onLanded = [&] {
        out.landedAt << clock - 100;
        // The sparks are copied at the landing because the reveal that holds them is gone once it
        // is done. In that case `reveal()` returns null, hence the check.
        if (renderer.reveal()) out.sparks = renderer.reveal()->sparks;
    };
    renderer.onRevealDone = [&] { out.doneAt << clock - 100; };
    IslandRenderer::Frame frame;
    frame.reducedMotion = reducedMotion;
    // The request is made before any frame carries the new clock. The reveal starts with the first
    // frame painted after it, at time 0 of this record.
    EXPECT_TRUE(renderer.requestGoal());
    // Adding 0.05 repeatedly gathers rounding error, so the small margin keeps the last frame, at
    // exactly `until`, from being lost.
    for (; clock <= 100 + until + 1e-9; clock += 0.05) {
        frame.revealClock = clock;
        islandFrame(renderer, kSmall, frame);
    }
    // Both callbacks refer to locals of this function, so they must be cleared before it returns
    // or a later frame would write through dead references.
    renderer.onLanded = nullptr;
    renderer.onRevealDone = nullptr;
    return out;
}

TEST_F(IslandRendererTest, ARevealLandsOnceWithSeededSparksAndEndsOnTime) {
    auto renderer = islandRenderer(IslandLook::night(), 12);
    islandFrame(*renderer, kSmall, {});
    const Played full = play(*renderer, false);
    ASSERT_EQ(full.landedAt.size(), 1);
    // Callbacks fire only while a frame is painted, so a time can be up to one 50 ms step late.
    // The extra millisecond absorbs rounding.
    EXPECT_NEAR(full.landedAt[0], 1.95, 0.051);
    EXPECT_EQ(full.sparks.size(), 16);
    ASSERT_EQ(full.doneAt.size(), 1);
    // The reveal runs on for 1.5 s after the landing, from 1.95 to 3.45.
    EXPECT_NEAR(full.doneAt[0], 3.45, 0.051);
    EXPECT_EQ(renderer->parts(), 13);
    EXPECT_EQ(renderer->reveal(), nullptr);

    // The same part again: the same sparks.
    renderer->setParts(12);
    // The part count was set back to 12, so part 13 is revealed a second time. Its sparks must
    // depend on the part and not on a running random state.
    const Played again = play(*renderer, false);
    // The sizes are asserted, not just expected, because the loop indexes both lists.
    ASSERT_EQ(again.sparks.size(), full.sparks.size());
    for (int i = 0; i < again.sparks.size(); ++i) {
        EXPECT_DOUBLE_EQ(again.sparks[i].a, full.sparks[i].a);
        EXPECT_DOUBLE_EQ(again.sparks[i].v, full.sparks[i].v);
        EXPECT_DOUBLE_EQ(again.sparks[i].life, full.sparks[i].life);
    }

    renderer->setParts(12);
    // With reduced motion the part lands on the very first frame, without sparks, and the reveal
    // is done after 0.6 s, so one second of play is enough.
    const Played quiet = play(*renderer, true, 1);
    ASSERT_EQ(quiet.landedAt.size(), 1);
    EXPECT_NEAR(quiet.landedAt[0], 0, 0.001);
    EXPECT_TRUE(quiet.sparks.isEmpty());
    ASSERT_EQ(quiet.doneAt.size(), 1);
    EXPECT_NEAR(quiet.doneAt[0], 0.6, 0.051);
}

TEST_F(IslandRendererTest, ARevealIsRefusedAtTheEndAndCutShortByAScaleChangeOrAJump) {
    // At 300 parts: refused, and done within the same frame.
    auto full = islandRenderer(IslandLook::night(), 300);
    islandFrame(*full, kSmall, {});
    int done = 0, landed = 0;
    full->onRevealDone = [&] { ++done; };
    full->onLanded = [&] { ++landed; };
    full->requestGoal();
    islandFrame(*full, kSmall, {});
    // The done callback still fires for a refused request, so whoever waits for the end gets it,
    // while nothing is reported as landed. The request is used up too, and won't be tried again on
    // the next frame.
    EXPECT_EQ(done, 1);
    EXPECT_EQ(landed, 0);
    EXPECT_FALSE(full->goalRequested());
    EXPECT_EQ(full->parts(), 300);

    // A new pixel scale mid-flight: landed, then done, at once.
    auto renderer = islandRenderer(IslandLook::night(), 40);
    QList<QString> calls;
    renderer->onLanded = [&] { calls << QStringLiteral("landed"); };
    renderer->onRevealDone = [&] { calls << QStringLiteral("done"); };
    IslandRenderer::Frame frame;
    frame.revealClock = 10;
    islandFrame(*renderer, kSmall, frame);
    renderer->requestGoal();
    // This frame starts the reveal at clock 10. The next, at 11, is one second in and well before
    // the landing at 1.95 s, so the part is still in flight.
    islandFrame(*renderer, kSmall, frame);
    frame.revealClock = 11;
    islandFrame(*renderer, kSmall, frame);
    ASSERT_NE(renderer->reveal(), nullptr);
    EXPECT_TRUE(calls.isEmpty());
    // Going from 192 to 384 pixels wide doubles the pixel scale from 0.1 to 0.2, with the reveal
    // clock unchanged, so the ending below comes from the scale and not from time.
    islandFrame(*renderer, QSize(384, 216), frame);
    // The order matters: landed comes before done, as in a reveal that runs its full course. The
    // part counts as placed, so 40 becomes 41.
    EXPECT_EQ(calls, (QList<QString>{QStringLiteral("landed"), QStringLiteral("done")}));
    EXPECT_EQ(renderer->reveal(), nullptr);
    EXPECT_EQ(renderer->parts(), 41);

    // The parts setter drops a reveal without a word.
    calls.clear();
    renderer->requestGoal();
    islandFrame(*renderer, QSize(384, 216), frame);
    ASSERT_NE(renderer->reveal(), nullptr);
    renderer->setParts(20);
    EXPECT_EQ(renderer->reveal(), nullptr);
    EXPECT_EQ(renderer->parts(), 20);
    // One more frame is painted after the drop, so a callback that had merely been put off would
    // show up in `calls`.
    islandFrame(*renderer, QSize(384, 216), frame);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(IslandRendererTest, ANewPartRecordsOnlyThePicturesItChanges) {
    // Islet B's own index is needed so that the decoration case below looks only at parts that
    // come after it.
    const int isletB = firstPart(QStringLiteral("islet"), 0,
                                 [](const IslandPart &p) { return p.s(QStringLiteral("id")) == QStringLiteral("B"); });
    ASSERT_GE(isletB, 0);
    // `island`, `a` and `b` are how many new recordings of the island, islet A and islet B the
    // added part should cause.
    struct Case {
        QString kind;
        int island, a, b;
        std::function<bool(const IslandPart &)> also;
        int from = 0;
    };
    const QList<Case> cases{
        {QStringLiteral("firefly"), 0, 0, 0, {}},
        {QStringLiteral("star"), 0, 0, 0, {}},
        {QStringLiteral("flower"), 1, 0, 0, {}},
        {QStringLiteral("isletdeco"), 0, 0, 1,
         [](const IslandPart &p) { return p.s(QStringLiteral("id")) == QStringLiteral("B"); }, isletB + 1},
    };
    for (const Case &c : cases) {
        const int index = firstPart(c.kind, c.from, c.also);
        ASSERT_GE(index, 0) << c.kind.toStdString();
        // With `index` parts the renderer stops just short of the part under test, so
        // `setParts(index + 1)` adds that part and nothing else.
        auto renderer = islandRenderer(IslandLook::night(), index);
        islandFrame(*renderer, kSmall, {});
        // This is a copy, so the recordings counted by `setParts` below can't change it.
        const IslandRenderer::Recordings before = renderer->recordings();
        renderer->setParts(index + 1);
        // No frame is painted between `setParts` and this reading, so the recordings are made, and
        // counted, in the setter itself.
        const IslandRenderer::Recordings &after = renderer->recordings();
        EXPECT_EQ(after.island - before.island, c.island) << c.kind.toStdString();
        EXPECT_EQ(after.islets.value("A") - before.islets.value("A"), c.a) << c.kind.toStdString();
        EXPECT_EQ(after.islets.value("B") - before.islets.value("B"), c.b) << c.kind.toStdString();
    }

    // A new scale records every picture again, and the old ones go.
    auto renderer = islandRenderer(IslandLook::night(), 299);
    islandFrame(*renderer, kSmall, {});
    const IslandRenderer::Recordings before = renderer->recordings();
    // A weak pointer watches the old island layer without keeping it alive. It expires only when
    // the renderer, and everyone else, has let the layer go.
    std::weak_ptr<const IslandLayer> oldIsland = renderer->caches()->island;
    islandFrame(*renderer, QSize(384, 216), {});
    EXPECT_EQ(renderer->recordings().island, before.island + 1);
    EXPECT_EQ(renderer->recordings().islets.value("A"), before.islets.value("A") + 1);
    EXPECT_EQ(renderer->recordings().islets.value("B"), before.islets.value("B") + 1);
    EXPECT_TRUE(oldIsland.expired());
}

TEST_F(IslandRendererTest, AMalformedAssetDrawsNothingAndIsLoggedOnce) {
    // The JSON is parsed afresh here, so the damage stays out of the data that islandShippedData
    // shares with the other tests.
    nlohmann::ordered_json doc = islandShippedJson();
    for (auto &part : doc["parts"])
        if (part["k"] == "flower") part["v"] = "flora999";
    auto broken =
        islandRenderer(IslandLook::night(), 300, std::make_shared<const IslandData>(IslandData::fromJson(doc)));
    QImage blank(kSmall, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    int said = 0;
    // Qt takes the message handler as a plain function pointer, so the lambda below can't capture
    // anything. It reaches the counter through this static pointer instead.
    static int *sink = nullptr;
    sink = &said;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
            if (m.startsWith(QStringLiteral("[Island]"))) ++*sink;
        });
    // Three paints on one renderer show that the failure is remembered: each leaves its picture
    // blank without throwing, and the log still gets a single line.
    for (int i = 0; i < 3; ++i) {
        QImage frame = blank;
        QPainter p(&frame);
        IslandRenderer::Frame f;
        f.size = QSizeF(kSmall);
        EXPECT_NO_THROW(broken->paint(p, f));
        // Painting is ended before the picture is read, so the comparison doesn't run while a
        // painter is still active on it.
        p.end();
        EXPECT_EQ(frame, blank);
    }
    // The old handler goes back before `said` leaves scope, since a later message would otherwise
    // be counted through a dangling pointer.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(broken->failed());
    EXPECT_EQ(said, 1);
}

TEST_F(IslandRendererTest, DrawingRulesAtTheirEdges) {
    EXPECT_NEAR(IslandRenderer::greening(10), 0.23, 1e-12);
    EXPECT_DOUBLE_EQ(IslandRenderer::greening(21), 1);
    struct Stones {
        int parts, full, stones;
    };
    // No parts means no stones, one part of eight already gives 4, and a count past the full
    // number is held at 22.
    for (const Stones &c : {Stones{1, 8, 4}, Stones{8, 8, 22}, Stones{9, 8, 22}, Stones{0, 8, 0}})
        EXPECT_EQ(IslandRenderer::pathStoneCount(c.parts, c.full), c.stones) << c.parts;
    // Seven planks is the least a bridge gets, even at length 0, and the count is still 7 at 56.
    for (const double length : {0.0, 20.0, 49.0, 56.0})
        EXPECT_EQ(IslandRenderer::bridgePlankCount(length), 7) << length;
    EXPECT_EQ(IslandRenderer::bridgePlankCount(140), 19);
    struct Motes {
        int parts, motes;
    };
    // The first mote comes with part 69, and the count stays at 24 from part 276 on.
    for (const Motes &c : {Motes{68, 0}, Motes{69, 1}, Motes{276, 24}, Motes{300, 24}})
        EXPECT_EQ(IslandRenderer::moteCount(c.parts), c.motes) << c.parts;
    // The flock: 16 s of every 41 s, never more than nine birds, the same slot
    // crossing the same way.
    for (const double t : {0.0, 8.0, 16.0, 41.0, 57.0}) EXPECT_TRUE(IslandRenderer::flockPose(12, t).shown) << t;
    // The window repeats: 57 is 16 s into the second slot and still shown, while 57.5 is 16.5 s in
    // and hidden, just as 16.5 is in the first.
    for (const double t : {16.5, 30.0, 40.9, 57.5}) EXPECT_FALSE(IslandRenderer::flockPose(12, t).shown) << t;
    EXPECT_EQ(IslandRenderer::flockPose(12, 3).birds, 9);
    EXPECT_EQ(IslandRenderer::flockPose(4, 3).birds, 4);
    EXPECT_FALSE(IslandRenderer::flockPose(0, 3).shown);
    // Times 3 and 10 fall in the same 41 s slot, so the direction must not flip while the birds
    // are crossing.
    EXPECT_EQ(IslandRenderer::flockPose(5, 3).leftToRight, IslandRenderer::flockPose(5, 10).leftToRight);
    struct Fall {
        double top, bottom, opacity;
        bool drawn;
    };
    // A fall must be at least 20 high: 100 to 119.9 is left out and 100 to 120 is drawn. One at
    // opacity 0 is left out however tall it is.
    for (const Fall &c : {Fall{100, 119.9, 1, false}, Fall{100, 120, 1, true}, Fall{100, 300, 0, false}})
        EXPECT_EQ(IslandRenderer::fallShows(FallPlace{QStringLiteral("F1"), 0, c.top, 10, c.bottom}, c.opacity),
                  c.drawn)
            << c.bottom << " " << c.opacity;
    EXPECT_TRUE(IslandRenderer::starHasSpikes(0.83));
    EXPECT_FALSE(IslandRenderer::starHasSpikes(0.82));
    // Moon level 0: no moon picture recorded or drawn.
    auto renderer = islandRenderer(IslandLook::night(), 0);
    islandFrame(*renderer, kSmall, {});
    EXPECT_EQ(renderer->recordings().moons, 0);
    auto lit = islandRenderer(IslandLook::night(), 300);
    islandFrame(*lit, kSmall, {});
    EXPECT_EQ(lit->recordings().moons, 1);
}

TEST_F(IslandRendererTest, PathPiecesFollowTheirCurves) {
    // Dashes of 5 with gaps of 17 along a 100-unit line: pieces by length.
    QPainterPath line(QPointF(0, 0));
    line.lineTo(100, 0);
    const QPainterPath dashes = IslandRenderer::dashed(line, 5, 17, 0);
    int pieces = 0;
    // `isMoveTo()` adds 1 for each element that opens a new piece, so this counts pieces, not
    // points.
    for (int i = 0; i < dashes.elementCount(); ++i) pieces += dashes.elementAt(i).isMoveTo();
    EXPECT_EQ(pieces, 5);  // at 0, 22, 44, 66, 88
    const QPainterPath shifted = IslandRenderer::dashed(line, 5, 17, 3);
    // A piece cut at the start: 0 to 2, then the next from 19.
    EXPECT_NEAR(shifted.elementAt(0).x, 0, 1e-9);
    // The first piece takes elements 0 to 2, so its end is at index 2 and index 3 has to open the
    // next piece.
    EXPECT_NEAR(shifted.elementAt(2).x, 2, 1e-6);
    ASSERT_TRUE(shifted.elementAt(3).isMoveTo());
    EXPECT_NEAR(shifted.elementAt(3).x, 19, 1e-6);
    // On a curve the pieces start and end at their lengths along it (here
    // measured on 20000 chords per curve; Qt's own measure runs 0.04 %
    // long on this one), and the cut is the same when the path is measured
    // once and reused.
    QPainterPath curve(QPointF(0, 0));
    curve.cubicTo(40, -60, 90, 80, 160, 10);
    curve.cubicTo(200, -30, 230, 40, 260, 0);
    QList<QPointF> dense{QPointF(0, 0)};
    QList<double> run{0};
    // Element 0 is the starting point and each cubic then takes three elements, two controls and
    // an end, so the loop steps by 3 from 1. The last dense point doubles as the start of the next
    // curve.
    for (int e = 1; e + 2 < curve.elementCount(); e += 3) {
        const QPointF p0 = dense.last(), p1 = curve.elementAt(e), p2 = curve.elementAt(e + 1),
                      p3 = curve.elementAt(e + 2);
        for (int k = 1; k <= 20000; ++k) {
            const double u = k / 20000.0, v = 1 - u;
            dense << p0 * (v * v * v) + p1 * (3 * v * v * u) + p2 * (3 * v * u * u) + p3 * (u * u * u);
            // `run` grows in step with `dense`: entry i is the length travelled up to point i.
            run << run.last() + QLineF(dense[dense.size() - 2], dense.last()).length();
        }
    }
    const double L = run.last();
    auto at = [&](double d) {
        // The index is clamped to at least 1 because `j - 1` is read below. For d = 0 the search
        // alone would return 0.
        const qsizetype j =
            std::clamp<qsizetype>(std::lower_bound(run.begin(), run.end(), d) - run.begin(), 1, run.size() - 1);
        const double f = (d - run[j - 1]) / (run[j] - run[j - 1]);
        return dense[j - 1] + (dense[j] - dense[j - 1]) * f;
    };
    const IslandPathRuler ruler(curve);
    auto near = [](QPointF a, const QPainterPath::Element &e) { return QLineF(a, QPointF(e.x, e.y)).length() < 0.01; };
    // The phases cover a cut at a dash's start, one inside a gap and a negative one. The same
    // ruler serves all three, so it must not carry anything over from one call to the next.
    for (const double phase : {0.0, 7.5, -40.25}) {
        const QPainterPath pieces = ruler.dashed(5, 17, phase);
        EXPECT_EQ(pieces, IslandRenderer::dashed(curve, 5, 17, phase));
        QList<int> starts;
        for (int i = 0; i < pieces.elementCount(); ++i)
            if (pieces.elementAt(i).isMoveTo()) starts << i;
        // The total count is added as an end marker, so `starts[k + 1] - 1` is the last element of
        // piece k, even for the final piece.
        starts << pieces.elementCount();
        // `fmod` keeps the sign, so a negative phase is lifted into 0 to 22: -40.25 gives -18.25,
        // then 3.75. The first dash has 1.25 left to run.
        double ph = std::fmod(phase, 22);
        if (ph < 0) ph += 22;
        int k = 0;
        for (double d = -ph; d < L; d += 22) {
            const double from = std::max(0.0, d), to = std::min(d + 5, L);
            // A dash that ends before the path begins yields no piece. At phase 7.5 the first
            // would run from -7.5 to -2.5 and is skipped.
            if (to <= from) continue;
            ASSERT_LT(k + 1, starts.size()) << phase;
            EXPECT_TRUE(near(at(from), pieces.elementAt(starts[k]))) << phase << " " << k;
            EXPECT_TRUE(near(at(to), pieces.elementAt(starts[k + 1] - 1))) << phase << " " << k;
            ++k;
        }
        // `starts` holds one entry more than there are pieces, so this also catches pieces nobody
        // expected.
        EXPECT_EQ(k, starts.size() - 1) << phase;
    }
    // The smooth path passes through every point.
    const QList<QPointF> points{{0, 0}, {10, 5}, {20, -5}, {30, 0}};
    const QPainterPath smooth = IslandRenderer::smoothPath(points);
    EXPECT_EQ(smooth.elementAt(0).x, 0);
    EXPECT_EQ(smooth.currentPosition(), QPointF(30, 0));
    // The standard curve's ends and middle.
    EXPECT_DOUBLE_EQ(easeInOutStandard(0), 0);
    EXPECT_NEAR(easeInOutStandard(0.5), 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(easeInOutStandard(1), 1);
    // A NaN input must come out as 0, so that it can't spread into whatever is drawn from the
    // result.
    EXPECT_DOUBLE_EQ(easeInOutStandard(std::nan("")), 0);
    // Together these two tell the curve from a straight line: behind it early on, ahead of it near
    // the end.
    EXPECT_LT(easeInOutStandard(0.2), 0.2);
    EXPECT_GT(easeInOutStandard(0.8), 0.8);
}

}  // namespace
}  // namespace quillory::test
