#pragma once

#include <QString>
#include <QStringList>

namespace quillory {

// The service core's messages in the current language, by catalogue key. Every
// text the service core shows goes through here; an English table stands in
// while no catalogue is installed. An unknown key gives the
// key itself (visible, never empty).
QString fixedText(const char *key);

// A text with arguments: {0}, {1} … are replaced, in order, by `args`.
QString fixedText(const char *key, const QStringList &args);

}  // namespace quillory
