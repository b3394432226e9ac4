#pragma once

#include <QString>

namespace quillory {

// Wall clock in whole epoch milliseconds: the system clock's reading. Code
// that has an app context reads its clock instead.
qint64 nowMs();
// A new random (version 4) id: lower-case hexadecimal with dashes, no braces.
QString newUgid();

}  // namespace quillory
