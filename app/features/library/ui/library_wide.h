#pragma once

#include <QWidget>

namespace quillory {

class LibraryWidget;

// The wide layout: languages and categories, subjects and decks side by side
// (landscape), or the subjects as a chip row over the decks (portrait).
class LibraryWide : public QWidget {
    Q_OBJECT
public:
    LibraryWide(LibraryWidget &tab, bool landscape, QWidget *parent = nullptr);
    bool isLandscape() const { return _landscape; }

private:
    void rebuild();
    QWidget *sidePanel(bool compact);
    QWidget *subjectPanel();
    QWidget *subjectChips();
    QWidget *deckPanel();
    QWidget *deckCard(const struct LibraryDeckRow &row);

    LibraryWidget &_tab;
    bool _landscape;
    QWidget *_content = nullptr;
};

}  // namespace quillory
