#pragma once

#include <Qt>

class QString;

namespace quillory {

class TextService {
public:
    // Right to left when the text has more Arabic-script characters than
    // Latin letters and holds no formula; left to right otherwise.
    static Qt::LayoutDirection getTextDirection(const QString &text);
};

}  // namespace quillory
