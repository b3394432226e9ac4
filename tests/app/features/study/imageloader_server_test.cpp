// Card pictures through the image proxy of the stand-in service: shared
// loads, the disk cache across restarts, base64 replies, failures that give
// nothing and write nothing, the memory bounds, and the wipe's clears.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "core/imageloader.service.h"
#include "faults.h"
#include "features/study/card_image_cache.h"
#include "features/study/ui/stable_image_widget.h"
#include "seed.h"
#include "services/api.service.h"
#include "services/session_cleanup.service.h"
#include "support/manual_clock.h"
#include "utils/app_dirs.h"

namespace quillory::test {
namespace {

// The buffer writes straight into the byte array, which therefore has to outlive it.
QByteArray pngOf(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(20, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class ImageLoaderServerTest : public AppServerTest {
protected:
    // Turns on the request log, the source from which the tests count how often the proxy was
    // really asked.
    void adjust(qserver::ServerOptions &options) override { options.requestLogFile = requestLogPath(); }
    void SetUp() override {
        AppServerTest::SetUp();
        nlohmann::json decks = nlohmann::json::array(
            {{{"box_ugid", "d1"}, {"box_title", "Birds"}}, {{"box_ugid", "d2"}, {"box_title", "Trees"}}});
        // Both decks belong to the same account, so a load of a d1 picture through d2 fails
        // because of the deck and not because of the user.
        qserver::applySeed(server->services(),
                           {{"accounts", nlohmann::json::array({{{"email", "ada@example.com"}, {"decks", decks}}})}});
        who = signInWithGoogle("ada@example.com");
        // The sign-in above was made by the test's own HTTP client. Its token and device id are
        // copied into ApiService so that the app's requests run as the same user.
        ApiService::setToken(QString::fromStdString(who.token));
        ApiService::setDeviceId(QString::fromStdString(who.deviceId));
        picture = pngOf(12, 8);
        reference = upload("d1", picture);
    }
    // Returns the reference under which the service stored the picture, taken from the message
    // field of the reply. The deck is part of the address, which binds the reference to it.
    std::string upload(const std::string &deck, const QByteArray &bytes) {
        const httplib::MultipartFormDataItems items = {{"file", bytes.toStdString(), "p.png", "image/png"}};
        auto res = client->Post("/v1/card/upload-image/" + deck, credentials(who), items);
        EXPECT_TRUE(res && res->status == 200);
        return json(res)["message"];
    }
    // The argument is a log size taken before the action under test, so requests made earlier do
    // not count. Requests to other paths, such as uploads, are skipped by the prefix.
    int proxyRequestsSince(size_t from) const {
        int n = 0;
        for (const QString &line : requestsSince(from))
            if (line.startsWith(QLatin1String("GET /v1/card/image-proxy/"))) ++n;
        return n;
    }
    ImageLoaderService &loader() { return _env.context().imageLoader(); }
    QString imagesDir() const { return QDir(app_dirs::documents()).filePath(QStringLiteral("images")); }
    // Gives 0 when the folder does not exist yet, since the listing of a missing folder is empty.
    int filesOnDisk() const { return int(QDir(imagesDir()).entryList(QDir::Files).size()); }

    qserver::test::SignedIn who;
    QByteArray picture;
    std::string reference;
};

TEST_F(ImageLoaderServerTest, ConcurrentLoadsShareOneRequestAndARestartReadsTheDisk) {
    const QString ref = QString::fromStdString(reference);
    const size_t from = logSize();
    QByteArray first, second;
    // QCoro tasks start running when they are called, so both loads are under way before the first
    // co_await. That makes it possible to see one shared request in flight here.
    auto both = [&]() -> QCoro::Task<void> {
        auto a = loader().loadImage(ref, "d1");
        auto b = loader().loadImage(ref, "d1");
        EXPECT_EQ(loader().inflightCount(), 1);
        first = co_await std::move(a);
        second = co_await std::move(b);
    };
    await(both());
    EXPECT_EQ(first, picture);
    EXPECT_EQ(second, picture);
    EXPECT_EQ(proxyRequestsSince(from), 1);
    EXPECT_EQ(loader().inflightCount(), 0);
    EXPECT_TRUE(QFile::exists(loader().localImagePath(ref, "d1")));

    // A new loader (the next start of the app) over the same folder.
    ImageLoaderService restarted(_env.clock(), _env.context().preferences(), *_env.context().network(), imagesDir());
    // The fresh loader has nothing in memory, so getting the picture without another proxy request
    // proves that it came from disk.
    EXPECT_EQ(await(restarted.loadImage(ref, "d1")), picture);
    EXPECT_EQ(proxyRequestsSince(from), 1);
    // An empty file (a write cut short) is a miss, fetched again.
    QFile::resize(loader().localImagePath(ref, "d1"), 0);
    // A third loader is needed, because the earlier ones still hold the picture in memory and
    // would not look at the emptied file.
    ImageLoaderService again(_env.clock(), _env.context().preferences(), *_env.context().network(), imagesDir());
    EXPECT_EQ(await(again.loadImage(ref, "d1")), picture);
    EXPECT_EQ(proxyRequestsSince(from), 2);
}

TEST_F(ImageLoaderServerTest, Base64RepliesAreDecoded) {
    // The server runs inside the test process, so its options can be changed between requests.
    server->services().options.imageProxyBase64 = true;
    const size_t from = logSize();
    EXPECT_EQ(await(loader().loadImage(QString::fromStdString(reference), "d1")), picture);
    EXPECT_EQ(proxyRequestsSince(from), 1);
    EXPECT_EQ(filesOnDisk(), 1);
}

TEST_F(ImageLoaderServerTest, FailuresGiveNothingWriteNothingAndAreNotCached) {
    const QString ref = QString::fromStdString(reference);
    // Another deck's reference and an unknown one: 404.
    EXPECT_TRUE(await(loader().loadImage(ref, "d2")).isEmpty());
    EXPECT_TRUE(await(loader().loadImage("unknown", "d1")).isEmpty());
    // From here the valid reference is answered with a 500, which shows that a server error is
    // treated like the 404s above: empty bytes, no file and no memory entry.
    server->services().faults.set({*qserver::parseFaultRule("GET /v1/card/image-proxy/* 500")});
    EXPECT_TRUE(await(loader().loadImage(ref, "d1")).isEmpty());
    EXPECT_EQ(filesOnDisk(), 0);
    EXPECT_EQ(loader().memoryCount(), 0);

    // No reply within 20 s.
    server->services().faults.set({*qserver::parseFaultRule("GET /v1/card/image-proxy/* hang")});
    bool done = false;
    // Starts non-empty so that the later check for emptiness proves that the load returned and
    // assigned its result.
    QByteArray late = "unset";
    // The lambda is kept in a named variable because the coroutine uses its captures after
    // suspending; a temporary would be gone by then.
    auto run = [&]() -> QCoro::Task<void> {
        late = co_await loader().loadImage(ref, "d1");
        done = true;
    };
    auto task = run();
    // The timeout must be registered before the clock moves. A timer started after the advance
    // would count its 20 seconds from the later time.
    ASSERT_TRUE(waitUntil([&] { return _env.clock().pendingTimers() > 0; }));
    _env.clock().advance(19'000);
    // Lets resumed work run, so that "not done" at 19 s means still waiting and not merely not yet
    // scheduled. One more second then reaches exactly 20 s.
    settleStartedWork();
    EXPECT_FALSE(done);
    _env.clock().advance(1'000);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(late.isEmpty());
    EXPECT_EQ(filesOnDisk(), 0);

    // Nothing was kept: the next request asks again and succeeds.
    server->services().faults.set({});
    EXPECT_EQ(await(loader().loadImage(ref, "d1")), picture);
}

TEST_F(ImageLoaderServerTest, DiskNamesCannotCollideOrLeaveTheFolder) {
    // Joined with a plain underscore, the first two pairs would both become "a_b_c". The others
    // could leave the folder or name a subfolder, so they get an empty name, which stands for "not
    // cached on disk".
    const struct {
        const char *reference, *deck;
        bool cached;
    } cases[] = {
        {"a_b", "c", true}, {"a", "b_c", true},   {"../x", "d1", false},
        {"x", "..", false}, {"a/b", "d1", false}, {"ok", "d/1", false},
    };
    QSet<QString> names;
    for (const auto &c : cases) {
        const QString name = ImageLoaderService::localFileName(c.reference, c.deck);
        EXPECT_EQ(!name.isEmpty(), c.cached) << c.reference << " " << c.deck;
        if (!name.isEmpty()) {
            EXPECT_FALSE(name.contains('/'));
            names.insert(name);
        }
    }
    EXPECT_EQ(names.size(), 2);  // "a_b"+"c" and "a"+"b_c" are two files
    EXPECT_TRUE(ImageLoaderService::localFileName(QString(300, 'r'), "d1").isEmpty());  // over 255 bytes
}

TEST_F(ImageLoaderServerTest, MemoryKeepsTheLast150AndTheSessionCacheTheSame) {
    // Pictures on disk only: every load fills memory without the service.
    QDir().mkpath(imagesDir());
    for (int i = 0; i < 151; ++i) {
        QFile file(loader().localImagePath(QStringLiteral("r%1").arg(i), "d1"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("bytes-") + QByteArray::number(i));
    }
    // Fills memory to its limit with r0 to r149. Loading r0 again then leaves r1 as the least
    // recently used entry, so r150 pushes out r1 and r0 stays.
    for (int i = 0; i < 150; ++i) await(loader().loadImage(QStringLiteral("r%1").arg(i), "d1"));
    await(loader().loadImage("r0", "d1"));  // used again: the most recent now
    await(loader().loadImage("r150", "d1"));
    EXPECT_EQ(loader().memoryCount(), 150);
    EXPECT_TRUE(loader().isInMemory("r0", "d1"));
    EXPECT_FALSE(loader().isInMemory("r1", "d1"));

    CardImageCache &session = CardImageCache::of(_env.context().imageLoader());
    EXPECT_TRUE(await(session.fetchImage("", "d1")).isEmpty());
    // Here 151 pictures are fetched in order with no repeat, so the oldest, r0, is the one
    // dropped.
    for (int i = 0; i < 151; ++i) await(session.fetchImage(QStringLiteral("r%1").arg(i), "d1"));
    EXPECT_EQ(session.count(), 150);
    EXPECT_TRUE(session.readyBytes("r0").isEmpty());
    EXPECT_EQ(session.readyBytes("r150"), QByteArray("bytes-150"));
}

TEST_F(ImageLoaderServerTest, TheWipeClearsEveryPictureCache) {
    const QString ref = QString::fromStdString(reference);
    // One fetch through the session cache fills that cache, the loader's memory and the disk,
    // which gives the wipe something to clear in each of them.
    await(CardImageCache::of(_env.context().imageLoader()).fetchImage(ref, "d1"));
    // The size cache is shared by the widgets and no widget is built here, so its entry is put in
    // by hand.
    StableImageWidget::sizeCache().insert(ref, QSize(12, 8));
    ASSERT_EQ(filesOnDisk(), 1);
    await(_env.context().sessionCleanup().wipe());
    EXPECT_EQ(loader().memoryCount(), 0);
    EXPECT_FALSE(QDir(imagesDir()).exists());
    EXPECT_EQ(CardImageCache::of(_env.context().imageLoader()).count(), 0);
    EXPECT_EQ(StableImageWidget::sizeCache().count(), 0);
}

}  // namespace
}  // namespace quillory::test
