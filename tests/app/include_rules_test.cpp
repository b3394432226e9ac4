#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

#include "support/build_info.h"

namespace {

// One floor of the app: rooms (path prefixes under app/) whose sources may
// include each other's headers and every floor below, never a floor above.
struct Floor {
    const char *name;
    QStringList rooms;
};

// The whole order, bottom up. A new feature adds its row where what it
// includes lies below it; where two features must hear each other, the lower
// one offers a signal or a source the upper one is handed.
const QList<Floor> &floorOrder() {
    static const QList<Floor> floors = [] {
        QList<Floor> rows = {
            {"the ground", {"channels/", "l10n/", "models/"}},
            {"utils", {"utils/"}},
            {"config", {"config/"}},
            {"the ui kit", {"ui/"}},
            {"the core services", {"services/"}},
            {"the core providers", {"providers/"}},
            // The text rules and math of AI and card text, under the shared view
            // that shows them.
            {"AI text", {"features/ai/"}},
            {"shared widgets", {"widgets/"}},
            {"the core", {"core/"}},
            {"what features share", {"features/common/"}},
            // The AI card generation: the job and the wizard's rules on the
            // core and the shared widgets, its dialogs, and the AI module
            // that composes them.
            {"AI generation", {"features/ai/generation/", "features/ai/wizard_rules/"}},
            {"AI views", {"features/ai/ui/"}},
            {"the AI module", {"features/ai/ai_module."}},
        };
        for (const char *feature :
             {"settings", "notebooks", "cloud", "media", "focus", "reminders", "goal", "todo", "review", "reports",
              "planner", "menu_bar", "store", "decks", "cards", "study", "text_actions", "library", "dashboard"})
            rows.append({feature, {QStringLiteral("features/%1/").arg(QLatin1String(feature))}});
        rows.append({"the shell", {"features/home/", "features/sign_in/"}});
        rows.append({"the app root", {"app_context.", "feature_pages.", "quillory_app.", "app_main."}});
        return rows;
    }();
    return floors;
}

// Upward includes between features that stand today, being turned around.
// This table only shrinks: an upward include not in it fails, and so does an
// entry that no longer occurs (delete it when its include goes).
const QStringList kKnownUpwardIncludes = {};

// A Qt Widgets header, as the installed Qt has it.
bool isQtWidgetsHeader(const QString &include) {
    static const QString dir = QLibraryInfo::path(QLibraryInfo::HeadersPath) + QStringLiteral("/QtWidgets/");
    QString name = include;
    if (name.startsWith(QLatin1String("QtWidgets/"))) name.remove(0, 10);
    return !name.contains(QLatin1Char('/')) && !name.isEmpty() && QFileInfo::exists(dir + name);
}

struct FloorScan {
    int files = 0;
    QStringList unplaced;     // sources in no room
    QStringList upward;       // "file -> header" naming a floor above
    QStringList loops;        // "a -> b.h, b -> a.h": two rooms that include each other
    QStringList domainViews;  // "file -> header": a feature's top includes a view
};

// Where a path lies: the floor and the room (the longest prefix), or -1.
struct Place {
    int floor = -1;
    QString room;
};

Place placeOf(const QString &path, const QList<Floor> &floors) {
    // Files at the root (rooms named by a file prefix) are one room: the
    // composition, whose parts may include each other.
    Place place;
    qsizetype matched = 0;
    for (int i = 0; i < floors.size(); ++i) {
        for (const QString &room : floors[i].rooms) {
            if (path.startsWith(room) && room.size() > matched) {
                matched = room.size();
                place = {i, room.endsWith(QLatin1Char('/')) ? room : QString::fromLatin1(floors[i].name)};
            }
        }
    }
    return place;
}

// A feature's top: a file right in features/<name>/, not in a folder below it.
// The feature's module (features/<name>/<name>_module.*) composes its domain
// and its views, so it may include both.
bool atAFeaturesTop(const QString &path) {
    static const QRegularExpression top(QStringLiteral("^features/([^/]+)/([^/]+)$"));
    const QRegularExpressionMatch m = top.match(path);
    if (!m.hasMatch() || path.startsWith(QLatin1String("features/common/"))) return false;
    const QString module = m.captured(1) + QStringLiteral("_module.");
    return !m.captured(2).startsWith(module);
}

bool isAView(const QString &include, const std::function<bool(const QString &)> &isWidgetsHeader) {
    static const QRegularExpression featureUi(QStringLiteral("^features/[^/]+/ui/"));
    return include.startsWith(QLatin1String("widgets/")) || featureUi.match(include).hasMatch() ||
           isWidgetsHeader(include);
}

// Reads every source under `appRoot` and sorts each of its includes by the
// floors. Includes in `known` are upward ones let stand: they count as
// upward, but close no loop.
FloorScan scanFloors(const QString &appRoot, const QList<Floor> &floors, const QStringList &known,
                     const std::function<bool(const QString &)> &isWidgetsHeader) {
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])"),
                                            QRegularExpression::MultilineOption);
    const QSet<QString> letStand(known.begin(), known.end());
    FloorScan scan;
    QMap<QPair<QString, QString>, QString> firstBetween;  // (from room, to room) -> "file -> header"
    QDirIterator it(appRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext()) paths << QDir(appRoot).relativeFilePath(it.next());
    paths.sort();
    for (const QString &path : paths) {
        QFile file(QDir(appRoot).filePath(path));
        if (!file.open(QIODevice::ReadOnly)) continue;
        ++scan.files;
        const Place from = placeOf(path, floors);
        if (from.floor < 0) {
            scan.unplaced << path;
            continue;
        }
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = include.globalMatch(text); m.hasNext();) {
            QString target = m.next().captured(1);
            while (target.startsWith(QLatin1String("../"))) target.remove(0, 3);
            if (target.startsWith(QLatin1String("app/"))) target.remove(0, 4);
            const QString line = path + QStringLiteral(" -> ") + target;
            if (atAFeaturesTop(path) && isAView(target, isWidgetsHeader)) scan.domainViews << line;
            const Place to = placeOf(target, floors);
            if (to.floor < 0 || to.room == from.room) continue;
            if (to.floor > from.floor) {
                scan.upward << line;
                if (letStand.contains(line)) continue;
            }
            if (!firstBetween.contains({from.room, to.room})) firstBetween.insert({from.room, to.room}, line);
        }
    }
    for (auto i = firstBetween.cbegin(); i != firstBetween.cend(); ++i) {
        const auto back = firstBetween.constFind({i.key().second, i.key().first});
        if (back != firstBetween.cend() && i.key().first < i.key().second)
            scan.loops << i.value() + QStringLiteral(", ") + back.value();
    }
    scan.upward.removeDuplicates();
    scan.domainViews.removeDuplicates();
    return scan;
}

