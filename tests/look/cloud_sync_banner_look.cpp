// The first full sync after sign-in against a stand-in holding a folder, a
// PDF, an office document and a text file: its banner while the second of
// three files downloads, in English and in Arabic (right to left); then both
// local tables filled and every file mirrored with the document's preview;
// after a restart, a file deleted on the service has no copy left. Pictures
// are written when QUILLORY_SCREENSHOT_DIR is set; run the binary with
// QT_QPA_PLATFORM=xcb under a virtual display for a real window.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/cloud/cloud_file_cache.service.h"
#include "features/cloud/cloud_module.h"
#include "features/decks/full_sync.service.h"
#include "features/decks/ui/deck_sync_banner.h"
#include "l10n/texts/shared_texts.h"
#include "quillory_app.h"
#include "seed.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/stores/cloud_file.store.h"
#include "services/text.service.h"
#include "ui/navigator.h"

namespace quillory::test {
namespace {

// Plays a first full sync and a later restart against the test server, once per language. The
// first run photographs the banner from inside the sync's progress callback, then the local tables
// and the file mirror are compared with the seeded account. A file is then deleted through the
// server's API, and a second app has to drop its local copies. The file cache and the API token
// are static and outlive a test, so they are cleared around each one.
class CloudSyncBannerLook : public AppServerTest, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override {
        AppServerTest::SetUp();
        CloudFileCacheService::wipeAll();
    }
    void TearDown() override {
        CloudFileCacheService::wipeAll();
        ApiService::setToken(std::nullopt);
        AppServerTest::TearDown();
    }
};

QImage windowPicture(QWidget &window) {
    // Under xcb the pixels come from the screen, so the picture is what the window system really
    // shows. On other platforms, or without a window handle or screen, the widget is rendered into
    // an image instead.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && window.windowHandle())
        if (QScreen *screen = window.windowHandle()->screen()) return screen->grabWindow(window.winId()).toImage();
    return window.grab().toImage();
}

QStringList mirrorEntries() {
    // Hidden files are listed too, so that a stray dot file would also upset the counts below.
    return QDir(CloudFileCacheService::folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST_P(CloudSyncBannerLook, TheFirstFullSyncMirrorsEveryFileAndARestartDropsADeletedOne) {
    const QString language = QString::fromLatin1(GetParam());
    // Three files, of which only the PDF sits in a folder. The office document is seeded as a zip
    // type with content naming word/document.xml, and is the one expected to have a preview later.
    qserver::applySeed(
        server->services(),
        {{"accounts",
          nlohmann::json::array(
              {{{"email", "ada@example.com"},
                {"cloud_folders", {{{"folder_ugid", "f-papers"}, {"folder_name", "Papers"}}}},
                {"cloud_files",
                 {{{"original_filename", "paper.pdf"},
                   {"folder_ugid", "f-papers"},
                   {"mime_type", "application/pdf"},
                   {"content", "%PDF-1.4 a paper"}},
                  {{"original_filename", "report.docx"},
                   {"mime_type", "application/zip"},
                   {"content", "PK\x03\x04 word/document.xml"}},
                  {{"original_filename", "notes.txt"}, {"mime_type", "text/plain"}, {"content", "some notes"}}}}}})}});
    useSessionOf("ada@example.com");

    // Declared outside the block so that they outlive the app, which is destroyed at its end.
    QImage picture;
    QString bannerText;
    QRect bannerRect;
    {
        QuilloryApp app(language, QStringLiteral("default"));
        FullSyncService &sync = app.context().fullSync();
        ASSERT_EQ(sync.stepCount(), 3) << "the decks, then the cloud files and the notes";
        // Removes the three default steps so that the cloud step registered next is the only one
        // to run. Both happen before the home page is opened.
        sync.clearSteps();
        // The cloud's step, looked at when the second file downloads.
        sync.registerStep(QStringLiteral("cloud files"), [&](FullSyncService::Progress progress) {
            // The progress callback is copied because the outer lambda returns its task while the
            // sync is still going, and its parameter ends with it. The names captured by reference
            // belong to the enclosing test and last longer.
            return app.context().cloud().firstFullSync([&, progress](const QString &text) {
                // Passed on first, so the banner has had this step's text before it is looked at.
                progress(text);
                DeckSyncBanner *banner = DeckSyncBanner::of(&app);
                // Lets through one moment only: the second of three files, with the banner on show
                // and no picture taken yet. The progress text is matched in English for both
                // languages, while the banner's own wording is checked further down.
                if (!picture.isNull() || !banner || !banner->isShown() || text != QLatin1String("Downloading file 2/3"))
                    return;
                bannerText = banner->text();
                bannerRect = banner->bannerWidget()->geometry();
                app.repaint();
                // Gives the repaint a chance to reach the window system before the grab, while
                // holding back user input.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                picture = windowPicture(app);
            });
        });
        app.resize(1100, 780);
        app.show();
        app.navigator().pushReplacementNamed(QStringLiteral("/home"), 2);
        // The token appears once a full sync has completed, so it marks the end of the run.
        ASSERT_TRUE(waitUntil([&] { return sync.lastFullSyncToken().has_value(); }, std::chrono::seconds(30)));
        EXPECT_TRUE(waitUntil([&] { return !DeckSyncBanner::of(&app)->isShown(); }));
    }

    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(bannerText, SharedTexts::current()->cloudSyncingCount(QStringLiteral("2/3")));
    EXPECT_EQ(TextService::getTextDirection(bannerText),
              language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    // With a window of 1100 by 780, the banner must end above pixel 195 and be wider than 1050, a
    // strip along the top.
    EXPECT_LT(bannerRect.bottom(), 780 / 4);
    EXPECT_GT(bannerRect.width(), 1100 - 50);
    if (const QByteArray dir = qgetenv("QUILLORY_SCREENSHOT_DIR"); !dir.isEmpty())
        picture.save(QString::fromLatin1(dir) + QStringLiteral("/cloud-sync-banner-%1.png").arg(language));

    CloudFileStore store(DatabaseService::instance());
    const QList<CloudFile> files = await(store.getCloudFiles());
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(await(store.getFileFolders()).size(), 1);
    QString docxUgid;
    for (const CloudFile &f : files) {
        ASSERT_TRUE(CloudFileCacheService::getCachedPath(f)) << f.originalFilename.toStdString();
        // The file's id is not in the seed, so the document is recognised by its need for a
        // preview and its id kept for the deletion.
        if (f.usesDocPreview()) {
            docxUgid = f.fileUgid;
            EXPECT_TRUE(CloudFileCacheService::getCachedPreviewPath(f));
        }
    }
    ASSERT_FALSE(docxUgid.isEmpty());
    // Three files and one preview make four entries.
    EXPECT_EQ(mirrorEntries().size(), 4) << mirrorEntries().join(QLatin1Char(' ')).toStdString();

    // Deleted on the service while the app was closed.
    const auto who = signInWithGoogle("ada@example.com");
    ApiService::setToken(QString::fromStdString(who.token));
    ApiService::setDeviceId(QString::fromStdString(who.deviceId));
    // Goes straight to the server, past the app, so the local table and the mirror still hold the
    // file when the second app starts.
    const auto gone = client->Delete("/v1/file-folder/files/" + docxUgid.toStdString(), credentials(who));
    ASSERT_TRUE(gone && gone->status == 200);
    {
        // This run keeps the default sync steps, unlike the first one.
        QuilloryApp app(language, QStringLiteral("default"));
        FullSyncService &sync = app.context().fullSync();
        app.resize(1100, 780);
        app.show();
        app.navigator().pushReplacementNamed(QStringLiteral("/home"), 2);
        ASSERT_TRUE(waitUntil([&] { return sync.lastFullSyncToken().has_value(); }, std::chrono::seconds(30)));
    }
    EXPECT_EQ(await(store.getCloudFiles()).size(), 2);
    // Compares by prefix, so that both the document's copy and its preview are covered. Four
    // entries less those two leaves the two counted below.
    for (const QString &entry : mirrorEntries()) EXPECT_FALSE(entry.startsWith(docxUgid)) << entry.toStdString();
    EXPECT_EQ(mirrorEntries().size(), 2);
}

// Each language is a test of its own, with its own SetUp and therefore an empty mirror at the
// start.
INSTANTIATE_TEST_SUITE_P(Languages, CloudSyncBannerLook, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace quillory::test
