#pragma once

#include <QWidget>

namespace quillory {

class LibraryWidget;

// The narrow layout: a language prompt, then the categories and subjects of
// the language, then a subject's decks under its banner.
class LibraryPhone : public QWidget {
    Q_OBJECT
public:
    LibraryPhone(LibraryWidget &tab, QWidget *parent = nullptr);

private:
    void rebuild();
    QWidget *languagePrompt(bool large, QWidget *parent);
    QWidget *categoryView();
    QWidget *deckList();

    LibraryWidget &_tab;
    QWidget *_content = nullptr;
};

}  // namespace quillory
