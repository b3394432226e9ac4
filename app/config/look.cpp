/*
 * Holds the colour roles of the four themes and the helpers that work on colours, scroll bars and
 * fonts. Two builders, one dark and one paper, fill the roles that views share, and table() then
 * lays each theme's own colours over the matching set. The table is built on first use and stays
 * unchanged, so the references and the pointer handed out by the Theme functions remain valid
 * while the program runs. Its row order matters: the default theme comes first and papercraft
 * second.
 */
#include "config/look.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quillory {

namespace {

// fromRgba keeps the top byte as alpha, where fromRgb would make every colour opaque. The value
// 0xBC030E30 therefore has alpha 188 of 255, about 74%.
QColor argb(QRgb v) {
    return QColor::fromRgba(v);
}

// The opacity runs from 0 to 1, unlike the 0 to 255 alpha of the QColor constructor used elsewhere
// in these tables.
QColor white(double opacity) {
    return Theme::alpha(Qt::white, opacity);
}

const QColor kBrown = argb(0xFF795548);

// The notebooks' colours that mean the same in both looks.
void noteMarks(ThemeRoles &r) {
    // Only the marks are set here. Sheets, inks, cards and fields of the notebooks differ between
    // the looks, so each builder sets them after this call.
    r.noteBrand = argb(0xFF818CF8);
    r.noteDanger = argb(0xFFEF4444);
    r.noteTree = argb(0xFF34D399);
    r.noteExample = argb(0xFFFBBF24);
    r.noteTutor = argb(0xFF8B5CF6);
    r.noteFiles = argb(0xFF38BDF8);
    r.noteLink = argb(0xFFF87171);
    r.noteCloud = argb(0xFF818CF8);
    r.noteScience = argb(0xFF4ADE80);
    r.noteLanguages = argb(0xFF38BDF8);
    r.noteSocial = argb(0xFFFBBF24);
    r.noteArts = argb(0xFFF472B6);
    r.noteSand = argb(0xFFBEB5A0);
}

// What the library's two looks share.
LibraryRoles libraryRoles() {
    // The result is incomplete on purpose: text, layers, gradients and the action colour differ
    // per look and must be filled in by the caller. A colour nobody sets stays an invalid QColor.
    LibraryRoles l;
    l.onAction = Qt::white;
    l.info = argb(0xFF3B82F6);
    l.tag = argb(0xFF7C4DFF);
    l.pick = argb(0xFFFFA726);
    l.sideAccent = argb(0xFF8B5CF6);
    l.wash = Qt::white;
    l.shade = Qt::black;
    return l;
}

// The tutor's sheet is dark in every theme: its text is white.
void setTutorRoles(ThemeRoles &r) {
    r.tutorSheetTop = argb(0xFF16213E);
    r.tutorSheetBottom = argb(0xFF0F172A);
    r.tutorUser = argb(0xFF0891B2);
    r.tutorUserEnd = argb(0xFF06B6D4);
    // The reply's tint and outline are the tutor accent, 96, 165, 250, at alpha 28 and 70, about
    // 11% and 27%. A new accent means changing all three values.
    r.tutorReply = QColor(96, 165, 250, 28);
    r.tutorReplyBorder = QColor(96, 165, 250, 70);
    r.tutorAccent = argb(0xFF60A5FA);
    r.tutorCopied = QColor(34, 197, 94, 90);
}

// The dark look of the deck and productivity views, shared by the three dark
// themes.
ThemeRoles darkViews() {
    // The theme's name and its own colours, from surface to nav, are left unset here because
    // table() adds them. The coach and review roles keep the defaults of their declarations, which
    // are meant for dark pages.
    ThemeRoles r;
    r.dark = true;
    r.panel = argb(0xFF141B3A);
    r.raised = argb(0xFF1F284F);
    r.ink = Qt::white;
    r.inkMuted = QColor(255, 255, 255, 160);
    r.border = QColor(255, 255, 255, 40);
    r.accent = argb(0xFF7C4DFF);
    r.danger = argb(0xFFEF4444);
    r.pageTop = argb(0xFF141B3A);
    r.pageBottom = argb(0xFF0A0F24);

    r.alert = argb(0xFFFF6B6B);
    r.alertInk = argb(0xFFFF6B6B);
    // Low-alpha whites like this one lighten whatever lies beneath, so one set of values suits
    // three themes with different surfaces.
    r.well = QColor(255, 255, 255, 14);
    r.meterTrack = QColor(255, 255, 255, 25);
    r.item = argb(0xFF1A2B4C);
    r.accentLight = argb(0xFF9F7DFF);
    r.sideInk = argb(0xFFE8ECF4);
    r.markup = argb(0xFF8B5CF6);
    r.match = argb(0xFFFFEB3B);
    r.matchInk = Qt::black;

    // Alpha 0xFA is 250 of 255, so the sheet lets about 2% of the page through.
    r.sheet = argb(0xFA1F1B33);
    r.sheetBorder = argb(0x33FFFFFF);
    r.sheetInk = Qt::white;
    r.sheetMuted = argb(0xB3FFFFFF);
    r.sheetAccent = argb(0xFF7C4DFF);
    r.sheetAccentEnd = argb(0xFF448AFF);
    r.wizardAccent = argb(0xFF9F7DFF);
    r.wizardAccentEnd = argb(0xFFBB86FC);
    r.option = argb(0x14FFFFFF);
    r.optionBorder = argb(0x29FFFFFF);

    r.brand = argb(0xFF60A5FA);
    // From here on many roles are white at some opacity: text at 0.35 and above, fills and
    // outlines well below that. Their contrast depends on the background they are drawn over.
    r.dim = white(0.55);
    r.faint = white(0.35);
    r.tile = white(0.05);
    r.tileBorder = white(0.08);
    r.field = white(0.07);
    r.track = white(0.09);
    r.menuBorder = white(0.08);
    r.dialog = argb(0xFF1B2838);
    r.screenTop = argb(0xFF00123E);
    r.screenBottom = argb(0xFF011A53);
    r.swatchRing = Qt::white;
    r.goalInk = Qt::white;
    r.goalTitle = white(0.65);
    r.goalBarStart = argb(0xFF14275E);
    r.goalBarEnd = argb(0xFF0B1A47);
    r.goalReached = argb(0xFF34D399);
    r.goalOpen = argb(0xFFFFC862);
    r.goalTrack = white(0.12);
    r.goalError = argb(0xFFEF4444);
    r.onGoalOpen = argb(0xFF2A1700);
    r.islandAccent = argb(0xFFFBBF24);
    r.islandInk = white(0.95);
    r.islandChevron = white(0.65);
    r.islandScrim = argb(0xBC030E30);
    r.islandShadow = argb(0xA6000A28);
    r.islandFill = Qt::transparent;
    r.islandBorder = white(0.18);
    r.islandBorderWidth = 1.5;
    r.islandDrop = QColor(0, 0, 0, 46);
    r.sheetCardTop = argb(0xFF00123E);
    r.sheetCardBottom = argb(0xFF011A53);
    r.homeText = white(0.92);
    r.homeDim = white(0.55);
    r.homeFaint = white(0.18);

    noteMarks(r);
    r.noteSheet = argb(0xFF0A1628);
    r.noteSheetBorder = Theme::alpha(argb(0xFF1E3A5F), 0.6);
    r.noteInk = Qt::white;
    // Plain white, because the places that use this role add their own opacity. A translucent
    // value here would be lost, since Theme::alpha replaces the alpha.
    r.noteShade = Qt::white;
    r.noteTitle = Qt::white;
    r.noteAccent = argb(0xFF9F7DFF);
    r.noteHeading = argb(0xFF818CF8);
    r.noteCard = white(0.05);
    r.noteCardBorder = white(0.10);
    r.noteField = white(0.07);

    setTutorRoles(r);
    r.storyAction = argb(0xFF7C9CFF);
    r.storyWord = argb(0xFFFFC857);
    r.toggle = argb(0xFF61E4DC);
    r.focusRing = QColor(255, 255, 255, 200);
    r.scrollHandle = QColor(255, 255, 255, 60);
    r.scrollHandleHover = QColor(255, 255, 255, 110);
    // The assignment yields a reference to r.library, so the writes through l below land in r.
    // Declared as a value, l would be a copy and those colours would be lost. The middle page stop
    // and the banner fills stay invalid in the dark look.
    LibraryRoles &l = r.library = libraryRoles();
    l.ink = Qt::white;
    l.faint = QColor(255, 255, 255, 170);
    l.layer = QColor(255, 255, 255, 20);
    l.border = QColor(255, 255, 255, 40);
    l.selected = argb(0xFFFFA726);
    l.strong = Qt::white;
    l.pageTop = argb(0xFF00123E);
    l.pageBottom = argb(0xFF011A53);
    l.panelTop = argb(0xFF0B1F4F);
    l.panelBottom = argb(0xFF011A53);
    l.sample = QColor(255, 255, 255, 18);
    l.action = argb(0xFF3B82F6);
    r.viewFamily = QStringLiteral("LexendDeca");
    return r;
}

// Mostly opaque colours, since the translucent whites of the dark look would hardly show on paper.
// As in darkViews, the theme's own colours are added by table().
ThemeRoles paperViews() {
    ThemeRoles r;
    r.dark = false;
    r.panel = argb(0xFFFDF6E3);
    r.raised = argb(0xFFF5E6C8);
    r.ink = argb(0xFF4E342E);
    r.inkMuted = argb(0xFF7E6259);  // reads at 4.5:1 on raised paper too
    r.border = argb(0xFFA1887F);
    setTutorRoles(r);
    r.storyAction = argb(0xFFB45309);
    r.storyWord = argb(0xFFB45309);
    r.accent = argb(0xFF8D5B3A);
    r.danger = argb(0xFFE53E3E);
    r.pageTop = argb(0xFFFAF3E3);
    r.pageBottom = argb(0xFFEFE2C8);

    r.alert = argb(0xFFFF6B6B);
    // A darker red than alert, because this one is used for text on a light ground.
    r.alertInk = argb(0xFFD32F2F);
    // Copied from raised, so it must come after that line; accentLight below depends on accent in
    // the same way.
    r.well = r.raised;
    r.meterTrack = QColor(0, 0, 0, 20);
    r.item = argb(0xFFFFF8E1);
    r.accentLight = r.accent;
    r.sideInk = argb(0xFF3E2723);
    r.markup = argb(0xFF8B5CF6);
    r.match = argb(0xFFFFEB3B);
    r.matchInk = Qt::black;

    r.sheet = argb(0xFFFFF8E1);
    r.sheetBorder = argb(0xFFCD853F);
    r.sheetInk = argb(0xFF5D4037);
    r.sheetMuted = argb(0xFF826C4F);
    r.sheetAccent = argb(0xFF8B4513);
    r.sheetAccentEnd = argb(0xFFA0522D);
    r.wizardAccent = argb(0xFF8B4513);
    r.wizardAccentEnd = argb(0xFFCD853F);
    r.option = argb(0xFFFAF3E0);
    r.optionBorder = argb(0xFFDEB887);

    r.brand = argb(0xFFD9B204);
    r.dim = argb(0xFF8D6E63);
    r.faint = argb(0xFFA1887F);
    // Where the dark look lightens with white, paper darkens with a thin brown. At 0.04 the tile
    // is barely tinted, and its outline at 0.08 is twice as strong.
    r.tile = Theme::alpha(kBrown, 0.04);
    r.tileBorder = Theme::alpha(kBrown, 0.08);
    r.field = Theme::alpha(kBrown, 0.06);
    r.track = Theme::alpha(kBrown, 0.10);
    r.menuBorder = Theme::alpha(argb(0xFFBEB5A0), 0.40);
    r.dialog = argb(0xFFFAF6F0);
    // Both ends are the same colour, so the focus screen's gradient comes out flat on paper.
    r.screenTop = argb(0xFFF5F0E8);
    r.screenBottom = argb(0xFFF5F0E8);
    r.swatchRing = argb(0xFF5B3A1E);
    r.goalInk = argb(0xFF4E342E);
    r.goalTitle = argb(0xFF795548);
    r.goalBarStart = argb(0xFFFFF4DC);
    r.goalBarEnd = argb(0xFFFBE7C0);
    r.goalReached = argb(0xFF0E9F6E);
    r.goalOpen = argb(0xFFC77D12);
    r.goalTrack = Theme::alpha(argb(0xFF795548), 0.12);
    r.goalError = argb(0xFFEF4444);
    r.onGoalOpen = Qt::white;
    r.islandAccent = argb(0xFFFBBF24);
    r.islandInk = argb(0xFF4E342E);
    r.islandChevron = argb(0xFF8D6E63);
    r.islandScrim = white(0.90);
    r.islandShadow = Qt::transparent;
    r.islandFill = white(0.92);
    r.islandBorder = Theme::alpha(argb(0xFFBDBDBD), 0.30);
    r.islandBorderWidth = 1;
    r.islandDrop = Theme::alpha(kBrown, 0.08);
    r.sheetCardTop = argb(0xFFFAF3E6);
    r.sheetCardBottom = argb(0xFFF3E7D2);
    r.homeText = argb(0xFF4E342E);
    r.homeDim = argb(0xFF8D6E63);
    r.homeFaint = Theme::alpha(kBrown, 0.25);

    noteMarks(r);
    r.noteSheet = argb(0xFFFFF8E1);
    r.noteSheetBorder = argb(0xFFD2B48C);
    r.noteInk = argb(0xFF5D4E37);
    r.noteShade = argb(0xFF8B5E3C);
    r.noteTitle = argb(0xFF8B4513);
    r.noteAccent = argb(0xFFCD853F);
    r.noteHeading = argb(0xFF8B4513);
    r.noteCard = argb(0xFFFFFDF5);
    r.noteCardBorder = Theme::alpha(argb(0xFFBEB5A0), 0.6);
    r.noteField = argb(0xFFEDE8E0);
    // These six replace defaults made for dark pages: the day bar's back, for example, is a 7%
    // white that would vanish on paper. The other coach and review colours keep their defaults
    // here too.
    r.coachSurface = argb(0xFFFFFBF5);
    r.reviewDayBar = argb(0xFFD9B204);
    r.reviewDayBack = Theme::alpha(kBrown, 0.06);
    r.reviewNoLabel = argb(0xFFA1887F);  // brown 300
    r.reviewHeroStart = argb(0xFFFFF4DC);
    r.reviewHeroEnd = argb(0xFFF3E7D2);

    r.toggle = argb(0xFFD2691E);
    r.focusRing = argb(0xFF5D4037);
    r.scrollHandle = Theme::alpha(kBrown, 0.35);
    r.scrollHandleHover = Theme::alpha(kBrown, 0.55);
    // As in darkViews, l refers to the library roles inside r, and strong below copies ink, which
    // has to be set before it.
    LibraryRoles &l = r.library = libraryRoles();
    l.ink = argb(0xFF5D4037);
    l.faint = argb(0xFF8D6E63);
    l.layer = argb(0xFFFFF8E7);
    l.border = argb(0xFFA1887F);
    l.selected = argb(0xFFD7A86E);
    l.strong = l.ink;
    l.pageTop = argb(0xFFFFFBF0);
    // Being valid, this colour gives the paper page a gradient of three stops where the dark one
    // has two.
    l.pageMiddle = argb(0xFFF5F5DC);
    l.pageBottom = argb(0xFFEDE7DA);
    l.panelTop = argb(0xFFFFFBF0);
    l.panelBottom = argb(0xFFEDE7DA);
    l.bannerTop = argb(0xFFFFF8E7);
    l.bannerBottom = argb(0xFFEFE2C6);
    l.sample = argb(0xFFFFF3D6);
    l.action = argb(0xFF8D5B3A);
    // Chosen separately from the font in the theme's type table, so changing one does not change
    // the other.
    r.viewFamily = QStringLiteral("LucidaGrande");
    return r;
}

// Filled by position, so the fields must stay in the order of the column headings below. A swapped
// pair would still compile, as all the colours have the same type.
struct Own {
    const char *name;
    QRgb surface, primary, secondary, error, onPrimary, onSurface, highest;
    QRgb display, headline, title, body, label, small, nav;
};

// The themes' own colours, in the order of `Theme::all`.
// clang-format off
constexpr QRgb W = 0xFFFFFFFF;
// The positions are fixed by other code: roles() falls back to row 0, while table() and
// paperOrDark() take row 1 as paper. Add new themes at the end; they get the dark views unless
// table() is told otherwise. Each name must match the AppThemes constant of that theme.
constexpr Own kOwn[] = {
    //          surface     primary     secondary   error       onPrimary   onSurface   highest
    //          display     headline    title       body        label       small       nav
    {"default", 0xFF200F50, 0xFFD8CAFF, 0xFFCA89FF, 0xFFDD01FF, W,          W,          0xFFD2C2FF,
                W,          W,          W,          W,          W,          0xFFD2C2FF, W},
    {"papercraft", 0xFFFFF8E1, 0xFF8D6E63, 0xFFFF8A65, 0xFFE57373, 0xFFF5F5F5, 0xFF3E2723, 0xFFEFEBE9,
                0xFF3E2723, 0xFF5D4037, 0xFF6D4C41, 0xFF8D6E63, 0xFF6D4C41, 0xFF795548, 0xFF8D6E63},
    {"anime",   0xFF1A0A2E, 0xFFFF69B4, 0xFF9370DB, 0xFFFF1493, 0xFFFFB6C1, 0xFFFFB6C1, 0xFF2A1A3E,
                0xFFFFB6C1, 0xFFFFB6C1, 0xFFFFB6C1, 0xFFFFB6C1, 0xFFFFB6C1, 0xFFFF69B4, 0xFFFF69B4},
    {"fantasy", 0xFF1A0F0A, 0xFFDAA520, 0xFF8B6914, 0xFFFF6B6B, 0xFFFFE4B5, 0xFFFFE4B5, 0xFF2D1F1A,
                0xFFFFE4B5, 0xFFFFE4B5, 0xFFFFE4B5, 0xFFFFE4B5, 0xFFFFE4B5, 0xFFDAA520, 0xFFDAA520},
};
// clang-format on
constexpr int kThemeCount = int(std::size(kOwn));

const std::array<ThemeRoles, kThemeCount> &table() {
    // A static local is initialised once, even when several threads arrive together, and later
    // calls only return the reference.
    static const std::array<ThemeRoles, kThemeCount> themes = [] {
        std::array<ThemeRoles, kThemeCount> t;
        for (int i = 0; i < kThemeCount; ++i) {
            const Own &o = kOwn[i];
            const bool paper = i == 1;
            // The shared views come first as a full copy, and the theme's own colours are written
            // on top. Default, anime and fantasy thus differ only in the fields set below.
            ThemeRoles r = paper ? paperViews() : darkViews();
            r.theme = QString::fromLatin1(o.name);
            r.surface = argb(o.surface);
            r.primary = argb(o.primary);
            r.secondary = argb(o.secondary);
            r.error = argb(o.error);
            r.onPrimary = argb(o.onPrimary);
            r.onSurface = argb(o.onSurface);
            r.surfaceHighest = argb(o.highest);
            r.displayText = argb(o.display);
            r.headlineText = argb(o.headline);
            r.titleText = argb(o.title);
            r.bodyText = argb(o.body);
            r.labelText = argb(o.label);
            r.smallText = argb(o.small);
            r.nav = argb(o.nav);
            t[i] = r;
        }
        return t;
    }();
    return themes;
}

// Relative luminance as WCAG defines it, from 0 for black to 1 for white. Each channel is made
// linear before weighting, and green counts most because the eye is most sensitive to it. Alpha is
// ignored, so a translucent colour must be blended first, as contrast() does.
double luminance(const QColor &c) {
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

}  // namespace

namespace Theme {

// Names are compared exactly, and an unknown or empty one gets the default theme, so the result
// can always be used. The reference points into the shared table; nothing is copied.
const ThemeRoles &roles(const QString &themeName) {
    const auto &t = table();
    for (const ThemeRoles &r : t)
        if (r.theme == themeName) return r;
    return t[0];
}

// Gives a pointer to the first of *count consecutive entries. The table keeps ownership, so the
// caller must not free it; count may be null when the number is not needed.
const ThemeRoles *all(int *count) {
    if (count) *count = kThemeCount;
    return table().data();
}

// Dark means the default theme's complete row, including its own colours, not the anime or fantasy
// one.
const ThemeRoles &paperOrDark(bool paper) {
    return table()[paper ? 1 : 0];
}

// Replaces the colour's alpha and does not multiply it: a half-transparent colour given 0.5 stays
// at 0.5. Opacities outside the range are clamped, so 1.4 becomes 1.
QColor alpha(const QColor &color, double opacity) {
    QColor c = color;
    c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return c;
}

// For Qt style sheets, where alpha may be written from 0 to 255; web CSS expects 0 to 1 there. The
// dark focus ring becomes rgba(255,255,255,200).
QString css(const QColor &c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// The WCAG contrast ratio, from 1 for equal colours to 21 for black and white: (1 + 0.05) / (0 +
// 0.05). The background is taken as opaque, since its own alpha is not considered.
double contrast(const QColor &foreground, const QColor &background) {
    const double a = foreground.alphaF();
    // A translucent foreground is first blended over the background, because that mix is what the
    // eye sees. White at 50% on black counts as mid grey and gives about 5.3, not 21.
    const QColor fg = QColor::fromRgbF(float(foreground.redF() * a + background.redF() * (1 - a)),
                                       float(foreground.greenF() * a + background.greenF() * (1 - a)),
                                       float(foreground.blueF() * a + background.blueF() * (1 - a)));
    const double l1 = luminance(fg), l2 = luminance(background);
    return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

// The bar is 10px wide and the handle has a 2px margin on each side, which leaves 6px, so the 3px
// radius rounds its ends fully. The minimum length of 32px keeps the handle easy to grab in long
// lists. Zero-sized add-line and sub-line parts remove the arrow buttons. Both handle rules share
// %1, which one argument fills.
QString scrollBarStyleSheet(const ThemeRoles &r) {
    // Thin bars on a clear track: the platform's light default ones glare on
    // the dark themes.
    return QStringLiteral(
               "QScrollBar:vertical{background:transparent;width:10px;margin:0;border:none;}"
               "QScrollBar:horizontal{background:transparent;height:10px;margin:0;border:none;}"
               "QScrollBar::handle:vertical{background:%1;border-radius:3px;min-height:32px;margin:2px;}"
               "QScrollBar::handle:horizontal{background:%1;border-radius:3px;min-width:32px;margin:2px;}"
               "QScrollBar::handle:hover,QScrollBar::handle:pressed{background:%2;}"
               "QScrollBar::add-line,QScrollBar::sub-line{width:0;height:0;border:none;background:none;}"
               "QScrollBar::add-page,QScrollBar::sub-page{background:none;}")
        .arg(css(r.scrollHandle), css(r.scrollHandleHover));
}

}  // namespace Theme

// An empty family leaves the application's default font in place.
QFont font(qreal px, QFont::Weight weight, const QString &family) {
    QFont f;
    if (!family.isEmpty()) f.setFamilies({family});
    // Pixel sizes are whole numbers in QFont, so 12.5 becomes 13. The lower bound of 1 matters
    // because Qt rejects a pixel size of zero or less, which a tiny scaled size such as 0.3 would
    // otherwise round to.
    f.setPixelSize(std::max(1, int(std::lround(px))));
    f.setWeight(weight);
    return f;
}

}  // namespace quillory