QStringList minus(const QStringList &a, const QStringList &b) {
    const QSet<QString> drop(b.begin(), b.end());
    QStringList rest;
    for (const QString &s : a)
        if (!drop.contains(s)) rest << s;
    return rest;
}

std::string lines(const QStringList &list) {
    return list.join(QLatin1Char('\n')).toStdString();
}

const QString kAppRoot = QString::fromUtf8(quillory::test::sourceDir()) + QStringLiteral("/app");

TEST(IncludeRulesTest, EveryRoomIncludesOnlyFloorsBelowIt) {
    const FloorScan scan = scanFloors(kAppRoot, floorOrder(), kKnownUpwardIncludes, &isQtWidgetsHeader);
    EXPECT_GT(scan.files, 500) << "the scan did not find the app's sources";
    EXPECT_TRUE(scan.unplaced.isEmpty()) << "sources in no room (a new room takes its row):\n" << lines(scan.unplaced);
    const QStringList unexpected = minus(scan.upward, kKnownUpwardIncludes);
    EXPECT_TRUE(unexpected.isEmpty()) << "includes of a floor above:\n" << lines(unexpected);
    const QStringList gone = minus(kKnownUpwardIncludes, scan.upward);
    EXPECT_TRUE(gone.isEmpty()) << "known upward includes that no longer occur (delete them from the table):\n"
                                << lines(gone);
    EXPECT_TRUE(scan.loops.isEmpty()) << "rooms that include each other:\n" << lines(scan.loops);
}

// The table of exceptions is for features alone: the floors below them
// have none.
TEST(IncludeRulesTest, OnlyFeaturesHaveKnownExceptions) {
    for (const QString &entry : kKnownUpwardIncludes) {
        EXPECT_TRUE(entry.startsWith(QLatin1String("features/"))) << entry.toStdString();
        EXPECT_FALSE(entry.startsWith(QLatin1String("features/common/"))) << entry.toStdString();
    }
}

// Records, requests, rules, stores, services and providers at a feature's
// top build no view: they include no widget header and no feature's ui/.
TEST(IncludeRulesTest, DomainCodeAtAFeaturesTopIncludesNoView) {
    ASSERT_TRUE(isQtWidgetsHeader(QStringLiteral("QWidget"))) << "the Qt Widgets headers are not where Qt says";
    EXPECT_FALSE(isQtWidgetsHeader(QStringLiteral("QString")));
    const FloorScan scan = scanFloors(kAppRoot, floorOrder(), kKnownUpwardIncludes, &isQtWidgetsHeader);
    EXPECT_TRUE(scan.domainViews.isEmpty()) << "domain files that include a view (move them to ui/):\n"
                                            << lines(scan.domainViews);
}

// The scan itself, on small trees.
struct ScanCase {
    const char *what;
    QList<QPair<const char *, const char *>> files;  // path under app/, text
    QStringList known;
    QStringList upward;
    QStringList loops;
    QStringList domainViews;
    QStringList unplaced;
};

