/*
 * Puts a process-wide Qt message handler in front of the previous one. The environment is read
 * once, at installation; until then nothing is filtered, so diagnosticsShown gives true.
 */
#include "utils/diagnostics.h"

#include <QtGlobal>

namespace quillory {

namespace {

QtMessageHandler g_previous = nullptr;
bool g_installed = false;
bool g_show = false;

void filter(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if ((type == QtDebugMsg || type == QtInfoMsg) && !g_show) return;
    if (g_previous) g_previous(type, context, message);
}

}  // namespace

void installDiagnosticsFilter() {
    // A second installation would store filter as its own predecessor and make it call itself
    // without end.
    if (g_installed) return;
    g_installed = true;
    g_show = !qEnvironmentVariableIsEmpty("QUILLORY_DEBUG_LOG");
    g_previous = qInstallMessageHandler(filter);
}

bool diagnosticsShown() {
    return !g_installed || g_show;
}

}  // namespace quillory
