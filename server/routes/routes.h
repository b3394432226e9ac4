/*
 * Declares the functions that attach the server's REST handlers to a Router, each taking it by
 * reference so all of them can fill the same table. They return nothing. A new area needs its
 * declaration here and its definition in namespace qserver.
 */
#pragma once

namespace qserver {

// A forward declaration is enough for reference parameters; a source file that calls methods on it
// includes router.h.
class Router;

// One registration function per REST area.
void addVersionRoutes(Router &router);
void addAuthRoutes(Router &router);
void addAccountRoutes(Router &router);
void addAnalyticsRoutes(Router &router);
void addGamificationRoutes(Router &router);
void addLegalRoutes(Router &router);
void addDevIdpRoutes(Router &router);
void addFileFolderRoutes(Router &router);
void addBoxRoutes(Router &router);
void addCardRoutes(Router &router);
void addCardAiRoutes(Router &router);
void addCardAiFileRoutes(Router &router);
void addCardImageRoutes(Router &router);
void addTestRoutes(Router &router);
void addFolderRoutes(Router &router);
void addTimerRoutes(Router &router);
void addTodoRoutes(Router &router);
void addCalendarRoutes(Router &router);
void addReviewRoutes(Router &router);
void addGoalRoutes(Router &router);
void addTextActionRoutes(Router &router);
void addLibraryRoutes(Router &router);
void addNoteRoutes(Router &router);
void addHomeLayoutRoutes(Router &router);

}  // namespace qserver
