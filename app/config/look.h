#pragma once

#include <QColor>
#include <QString>

#include "config/look_fwd.h"

namespace quillory {

// The deck library's pages.
struct LibraryRoles {
    QColor ink, faint;                       // text and secondary text
    QColor layer, border;                    // chips, rows and cards, and their outline
    QColor selected;                         // a filled pick
    QColor strong;                           // spinners, banner titles, a picked chip's text
    QColor pageTop, pageMiddle, pageBottom;  // the tab's gradient; an invalid middle: two stops
    QColor panelTop, panelBottom;            // the details dialog and sheet
    QColor bannerTop, bannerBottom;          // a paper banner's fill
    QColor sample;                           // a sample card
    QColor action, onAction;                 // the add button
    QColor info;                             // the note, the exam emblem, a speaking button
    QColor tag;                              // subject tags and badges
    QColor pick;                             // a picked category tile and its outline
    QColor sideAccent;                       // accent of rich card sides
    QColor wash;                             // light washes over the page
    QColor shade;                            // a banner's darkening towards its text
};

// The colour roles of one theme. Every screen takes its colours from here;
// a new screen adds a role only when none of these means what it shows.
struct ThemeRoles {
    QString theme;  // "default", "papercraft", "anime" or "fantasy"
    bool dark = true;

    // The theme's own colours: the app-wide palette and text levels.
    QColor surface;  // page and surface
    QColor primary;
    QColor secondary;
    QColor error;
    QColor onPrimary;  // also on secondary and on error
    QColor onSurface;
    QColor surfaceHighest;
    QColor displayText, headlineText, titleText, bodyText, labelText;
    QColor smallText;  // small body and small label
    QColor nav;        // bottom navigation, selected

    // Pages and panels of decks, cards and study.
    QColor panel;     // panels and sheets behind content
    QColor raised;    // cards and chips on a panel
    QColor ink;       // main text on a panel
    QColor inkMuted;  // secondary text on a panel
    QColor border;    // outlines on a panel
    QColor accent;    // buttons and selection on a panel
    QColor danger;    // destructive actions
    QColor pageTop;   // the full-page gradient's two ends
    QColor pageBottom;

    // The card list.
    QColor alert;        // error signs and counts
    QColor alertInk;     // text of a clearing action
    QColor well;         // a filled box on a panel
    QColor meterTrack;   // the empty part of a bar
    QColor item;         // a card's row
    QColor accentLight;  // icons on accent tints
    QColor sideInk;      // card side text
    QColor markup;       // accent of rendered card text
    QColor match;        // a search match's marker, with `matchInk` on it
    QColor matchInk;

    // Settings sheets of the deck screen.
    QColor sheet;
    QColor sheetBorder;
    QColor sheetInk;
    QColor sheetMuted;
    QColor sheetAccent;
    QColor sheetAccentEnd;  // far end of filled buttons' gradient
    QColor wizardAccent;    // the AI card wizard's accent, and its gradient's far end
    QColor wizardAccentEnd;
    QColor option;  // an option tile's fill
    QColor optionBorder;

    // Productivity views (focus, todo, planner).
    QColor brand;
    QColor dim;
    QColor faint;
    QColor tile;
    QColor tileBorder;
    QColor field;
    QColor track;
    QColor menuBorder;  // menus and sheets
    QColor dialog;      // dialogs and pop-up menus
    QColor screenTop;   // a focus screen's background, top to bottom
    QColor screenBottom;
    QColor swatchRing;  // around the chosen colour swatch

