#pragma once

#include <QFont>
#include <QString>

// The panel's text faces: Lexend Deca for most languages, Vazirmatn for
// Arabic and Persian, the system face for scripts Lexend Deca lacks. Sizes
// are logical pixels (a point on the panel is one).
namespace quillory::runner::BrandFont {

enum class Weight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

inline const QString kLexend = QStringLiteral("Lexend Deca");
inline const QString kVazirmatn = QStringLiteral("Vazirmatn");

bool registered();
bool lexendReady();
bool vazirmatnReady();
// Registers the bundled faces once per process and sets the ready flags.
void registerFonts();

QFont::Weight qtWeight(Weight weight);
// The face name of a Lexend Deca weight ("LexendDeca-SemiBold"); Qt picks
// the face by family and weight, so this names what `lexend` asks for.
QString lexendName(Weight weight);
// `family` at `px` and `weight`; an empty family is the system face.
QFont font(qreal px, Weight weight, const QString &family);
// Lexend Deca whatever the language, when ready; else the system face.
QFont lexend(qreal px, Weight weight);
QFont ui(qreal px, Weight weight, const QString &lang);
// A locale name up to its first "_", "-" or "@", lower-cased.
QString lang(const QString &localeName);

}  // namespace quillory::runner::BrandFont
