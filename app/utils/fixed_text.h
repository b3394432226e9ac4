#pragma once

#include <QString>
#include <QStringList>

namespace quillory {

// The English texts of the service core's messages, by catalogue key. Every
// text the service core shows goes through here, so that switching to the
// localized catalogue is a change in this one place. An unknown key gives the
// key itself (visible, never empty).
QString fixedText(const char *key);

// A text with arguments: {0}, {1} … are replaced, in order, by `args`.
QString fixedText(const char *key, const QStringList &args);

}  // namespace quillory
