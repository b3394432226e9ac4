#include "features/todo/ui/todo_list_icon.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include "features/common/subjects.data.h"
#include "features/todo/todo.model.h"
#include "l10n/texts/todo_texts.h"

namespace quillory {

namespace {

struct Named {
    const char *name;
    QString (TodoTexts::*label)() const;
};

// Built on the first call and kept, so references into it stay valid. The name is also the
// picture's file name under languages/, and the order is the order of the tiles in the list sheet.
const QList<Named> &languages() {
    static const QList<Named> names = {
        {"en", &TodoTexts::subjectsEnglish},    {"de", &TodoTexts::libraryLangGerman},
        {"fr", &TodoTexts::libraryLangFrench},  {"es", &TodoTexts::libraryLangSpanish},
        {"it", &TodoTexts::subjectsItalian},    {"nl", &TodoTexts::subjectsDutch},
        {"sv", &TodoTexts::subjectsSwedish},    {"no", &TodoTexts::subjectsNorwegian},
        {"el", &TodoTexts::subjectsGreek},      {"ru", &TodoTexts::subjectsRussian},
        {"tr", &TodoTexts::subjectsTurkish},    {"ar", &TodoTexts::subjectsArabic},
        {"fa", &TodoTexts::libraryLangPersian}, {"zh", &TodoTexts::subjectsChinese},
        {"ja", &TodoTexts::subjectsJapanese},   {"ko", &TodoTexts::subjectsKorean},
    };
    return names;
}

// Same rules as languages(), with the pictures under general/. The "tasks" entry has to stay, as
// it is the name in the default icon id.
const QList<Named> &general() {
    static const QList<Named> names = {
        {"tasks", &TodoTexts::todoIconTasks},       {"personal", &TodoTexts::todoIconPersonal},
        {"work", &TodoTexts::todoIconWork},         {"home", &TodoTexts::todoIconHome},
        {"shopping", &TodoTexts::todoIconShopping}, {"health", &TodoTexts::categoryHealth},
        {"money", &TodoTexts::todoIconMoney},       {"travel", &TodoTexts::todoIconTravel},
        {"ideas", &TodoTexts::todoIconIdeas},       {"exam", &TodoTexts::todoIconExam},
        {"goals", &TodoTexts::todoIconGoals},       {"reading", &TodoTexts::todoIconReading},
        {"code", &TodoTexts::todoIconCode},         {"shield", &TodoTexts::todoIconShield},
        {"report", &TodoTexts::todoIconReport},     {"together", &TodoTexts::todoIconTogether},
    };
    return names;
}

QStringList namesOfList(const QList<Named> &list) {
    QStringList out;
    for (const Named &n : list) out << QLatin1String(n.name);
    return out;
}

// Family and name of an id split at its first colon; an id without one (or
// with it first) has no family.
std::pair<QString, QString> split(const QString &iconId) {
    // "general:tasks" has its colon at 7 and gives "general" and "tasks"; ":tasks" and "tasks"
    // both give an empty family and "tasks". Later colons stay in the name.
    const qsizetype colon = iconId.indexOf(QLatin1Char(':'));
    if (colon <= 0) return {QString(), colon == 0 ? iconId.mid(1) : iconId};
    return {iconId.left(colon), iconId.mid(colon + 1)};
}

const QString kDefaultAsset = QStringLiteral("assets/icons/general/tasks.svg");

}  // namespace

// The list sheet pairs its captions with this list by position, so a change of order or length
// here needs the same change there.
const QStringList &TodoListIcons::families() {
    static const QStringList f = {QStringLiteral("subject"), QStringLiteral("lang"), QStringLiteral("general")};
    return f;
}

const QStringList &TodoListIcons::namesOf(const QString &family) {
    static const QStringList subjects = {
        QStringLiteral("math"),       QStringLiteral("physics"),     QStringLiteral("chemistry"),
        QStringLiteral("biology"),    QStringLiteral("astronomy"),   QStringLiteral("computer"),
        QStringLiteral("electronic"), QStringLiteral("engineering"), QStringLiteral("medicine"),
        QStringLiteral("fitness"),    QStringLiteral("psychology"),  QStringLiteral("sociology"),
        QStringLiteral("philosophy"), QStringLiteral("religion"),    QStringLiteral("history"),
        QStringLiteral("geography"),  QStringLiteral("environment"), QStringLiteral("politics"),
        QStringLiteral("law"),        QStringLiteral("economics"),   QStringLiteral("management"),
        QStringLiteral("literature"), QStringLiteral("art"),         QStringLiteral("design"),
        QStringLiteral("film"),       QStringLiteral("music"),       QStringLiteral("culinary"),
    };
    // Taken from the label tables, so a language or general name can't be listed without having a
    // label.
    static const QStringList langs = namesOfList(languages());
    static const QStringList gen = namesOfList(general());
    static const QStringList none;
    if (family == QLatin1String("subject")) return subjects;
    if (family == QLatin1String("lang")) return langs;
    if (family == QLatin1String("general")) return gen;
    return none;
}

QString TodoListIcons::assetFor(const QString &iconId) {
    const auto [family, name] = split(iconId);
    // A name gets into a path only after it was found in its family's list, so an id with
    // unexpected text in it ends at the default picture.
    if (family.isEmpty() || !namesOf(family).contains(name)) return kDefaultAsset;
    // The last branch can only mean "general", since unknown families have returned above.
    // "lang:de" becomes assets/icons/languages/de.svg.
    const char *folder = family == QLatin1String("subject") ? "subjects"
                         : family == QLatin1String("lang")  ? "languages"
                                                            : "general";
    return QStringLiteral("assets/icons/%1/%2.svg").arg(QLatin1String(folder), name);
}

QString todoListIconLabel(const TodoTexts &l, const QString &iconId) {
    const auto [family, name] = split(iconId);
    // Subject names go straight to SubjectsData, without a check against namesOf().
    if (family == QLatin1String("subject")) return SubjectsData::getLocalizedTitle(name);
    const QList<Named> *table = family == QLatin1String("lang")      ? &languages()
                                : family == QLatin1String("general") ? &general()
                                                                     : nullptr;
    if (table)
        for (const Named &n : *table)
            if (name == QLatin1String(n.name)) return (l.*n.label)();
    // Reached for a name missing from its table or a family without one: "foo:bar" gives "bar",
    // while an id without a family, such as "bar" or ":bar", comes back whole.
    return family.isEmpty() ? iconId : name;
}

QString todoListName(const TodoTexts &l, const TodoList &list) {
    // The default list is the one without an id.
    return list.listUgid ? list.name : l.todoTitle();
}

TodoListIcon::TodoListIcon(const QString &iconId, int size, QWidget *parent) : QWidget(parent), _size(size) {
    setObjectName(QStringLiteral("todoListIcon"));
    setFixedSize(size, size);
    // Clicks pass through to the tile or tab the icon sits on, which would otherwise miss those
    // that land on the picture.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A picture without meaning of its own: the name beside it says it.
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
    setIcon(iconId);
}

// Defined here because the header only forward declares QSvgRenderer, and unique_ptr needs the
// full type to delete it.
TodoListIcon::~TodoListIcon() = default;

void TodoListIcon::setIcon(const QString &iconId) {
    const QString asset = TodoListIcons::assetFor(iconId);
    // Compares paths, not ids, so going from one unknown id to another keeps the loaded default
    // picture.
    if (asset == _asset && _renderer) return;
    _asset = asset;
    // The pictures are compiled in under ":/" without the assets folder.
    _renderer = std::make_unique<QSvgRenderer>(QLatin1Char(':') + asset.mid(int(qstrlen("assets"))));
    update();
}

void TodoListIcon::paintEvent(QPaintEvent *) {
    // A picture that failed to load paints nothing; the fixed size still holds its place in the
    // layout.
    if (!_renderer || !_renderer->isValid()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    _renderer->render(&p, QRectF(0, 0, width(), height()));
}

}  // namespace quillory
