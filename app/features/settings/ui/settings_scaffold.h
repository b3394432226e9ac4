#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quillory {

class Core;

// The frame of every settings topic page: a back arrow that pops the page,
// the title, and the sections one under the other in a scrolling column, on
// the settings gradient (or paper), right to left in Arabic and Persian.
class SettingsScaffold : public QWidget {
public:
    // `title` is read again whenever the language changes.
    SettingsScaffold(Core &context, std::function<QString()> title, QList<QWidget *> sections,
                     QWidget *parent = nullptr);
    QVBoxLayout *sections() const { return _sections; }
    QLabel *titleLabel() const { return _title; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void retranslate();

    Core &_context;
    std::function<QString()> _titleText;
    QPushButton *_back;
    QLabel *_title;
    QVBoxLayout *_sections;
};

}  // namespace quillory