    // The daily goal's bar and progress rows.
    QColor goalInk;       // the bar's main text
    QColor goalTitle;     // the bar's small title
    QColor goalBarStart;  // the bar's background along the reading direction
    QColor goalBarEnd;
    QColor goalReached;  // a reached goal's icon and bar
    QColor goalOpen;     // an open goal's icon, bar and star (amber)
    QColor goalTrack;    // a progress bar's empty part
    QColor goalError;    // a refused save
    // The island's tile, page and goal-reached sheet.
    QColor onGoalOpen;     // text and icon on a goal-amber button
    QColor islandAccent;   // the tile's amber
    QColor islandInk;      // the large tile's main text
    QColor islandChevron;  // the large tile's chevron
    QColor islandScrim;    // the tile header's top, fading out
    QColor islandShadow;   // header text shadow; transparent: none
    QColor islandFill;     // the tile's fill; transparent: the screen gradient
    QColor islandBorder;   // the tile's outline
    qreal islandBorderWidth = 1;
    QColor islandDrop;    // the tile's main shadow
    QColor sheetCardTop;  // the goal-reached card, top to bottom
    QColor sheetCardBottom;
    // The home tiles' text levels.
    QColor homeText;
    QColor homeDim;
    QColor homeFaint;

    // The notebooks: their sheets, pages and cards.
    QColor noteSheet;        // sheets and full pages
    QColor noteSheetBorder;  // a sheet's outline
    QColor noteInk;          // main text
    QColor noteShade;        // secondary text and lines, at an opacity
    QColor noteTitle;        // page titles
    QColor noteAccent;       // the list's links and marks
    QColor noteSand;         // paper's tan lines
    QColor noteBrand;        // the wizard's accent and the full review's colour
    QColor noteHeading;      // a section card's title
    QColor noteCard;         // a section card and a type card on paper
    QColor noteCardBorder;
    QColor noteField;                                         // text fields
    QColor noteDanger;                                        // failures, deletes and the red snack bar
    QColor noteTree;                                          // the topic tree's colour, the easy band
    QColor noteExample;                                       // the example learning's colour, the middle band
    QColor noteTutor;                                         // the tutor chip
    QColor noteFiles, noteLink, noteCloud;                    // the wizard's three source modes
    QColor noteScience, noteLanguages, noteSocial, noteArts;  // subject categories
    // The AI tutor's sheet (dark in every theme: its text is white) and
    // the story page's two accents.
    QColor tutorSheetTop;
    QColor tutorSheetBottom;
    QColor tutorUser;  // a question's bubble, start to end of its gradient
    QColor tutorUserEnd;
    QColor tutorReply;  // a reply's tint and outline
    QColor tutorReplyBorder;
    QColor tutorAccent;  // rendered reply text's accent
    QColor tutorCopied;  // the copy button's confirmation
    QColor storyAction;  // make, level, saved
    QColor storyWord;    // words from the deck's cards
    // The weekly review: the coach's gradient and card, the notes' accents,
    // the day bars and the hero card. The same on every theme unless set.
    QColor coachStart = QColor::fromRgba(0xFF6366F1);
    QColor coachEnd = QColor::fromRgba(0xFF14B8A6);
    QColor onCoach = Qt::white;
    QColor coachBorderStart = QColor::fromRgba(0xFF818CF8);
    QColor coachBorderEnd = QColor::fromRgba(0xFF2DD4BF);
    QColor coachSurface = QColor::fromRgba(0xFF0B1B44);
    QColor coachEntry = QColor::fromRgba(0xFF6366F1);  // the shared "look back" button
    QColor reviewWentWell = QColor::fromRgba(0xFF34D399);
    QColor reviewToImprove = QColor::fromRgba(0xFFFBBF24);
    QColor reviewDecision = QColor::fromRgba(0xFFF472B6);
    QColor reviewStatus = QColor::fromRgba(0xFF60A5FA);
    QColor reviewDayBar = QColor::fromRgba(0xFF60A5FA);
    QColor reviewDayBack = QColor(255, 255, 255, 18);
    QColor reviewNoLabel = QColor(255, 255, 255, 89);
    QColor reviewHeroStart = QColor::fromRgba(0x333B82F6);
    QColor reviewHeroEnd = QColor::fromRgba(0x2614B8A6);

    // Controls everywhere.
    QColor toggle;  // a switch that is on
    QColor focusRing;
    QColor scrollHandle;
    QColor scrollHandleHover;

    LibraryRoles library;

    // The family of the deck and productivity views before the language
    // rule: "LucidaGrande" on paper, else "LexendDeca".
    QString viewFamily;
};

}  // namespace quillory
