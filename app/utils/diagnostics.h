#pragma once

namespace quillory {

// Diagnostic lines (debug and info messages) are discarded unless
// QUILLORY_DEBUG_LOG is set; warnings and errors go on to the handler that
// was in place before. Installed once by the start-up.
void installDiagnosticsFilter();
// Whether debug lines currently reach the console.
bool diagnosticsShown();

}  // namespace quillory
