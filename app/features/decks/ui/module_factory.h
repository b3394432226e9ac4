#pragma once

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace quillory {

class Core;
class DecksModule;

// What the module host hands the module it shows. Every module is built from
// these alone, so a placeholder and the real module take the same inputs.
struct ModuleInputs {
    // "main", "addedit", "review", "manage", "ai" or "ai_pdf".
    QString type;
    // The deck's server id and its subject id.
    QString boxUgid;
    QString boxTheme;
    // The deck's title as stored locally; "" until (or unless) it is found.
    QString boxTitle;
    // "main": the session's mode, the deck's level as the server gave it
    // ("Study", "Start", "Continue", ...); absent when the opener had none.
    std::optional<QString> mainButtonLevel;
    // "addedit": the card to edit; all absent for a new card.
    std::optional<QString> cardTop;
    std::optional<QString> cardBottom;
    std::optional<QString> cardUgid;
    // The opener's refresh (never null). A module that leaves by itself
    // calls it, then `close`; "review" never calls it.
    std::function<void()> onDone;
    // Closes the host's page or dialog (never null; a second call does
    // nothing).
    std::function<void()> close;
};

// The module views the features above decks build for the host (study's
// session and review, the cards' editor and list), by type. Filled where the
// app is composed, so that decks know none of those features.
class DeckModules {
public:
    using Builder = std::function<QWidget *(Core &context, const ModuleInputs &inputs)>;

    // A later builder for the same type replaces the earlier one.
    void add(const QString &type, Builder builder);
    // Null when no builder was given for `inputs.type`.
    QWidget *build(Core &context, const ModuleInputs &inputs) const;

private:
    QHash<QString, Builder> _builders;
};

// The module view for `inputs.type`: the one the context's deck modules
// build, else a placeholder for a module still to come (it leaves as the real
// module will), or null for a type the host does not know (it then shows an
// empty body).
QWidget *createModule(DecksModule &decks, const ModuleInputs &inputs);

// The story page of a language deck (pushed by the deck's action buttons).
QWidget *createStoryScreen(Core &context, const QString &boxUgid, const QString &boxTitle);

// A construction sign over "The <name> module will be available soon", with
// an optional line above it. Stands in for modules not built yet and is the
// host's own "ai" page. Escape runs `onEscape` when given; `closeControl`
// adds a close button that runs it (for modules without the host's title
// bar).
class ModulePlaceholder : public QWidget {
    Q_OBJECT
public:
    ModulePlaceholder(Core &context, QString moduleName, std::function<void()> onEscape, bool closeControl,
                      QString headline = {}, QWidget *parent = nullptr);

    const QString &moduleName() const { return _name; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QString _name;
    std::function<void()> _onEscape;
};

}  // namespace quillory
