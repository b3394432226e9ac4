#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace quillory {

class Core;

// First-run choice of the interface language, before the first sign-in.
// Continue or skip sets the language (and the AI content language), records
// that the choice was made and replaces the screen with the login screen.
class LanguageSelectionScreen : public QWidget {
    Q_OBJECT
public:
    explicit LanguageSelectionScreen(Core &context, QWidget *parent = nullptr);

    // The offered language for a system locale name: its canonical code,
    // with both written forms of Norwegian as "no"; "en" when not offered.
    static QString defaultLanguageFor(const QString &systemLocale);

    const QString &defaultLanguage() const { return _defaultLanguage; }
    const QString &selectedLanguage() const { return _selected; }
    void select(const QString &code);

    void continueToLogin();
    void skipToLogin();

    static constexpr const char *kLoginRoute = "/login";

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void finish(const QString &code);
    void restyle();
    void restyleRows();

    Core &_context;
    QString _defaultLanguage;
    QString _selected;
    QPushButton *_skip;
    QLabel *_icon;
    QLabel *_title;
    QLabel *_subtitle;
    QListWidget *_list;
    QPushButton *_continue;
};

}  // namespace quillory