TEST(IncludeRulesTest, TheScanSortsEachKindOfInclude) {
    const QList<Floor> floors = {
        {"ground", {"base/", "text/"}}, {"kit", {"kit/"}},          {"widgets", {"widgets/"}},
        {"one", {"features/one/"}},     {"two", {"features/two/"}}, {"shell", {"features/home/", "features/sign_in/"}},
        {"root", {"app_context."}},
    };
    const auto widgetsHeader = [](const QString &include) { return include == QLatin1String("QWidget"); };
    const QList<ScanCase> cases = {
        {"floors below and rooms of the same floor pass",
         {{"kit/a.cpp", "#include \"kit/a.h\"\n#include \"base/b.h\"\n#include <QString>\n"},
          {"base/b.h", "#include \"text/t.h\"\n"},
          {"features/two/t.cpp", "#include \"features/one/o.h\"\n#include \"app/kit/a.h\"\n"}},
         {},
         {},
         {},
         {},
         {}},
        {"a loop on one floor names a file each way",
         {{"base/b.h", "#include \"text/t.h\"\n"}, {"text/t.h", "#include \"base/c.h\"\n"}},
         {},
         {},
         {"base/b.h -> text/t.h, text/t.h -> base/c.h"},
         {},
         {}},
        {"every spelling of an upward include",
         {{"base/a.cpp",
           "#include \"kit/k.h\"\n  #  include <kit/k.h>\n#include \"../widgets/w.h\"\n"
           "#include \"app/features/one/x.h\"\n"}},
         {},
         {"base/a.cpp -> features/one/x.h", "base/a.cpp -> kit/k.h", "base/a.cpp -> widgets/w.h"},
         {},
         {},
         {}},
        {"the shell's two rooms may not loop either",
         {{"features/home/h.cpp", "#include \"features/sign_in/s.h\"\n"},
          {"features/sign_in/s.cpp", "#include \"features/home/h.h\"\n"}},
         {},
         {},
         {"features/home/h.cpp -> features/sign_in/s.h, features/sign_in/s.cpp -> features/home/h.h"},
         {},
         {}},
        {"a known upward include stands; a new one that closes a loop names both files",
         {{"features/one/a.cpp", "#include \"features/two/b.h\"\n"},
          {"features/one/c.cpp", "#include \"features/two/d.h\"\n"},
          {"features/two/b.cpp", "#include \"features/one/a.h\"\n"}},
         {"features/one/a.cpp -> features/two/b.h"},
         {"features/one/a.cpp -> features/two/b.h", "features/one/c.cpp -> features/two/d.h"},
         {"features/one/c.cpp -> features/two/d.h, features/two/b.cpp -> features/one/a.h"},
         {},
         {}},
        {"the composition at the root is above every feature, its sources and headers alike",
         {{"features/one/a.cpp", "#include \"app_context.h\"\n"},
          {"features/one/a.h", "#include \"app_context.h\"\n"},
          {"kit/k.cpp", "#include \"app_context.h\"\n"}},
         {},
         {"features/one/a.cpp -> app_context.h", "features/one/a.h -> app_context.h", "kit/k.cpp -> app_context.h"},
         {},
         {},
         {}},
        {"a feature's top includes no view; its ui/, deeper folders and its own module may",
         {{"features/one/rules.cpp",
           "#include \"features/one/ui/v.h\"\n#include <QWidget>\n#include <QString>\n"
           "#include \"widgets/w.h\"\n#include \"features/one/store.h\"\n"},
          {"features/two/model.h", "#include \"features/one/ui/v.h\"\n"},
          {"features/one/ui/v.cpp", "#include \"widgets/w.h\"\n#include <QWidget>\n"},
          {"features/one/art/paint.cpp", "#include <QWidget>\n"},
          {"features/one/one_module.cpp", "#include \"features/one/ui/v.h\"\n"},
          {"features/two/one_module.cpp", "#include \"features/two/ui/v.h\"\n"}},
         {},
         {},
         {},
         {"features/one/rules.cpp -> QWidget", "features/one/rules.cpp -> features/one/ui/v.h",
          "features/one/rules.cpp -> widgets/w.h", "features/two/model.h -> features/one/ui/v.h",
          "features/two/one_module.cpp -> features/two/ui/v.h"},
         {}},
        {"a source in no room is named",
         {{"stray/x.cpp", "#include \"app_context.h\"\n"}, {"base/b.h", "#pragma once\n"}},
         {},
         {},
         {},
         {},
         {"stray/x.cpp"}},
    };
    for (const ScanCase &c : cases) {
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        for (const auto &[name, text] : c.files) {
            const QString path = root.filePath(QString::fromLatin1(name));
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        FloorScan scan = scanFloors(root.path(), floors, c.known, widgetsHeader);
        for (QStringList *list : {&scan.upward, &scan.loops, &scan.domainViews, &scan.unplaced}) list->sort();
        EXPECT_EQ(scan.files, c.files.size()) << c.what;
        EXPECT_EQ(scan.upward, c.upward) << c.what;
        EXPECT_EQ(scan.loops, c.loops) << c.what;
        EXPECT_EQ(scan.domainViews, c.domainViews) << c.what;
        EXPECT_EQ(scan.unplaced, c.unplaced) << c.what;
    }
}

}  // namespace
