// The themes' subject videos: which themes try one, the still shown meanwhile,
// and playing only while more than half of the host shows and the user is
// active. The clip is a small MJPEG AVI written by the test itself.
#include "features/decks/ui/theme_video_player.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/media.h"
#include "features/decks/ui/theme_asset_image.h"
#include "support/app_test.h"
#include "ui/visibility_detector.h"
#include "utils/app_dirs.h"
#include "utils/idle_gate.h"

namespace quillory::test {
namespace {

// Appends the value with its lowest byte first, the byte order of RIFF files: 40 becomes 28 00 00
// 00 in hex.
void put32(QByteArray &out, quint32 v) {
    for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
}
void put16(QByteArray &out, quint16 v) {
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}
// A RIFF chunk: four letters, the body's size, the body. An odd body gets a zero byte behind it
// that the size leaves out, so 5 bytes are stored as 6 with a size of 5.
QByteArray chunk(const char *id, const QByteArray &body) {
    QByteArray out(id, 4);
    put32(out, quint32(body.size()));
    out += body;
    if (body.size() % 2) out.append('\0');
    return out;
}
// A list is a chunk whose body starts with a four-letter type, so those four bytes count towards
// its size.
QByteArray list(const char *type, const QByteArray &body) {
    return chunk("LIST", QByteArray(type, 4) + body);
}

// `frames` JPEG frames of 64 × 48 at 10 per second in an AVI file.
QByteArray mjpegClip(int frames) {
    const int w = 64, h = 48;
    QList<QByteArray> jpegs;
    for (int i = 0; i < frames; ++i) {
        QImage frame(w, h, QImage::Format_RGB32);
        // The hue moves 40 degrees per frame and repeats after nine; the strong saturation lets a
        // test tell a frame from a black canvas.
        frame.fill(QColor::fromHsv((i * 40) % 360, 200, 220));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        frame.save(&buffer, "JPEG", 80);
        jpegs << buffer.data();
    }
    QByteArray avih;
    // The main AVI header: 100000 microseconds per frame make 10 per second, 0x10 announces the
    // index at the end, and the lone 1 is the number of streams. The order of the values is fixed
    // by the format.
    for (quint32 v : {100000u, 0u, 0u, 0x10u, quint32(frames), 0u, 1u, 0u, quint32(w), quint32(h), 0u, 0u, 0u, 0u})
        put32(avih, v);
    QByteArray strh("vidsMJPG", 8);
    // The stream's rate is 10 over a scale of 1, which has to agree with the frame time in the
    // main header.
    for (quint32 v : {0u, 0u, 0u, 1u, 10u, 0u, quint32(frames), 0u, quint32(-1), 0u}) put32(strh, v);
    put16(strh, 0), put16(strh, 0), put16(strh, quint16(w)), put16(strh, quint16(h));
    QByteArray strf;
    // A bitmap header that begins with its own size: the fields written from here to the four
    // zeros add up to 40 bytes.
    put32(strf, 40), put32(strf, quint32(w)), put32(strf, quint32(h));
    put16(strf, 1), put16(strf, 24);
    strf += QByteArray("MJPG", 4);
    put32(strf, quint32(w * h * 3));
    for (int i = 0; i < 4; ++i) put32(strf, 0);
    const QByteArray hdrl = list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));
    QByteArray movi, idx;
    for (const QByteArray &jpeg : jpegs) {
        idx += QByteArray("00dc", 4);
        put32(idx, 0x10);
        // Offsets count from the word "movi", so the first frame is at 4. After a frame of 1001
        // bytes the next is at 4 + 8 + 1001 + 1 = 1014. The entry has to be written before the
        // frame is appended, as it uses the size so far.
        put32(idx, quint32(4 + movi.size()));
        put32(idx, quint32(jpeg.size()));
        movi += chunk("00dc", jpeg);
    }
    return chunk("RIFF", QByteArray("AVI ", 4) + hdrl + list("movi", movi) + chunk("idx1", idx));
}

class ThemeVideoPlayerTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        host.resize(200, 150);
        host.show();
        // Marks the user as active before a test starts.
        gate.poke();
    }
    // Writes a clip of 20 frames, two seconds, to the place where the theme's file is looked up.
    // The name ends in .mp4 but the bytes are AVI, so playing it relies on the content. A failed
    // ASSERT leaves just this helper, not the calling test.
    void putClip(const QString &theme, const QString &file) {
        const QString path = ThemeAssetImage::themeFile(theme, file);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(mjpegClip(20));
    }
    QWidget host;
    // So short that idling comes quickly in a test; a longer wait that needs an active user has to
    // keep poking.
    IdleGate gate{std::chrono::milliseconds(30)};
};

