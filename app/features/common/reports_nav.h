#pragma once

#include <QWidget>
#include <functional>

namespace quillory {

// How other screens reach the focus reports: the reports feature registers
// the page it opens; until then opening does nothing.
namespace ReportsNav {
using Factory = std::function<QWidget *()>;
void registerFactory(Factory factory);
bool registered();
// Pushes the reports page over `context`'s navigator; false when none is
// registered or there is no navigator.
bool open(QWidget *context);
}  // namespace ReportsNav

}  // namespace quillory
