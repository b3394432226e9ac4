#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

namespace quillory {

class Core;
class SettingsTexts;
class SettingsSection;
class SettingsValueRow;
enum class SettingsIcon;

// One choice of an AI picker.
struct AiPickerOption {
    QString code;
    QString label;
    QString description;  // none when empty
};

// The AI rows: the answer language, the answer length and the picture style.
// Each opens its picker and stores a different choice at once; the card
// editor, the tutors and the text actions read it from there.
class AiCardSettingsRows : public QWidget {
public:
    explicit AiCardSettingsRows(Core &context, QWidget *parent = nullptr);

    const QString &language() const { return _language; }
    const QString &mode() const { return _mode; }
    const QString &style() const { return _style; }
    SettingsValueRow *languageRow() const { return _languageRow; }
    SettingsValueRow *modeRow() const { return _modeRow; }
    SettingsValueRow *styleRow() const { return _styleRow; }

    QCoro::Task<void> pickLanguage();
    QCoro::Task<void> pickMode();
    QCoro::Task<void> pickStyle();

private:
    void load();
    void redraw();
    void save(const char *key, const QString &value);

    Core &_context;
    QString _language = QStringLiteral("en");
    QString _mode = QStringLiteral("normal");
    QString _style = QStringLiteral("default");
    SettingsValueRow *_languageRow;
    SettingsValueRow *_modeRow;
    SettingsValueRow *_styleRow;
};

// The AI rows as a section of their own, under `heading`.
class AiCardRowsSection : public QWidget {
public:
    AiCardRowsSection(Core &context, QString (SettingsTexts::*heading)() const, QWidget *parent = nullptr);
    AiCardSettingsRows *rows() const { return _rows; }

private:
    void redraw();

    Core &_context;
    QString (SettingsTexts::*_heading)() const;
    SettingsSection *_section;
    AiCardSettingsRows *_rows;
};

// The picker dialog of a row; the chosen code, or none.
QCoro::Task<std::optional<QString>> showAiCardPicker(QWidget *context, Core &app, SettingsIcon icon, QString title,
                                                     QList<AiPickerOption> options, QString current);
// The grid of the eleven picture styles; the chosen code, or none.
QCoro::Task<std::optional<QString>> showCardImageStyleSheet(QWidget *context, Core &app, QString current);

}  // namespace quillory