TEST_F(ThemeVideoPlayerTest, OnlyFantasyAndAnimeTryAVideoAndTheStillShowsMeanwhile) {
    struct Case {
        const char *theme;
        bool clip;
        bool controller;
        const char *stillTheme;
    };
    // Papercraft and default have a clip on disk and still get no controller, so the theme decides
    // there; fantasy has no clip and gets none either.
    for (const Case &c : {Case{"papercraft", true, false, "default"}, Case{"default", true, false, "default"},
                          Case{"fantasy", false, false, "fantasy"}, Case{"anime", true, true, "anime"}}) {
        SCOPED_TRACE(c.theme);
        if (c.clip) putClip(c.theme, "math.mp4");
        ThemeVideoPlayer video(&host, gate);
        video.setSource(c.theme, "math.mp4");
        EXPECT_FALSE(video.isInitialized());
        // The controller comes once the media module is in.
        if (c.controller) {
            EXPECT_TRUE(waitUntil([&] { return video.hasController(); }));
        } else {
            // Waits until the media module is in, as before that a missing controller would prove
            // nothing.
            await(Media::load());
            settleStartedWork();
            EXPECT_FALSE(video.hasController());
        }
        EXPECT_EQ(video.stillTheme(), c.stillTheme);
        EXPECT_EQ(video.stillFile(), "math.box.png");
        // The still is what paints until a frame comes: the drawn math picture, not the grey box.
        QImage canvas(200, 150, QImage::Format_ARGB32);
        // Black beforehand, so any other colour in the middle must come from the still.
        canvas.fill(Qt::black);
        QPainter p(&canvas);
        video.paint(p, QRectF(0, 0, 200, 150));
        p.end();
        EXPECT_NE(canvas.pixelColor(100, 75), QColor(Qt::black));
    }
}

TEST_F(ThemeVideoPlayerTest, PlaysWhileMostlyShownAndTheUserIsActive) {
    putClip("fantasy", "math.mp4");
    QScrollArea area;
    area.resize(220, 150);
    auto *content = new QWidget;
    // Taller than the view, so that the card at its top can be scrolled out step by step.
    content->setFixedSize(200, 600);
    auto *card = new QWidget(content);
    card->setGeometry(0, 0, 200, 150);
    area.setWidget(content);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.show();

    ThemeVideoPlayer video(card, gate);
    // Waits with the user active all along.
    auto whileActive = [&](const std::function<bool()> &done) {
        return waitUntil(
            [&] {
                // Poked at every poll, since the gate would otherwise go idle during the wait and
                // pause the video.
                gate.poke();
                return done();
            },
            std::chrono::seconds(20));
    };
    int changes = 0;
    QObject::connect(&video, &ThemeVideoPlayer::stateChanged, [&] { ++changes; });
    video.setSource("fantasy", "math.mp4");
    ASSERT_TRUE(whileActive([&] { return video.isInitialized() && video.isPlaying() && video.hasFrame(); }));
    // The frame covers the whole box; the still would leave its corners clear.
    QImage canvas(200, 150, QImage::Format_ARGB32);
    canvas.fill(Qt::black);
    QPainter p(&canvas);
    video.paint(p, QRectF(0, 0, 200, 150));
    p.end();
    // Black has saturation 0 and the clip's colours about 200, so a value above 100 shows that the
    // frame reaches the corner.
    EXPECT_GT(canvas.pixelColor(3, 3).saturation(), 100);

    // The same inputs keep the running video.
    const int before = changes;
    video.setSource("fantasy", "math.mp4");
    EXPECT_EQ(changes, before);
    EXPECT_TRUE(video.isPlaying());

    // Exactly half shown pauses; a little more plays again.
    area.verticalScrollBar()->setValue(75);
    // 75 of the card's 150 px are left, exactly 0.5, which is not more than half.
    ASSERT_TRUE(whileActive([&] { return !video.isShownEnough(); }));
    EXPECT_FALSE(video.isPlaying());
    // 76 of 150 px show, about 0.507.
    area.verticalScrollBar()->setValue(74);
    ASSERT_TRUE(whileActive([&] { return video.isPlaying(); }));

    // The user goes idle, then comes back.
    ASSERT_TRUE(waitUntil([&] { return !gate.active(); }));
    // The wait above did not poke, so the pause comes from idling alone; the card is still shown
    // enough.
    EXPECT_FALSE(video.isPlaying());
    ASSERT_TRUE(whileActive([&] { return video.isPlaying(); }));
}

TEST(VisibilityDetector, FractionInsideClippingAncestors) {
    QWidget window;
    window.resize(300, 200);
    auto *clip = new QWidget(&window);
    clip->setGeometry(0, 0, 300, 100);
    auto *child = new QWidget(clip);
    // The child spans 50 to 150 vertically and its parent ends at 100, so half is cut off although
    // the window itself is tall enough.
    child->setGeometry(0, 50, 100, 100);
    window.show();
    EXPECT_DOUBLE_EQ(VisibilityDetector::visibleFraction(child), 0.5);
    child->move(0, 0);
    EXPECT_DOUBLE_EQ(VisibilityDetector::visibleFraction(child), 1.0);
    child->move(0, 100);
    EXPECT_DOUBLE_EQ(VisibilityDetector::visibleFraction(child), 0.0);
    // 250 to 350 in a width of 300: the right half is cut off.
    child->move(250, 0);
    EXPECT_DOUBLE_EQ(VisibilityDetector::visibleFraction(child), 0.5);
    // The position would still give 0.5, but a hidden widget counts as not visible at all.
    child->hide();
    EXPECT_DOUBLE_EQ(VisibilityDetector::visibleFraction(child), 0.0);
}

}  // namespace
}  // namespace quillory::test
